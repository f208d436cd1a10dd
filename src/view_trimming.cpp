#include "view_trimming.h"

#include "view_place.h"

#include <algorithm>

void ViewFill::add(const wxString& shown)
{
    if (shown.empty())
        return;
    lineEnds += static_cast<size_t>(std::count(shown.begin(), shown.end(), '\n'));
    chars += shown.length();
    endsWithLineEnd = shown.Last() == '\n';
}

void BlockText::add(const wxString& shown)
{
    if (shown.empty())
        return;
    m_text << shown;
    m_blockEnds.push_back(m_text.length());
}

void BlockText::clear()
{
    m_text.clear();
    m_blockEnds.clear();
}

BlockText BlockText::takeFront(size_t chars)
{
    BlockText front;
    if (empty())
        return front;
    auto end = std::upper_bound(m_blockEnds.begin(), m_blockEnds.end(), chars);
    if (end == m_blockEnds.begin())
        ++end;
    const size_t cut = *(end - 1);
    front.m_text = m_text.Left(cut);
    front.m_blockEnds.assign(m_blockEnds.begin(), end);
    m_text.erase(0, cut);
    m_blockEnds.erase(m_blockEnds.begin(), end);
    for (size_t& blockEnd : m_blockEnds)
        blockEnd -= cut;
    return front;
}

void liftNativeTextLimit(wxTextCtrl& view)
{
#ifdef _WIN32
    // The Windows edit control takes 30,000 characters unless told otherwise,
    // and the toolkit's way of raising that limit when an append does not fit
    // cuts or doubles the appended text. GTK's view has no such limit and
    // takes none (SetMaxLength asserts there for a multi-line view).
    view.SetMaxLength(0);
#else
    (void)view;
#endif
}

namespace
{
// A limit that is also the kept size leaves no room: the limit stands for it.
size_t markSpacing(size_t limit, size_t kept, size_t mostASlice)
{
    return std::clamp<size_t>((limit > kept ? limit - kept : limit) / 8, 1, mostASlice);
}

// How much text may come between two marks.
struct MarkSpacing
{
    explicit MarkSpacing(const ViewLimits& limits)
        : lineEnds(markSpacing(limits.maxLines, limits.keptLines, kMostLinesASlice)),
          chars(markSpacing(limits.maxChars, limits.keptChars, kMostCharsASlice))
    {
    }

    // Whether so much text since the last mark fills the spacing.
    bool filled(size_t sinceLineEnds, size_t sinceChars) const
    {
        return sinceLineEnds >= lineEnds || sinceChars >= chars;
    }

    size_t lineEnds;
    size_t chars;
};

ViewMark lastMark(const ViewFill& fill)
{
    return fill.marks.empty() ? ViewMark{0, 0, 0} : fill.marks.back();
}

// Where the next piece of `shown` from `begin` ends: at the first block end
// at which a mark is due, or at the end of `shown`.
size_t endOfPiece(const BlockText& shown, size_t begin, const ViewFill& fill, const MarkSpacing& spacing)
{
    const ViewMark last = lastMark(fill);
    size_t lineEnds = fill.lineEnds - last.lineEnds;
    size_t chars = fill.chars - last.chars;
    const wxString& text = shown.text();
    const std::vector<size_t>& ends = shown.blockEnds();
    for (auto end = std::upper_bound(ends.begin(), ends.end(), begin); end != ends.end(); ++end)
    {
        const size_t blockBegin = std::max(begin, end == ends.begin() ? 0 : *(end - 1));
        lineEnds += static_cast<size_t>(std::count(text.begin() + blockBegin, text.begin() + *end, '\n'));
        chars += *end - blockBegin;
        if (spacing.filled(lineEnds, chars))
            return *end;
    }
    return text.length();
}

bool markIsDue(const ViewFill& fill, const MarkSpacing& spacing)
{
    const ViewMark last = lastMark(fill);
    return spacing.filled(fill.lineEnds - last.lineEnds, fill.chars - last.chars);
}
}  // namespace

void appendToView(wxTextCtrl& view, ViewFill& fill, const BlockText& shown, const ViewLimits& limits)
{
    const MarkSpacing spacing(limits);
    const wxString& text = shown.text();
    for (size_t begin = 0; begin < text.length();)
    {
        const size_t end = endOfPiece(shown, begin, fill, spacing);
        const wxString piece = text.substr(begin, end - begin);
        appendKeepingPlace(view, piece);
        fill.add(piece);
        // Every piece ends a block: the text ends with its last one.
        if (fill.endsWithLineEnd && markIsDue(fill, spacing))
            fill.marks.push_back({fill.lineEnds, fill.chars, view.GetLastPosition()});
        begin = end;
    }
}

bool needsTrimming(const ViewFill& fill, const ViewLimits& limits)
{
    return fill.lineEnds > limits.maxLines || fill.chars > limits.maxChars;
}

void ViewTrim::startIfDue(const ViewFill& fill, const ViewLimits& limits)
{
    if (underWay() || !needsTrimming(fill, limits))
        return;
    // A cut at the view's end would take the block just appended with the
    // rest: the newest text stays, whatever it holds.
    auto usable = fill.marks.end();
    if (!fill.marks.empty() && fill.marks.back().lineEnds == fill.lineEnds && fill.marks.back().chars == fill.chars)
        --usable;
    if (usable == fill.marks.begin())
        return;
    const size_t lineEndsToGo = fill.lineEnds > limits.keptLines ? fill.lineEnds - limits.keptLines : 0;
    const size_t charsToGo = fill.chars > limits.keptChars ? fill.chars - limits.keptChars : 0;
    const auto through = std::find_if(fill.marks.begin(), usable, [&](const ViewMark& mark) {
        return mark.lineEnds >= lineEndsToGo && mark.chars >= charsToGo;
    });
    m_marksToGo = static_cast<size_t>(std::distance(fill.marks.begin(), through));
    if (through != usable)
        ++m_marksToGo;
    m_linesRemoved = 0;
}

ViewMark ViewTrim::takeSlice(ViewFill& fill)
{
    const ViewMark removed = fill.marks.front();
    fill.marks.pop_front();
    for (ViewMark& mark : fill.marks)
        mark = {mark.lineEnds - removed.lineEnds, mark.chars - removed.chars, mark.position - removed.position};
    fill.lineEnds -= removed.lineEnds;
    fill.chars -= removed.chars;
    m_linesRemoved += removed.lineEnds;
    if (--m_marksToGo == 0)
        m_endedTrimLines += m_linesRemoved;
    return removed;
}

size_t ViewTrim::takeEndedTrimLines()
{
    const size_t lines = m_endedTrimLines;
    m_endedTrimLines = 0;
    return lines;
}

BoundedView::BoundedView(wxTextCtrl& view, const ViewLimits& limits) : m_view(view), m_limits(limits)
{
}

void BoundedView::append(const BlockText& shown)
{
    appendToView(m_view, m_fill, shown, m_limits);
    for (;;)
    {
        m_trim.startIfDue(m_fill, m_limits);
        if (!m_trim.underWay() || !needsTrimming(m_fill, m_limits))
            return;
        cutOneSlice();
    }
}

bool BoundedView::cutSlice()
{
    if (!m_trim.underWay())
        return false;
    cutOneSlice();
    return true;
}

void BoundedView::cutOneSlice()
{
    removeOldestKeepingPlace(m_view, m_trim.takeSlice(m_fill).position);
}

IdleWork::IdleWork(wxWindow& window, std::function<bool()> work) : m_window(window), m_work(std::move(work))
{
    m_window.Bind(wxEVT_IDLE, &IdleWork::onIdle, this);
}

IdleWork::~IdleWork()
{
    m_window.Unbind(wxEVT_IDLE, &IdleWork::onIdle, this);
}

void IdleWork::onIdle(wxIdleEvent& event)
{
    event.Skip();
    if (m_work())
        event.RequestMore();
}
