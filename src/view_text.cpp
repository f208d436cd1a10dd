/*
 * Makes text fit for a view and does the counting behind appending and trimming, without touching
 * a control. Raw text is cleaned and shortened by makeDisplayable or DisplayableText, then
 * collected in a BlockText, whose blocks are never split. ViewFill counts what a view holds and
 * keeps marks at line starts where it may be cut. ViewTrim picks how many marks must go, takes
 * them one slice at a time and adds up the lines removed. A trim must be started by startIfDue
 * before takeSlice is called.
 */
#include "view_text.h"

#include "operator_notes.h"

#include <algorithm>

namespace
{
// The first lines that a text past kMaxDisplayLines line ends keeps.
constexpr size_t kDisplayHeadLines = kMaxDisplayLines - kDisplayTailLines - 1;

// Whether `text` can go to a view as it is, but for how many lines it has,
// which it counts into `lineEnds`. One pass over the characters themselves:
// this runs for every block of a flood.
bool fitsAView(const wxString& text, size_t& lineEnds)
{
    // On a false result the count stops partway and must not be used.
    lineEnds = 0;
    size_t run = 0;
    const wxStringCharType* const chars = text.wx_str();
    for (size_t i = 0, length = text.length(); i < length; ++i)
    {
        const wxStringCharType ch = chars[i];
        if (ch == 0 || ch == '\r')
            return false;
        if (ch == '\n')
        {
            ++lineEnds;
            run = 0;
        }
        else if (++run > kDisplayBreakEvery)
            return false;
    }
    return true;
}

// The text after the line end that ends its `count`th line, or its end.
size_t afterLineEnds(const wxString& text, size_t count)
{
    size_t at = 0;
    for (size_t found = 0; found < count; ++found)
    {
        // The search resumes after the line end just found. For "a\nb\nc" and a count of 2 the
        // result is 4, the index of "c".
        at = text.find('\n', at);
        if (at == wxString::npos)
            return text.length();
        ++at;
    }
    return at;
}

// `shown`, of `lineEnds` line ends, cut to kMaxDisplayLines of them.
wxString withinLineLimit(const wxString& shown, size_t lineEnds)
{
    if (lineEnds <= kMaxDisplayLines)
        return shown;
    // If the limit were 10 lines and the tail 3, the head would be 6, with one line left for the
    // note. A text of 15 line ends then leaves out 6.
    const size_t leftOut = lineEnds - kDisplayHeadLines - kDisplayTailLines;
    const size_t headEnd = afterLineEnds(shown, kDisplayHeadLines);
    const size_t tailStart = afterLineEnds(shown, lineEnds - kDisplayTailLines);
    return shown.substr(0, headEnd) + buildLeftOutLinesNote(leftOut) + shown.substr(tailStart);
}
}  // namespace

wxString makeDisplayable(const wxString& text, size_t leftOutAtEnd)
{
    size_t lineEnds = 0;
    // Text left out at the end needs a note inside the last line, which only the slower path below
    // can place.
    if (leftOutAtEnd == 0 && fitsAView(text, lineEnds))
        return withinLineLimit(text, lineEnds);
    DisplayableText shown;
    shown.add(text);
    return shown.take(leftOutAtEnd);
}

void DisplayableText::add(const wxString& text)
{
    for (const wxUniChar ch : text)
        addChar(ch);
}

void DisplayableText::addBytes(const char* bytes, size_t size)
{
    // By the byte's value: a wxUniChar made from a char would take it in the
    // locale's encoding.
    for (const char* const end = bytes + size; bytes != end; ++bytes)
        addChar(wxUniChar(static_cast<unsigned int>(static_cast<unsigned char>(*bytes))));
}

void DisplayableText::addChar(wxUniChar ch)
{
    // CR LF counts as one line end, even when the two arrive in separate calls, since m_afterCr
    // outlives the call.
    const bool lfOfCrLf = m_afterCr && ch == '\n';
    m_afterCr = ch == '\r';
    if (lfOfCrLf)
        return;
    if (m_lineEndWaiting)
        endLine();
    if (ch == '\n' || ch == '\r')
    {
        // The line end is written only when the next character or take comes, so that take can
        // still put its note before it, on the same line.
        m_lineEndWaiting = true;
        return;
    }
    // Characters past the longest run are counted for the note but not stored, which bounds the
    // memory a single endless line can use.
    if (m_run == kMaxDisplayRun)
    {
        ++m_leftOut;
        return;
    }
    // The break comes before the next character, so a run of exactly kDisplayBreakEvery stays
    // whole, as in fitsAView. With a break every 4, nine characters become 4, 4 and 1. m_run
    // counts on across these breaks, so its maximum applies to the whole line.
    if (m_run > 0 && m_run % kDisplayBreakEvery == 0)
        put(wxUniChar('\n'));
    put(ch == 0 ? wxUniChar(0x2400) : ch);
    ++m_run;
}

void DisplayableText::endLine()
{
    if (m_leftOut > 0)
        put(buildLeftOutNote(m_leftOut));
    put(wxUniChar('\n'));
    m_run = 0;
    m_leftOut = 0;
    m_lineEndWaiting = false;
}

void DisplayableText::put(wxUniChar ch)
{
    const bool lineEnd = ch == '\n';
    // Counts dropped lines too, as take works out from this total how many were left out.
    m_lineEnds += lineEnd;
    if (m_headLineEnds < kDisplayHeadLines)
    {
        m_head << ch;
        m_headLineEnds += lineEnd;
        return;
    }
    m_tail << ch;
    if (!lineEnd)
        return;
    // More lines than the head and the tail together hold: the text will be
    // cut, and its oldest line after the head is not kept.
    if (++m_tailLineEnds > kMaxDisplayLines - kDisplayHeadLines)
    {
        // The tail holds one line more than kDisplayTailLines, because a text of exactly
        // kMaxDisplayLines is shown uncut. Only a line beyond that pushes out the oldest.
        m_tail.erase(0, m_tail.find('\n') + 1);
        --m_tailLineEnds;
    }
}

void DisplayableText::put(const wxString& text)
{
    for (const wxUniChar ch : text)
        put(ch);
}

wxString DisplayableText::take(size_t leftOutAtEnd)
{
    // Joins what the caller left out to what this line already lost, so that one note gives the
    // sum.
    m_leftOut += leftOutAtEnd;
    if (m_lineEndWaiting)
        endLine();
    else if (m_leftOut > 0)
        put(buildLeftOutNote(m_leftOut));
    wxString shown;
    shown.swap(m_head);
    if (m_lineEnds > kMaxDisplayLines)
    {
        shown << buildLeftOutLinesNote(m_lineEnds - kDisplayHeadLines - kDisplayTailLines);
        m_tail.erase(0, afterLineEnds(m_tail, m_tailLineEnds - kDisplayTailLines));
    }
    shown << m_tail;
    *this = DisplayableText();
    return shown;
}

void ViewFill::add(const wxString& shown)
{
    // Empty text has no last character to ask for, and must leave endsWithLineEnd as it was.
    if (shown.empty())
        return;
    lineEnds += static_cast<size_t>(std::count(shown.begin(), shown.end(), '\n'));
    chars += shown.length();
    endsWithLineEnd = shown.Last() == '\n';
}

void BlockText::add(const wxString& shown)
{
    // An empty block would repeat the previous end. The ends have to rise strictly for the
    // searches in them to find whole blocks.
    if (shown.empty())
        return;
    m_text << shown;
    m_blockEnds.push_back(m_text.length());
    m_lineEnds += static_cast<size_t>(std::count(shown.begin(), shown.end(), '\n'));
}

void BlockText::clear()
{
    m_text.clear();
    m_blockEnds.clear();
    m_lineEnds = 0;
}

size_t BlockText::dropOldestBeyond(size_t lineEnds, size_t chars)
{
    // Also covers an empty text, for which the index of the newest block below would wrap.
    if (m_lineEnds <= lineEnds && m_text.length() <= chars)
        return 0;
    const auto lineEndsOfBlock = [this](size_t block) {
        const size_t begin = block == 0 ? 0 : m_blockEnds[block - 1];
        return static_cast<size_t>(std::count(m_text.begin() + begin, m_text.begin() + m_blockEnds[block], '\n'));
    };
    // The newest block stays, and the older ones before it that still fit.
    size_t first = m_blockEnds.size() - 1;
    // For blocks of 3, 4 and 2 line ends and a limit of 6, the newest two make 6 and stay, and the
    // oldest goes: 3 is returned. The newest block stays even if it is past a limit alone.
    size_t keptLineEnds = lineEndsOfBlock(first);
    while (first > 0)
    {
        const size_t older = lineEndsOfBlock(first - 1);
        const size_t olderBegin = first == 1 ? 0 : m_blockEnds[first - 2];
        if (keptLineEnds + older > lineEnds || m_text.length() - olderBegin > chars)
            break;
        keptLineEnds += older;
        --first;
    }
    if (first == 0)
        return 0;
    const size_t dropped = m_lineEnds - keptLineEnds;
    eraseFront(first, m_blockEnds[first - 1]);
    m_lineEnds = keptLineEnds;
    return dropped;
}

void BlockText::eraseFront(size_t blocks, size_t cut)
{
    // The ends are offsets into the text, so they move down by the cut. m_lineEnds is left to the
    // caller, who knows the count.
    m_text.erase(0, cut);
    m_blockEnds.erase(m_blockEnds.begin(), m_blockEnds.begin() + static_cast<std::ptrdiff_t>(blocks));
    for (size_t& blockEnd : m_blockEnds)
        blockEnd -= cut;
}

BlockText BlockText::takeFront(size_t chars)
{
    BlockText front;
    if (empty())
        return front;
    // All of it, as on GTK nearly always: no copy.
    if (chars >= m_text.length())
    {
        std::swap(front, *this);
        return front;
    }
    // Finds the last block that ends within `chars`. With ends at 10, 25 and 40, a request for 30
    // cuts at 25. A request for 5 fits no block and still takes the first, up to 10.
    auto end = std::upper_bound(m_blockEnds.begin(), m_blockEnds.end(), chars);
    if (end == m_blockEnds.begin())
        ++end;
    const size_t cut = *(end - 1);
    front.m_text = m_text.Left(cut);
    front.m_blockEnds.assign(m_blockEnds.begin(), end);
    front.m_lineEnds = static_cast<size_t>(std::count(front.m_text.begin(), front.m_text.end(), '\n'));
    m_lineEnds -= front.m_lineEnds;
    eraseFront(front.m_blockEnds.size(), cut);
    return front;
}

size_t AppendPace::charsFitting(Clock::duration time) const
{
    // Zero means that nothing has been timed yet. This is checked before the time, so an untimed
    // view gets kFirstChars even when no time is left.
    if (m_charsPerTick == 0)
        return kFirstChars;
    if (time <= Clock::duration::zero())
        return 0;
    return static_cast<size_t>(static_cast<double>(time.count()) * m_charsPerTick);
}

void AppendPace::appended(size_t chars, Clock::duration took)
{
    if (chars == 0)
        return;
    // Only the latest append counts. A duration of zero ticks is taken as one, to avoid dividing
    // by zero.
    m_charsPerTick = static_cast<double>(chars) / static_cast<double>(std::max<Clock::rep>(took.count(), 1));
}

namespace
{
// A limit that is also the kept size leaves no room: the limit stands for it.
size_t markSpacing(size_t limit, size_t kept, size_t mostASlice)
{
    // An eighth of the room between limit and kept size lets a trim go in about eight slices:
    // 5,000 and 4,000 give a mark every 125, unless mostASlice is less.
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
    // Without marks, distances are measured from the view's start.
    return fill.marks.empty() ? ViewMark{0, 0, 0} : fill.marks.back();
}

}  // namespace

size_t ViewFill::endOfPiece(const BlockText& shown, size_t begin, const ViewLimits& limits) const
{
    const MarkSpacing spacing(limits);
    const ViewMark last = lastMark(*this);
    size_t sinceLineEnds = lineEnds - last.lineEnds;
    size_t sinceChars = chars - last.chars;
    const wxString& text = shown.text();
    const std::vector<size_t>& ends = shown.blockEnds();
    // Starts at the block that holds `begin` and goes on until the spacing is filled. With a
    // spacing of 100 line ends and 60 since the last mark, blocks of 30 and 20 make 110, so the
    // piece ends after the second.
    for (auto end = std::upper_bound(ends.begin(), ends.end(), begin); end != ends.end(); ++end)
    {
        const size_t blockBegin = std::max(begin, end == ends.begin() ? 0 : *(end - 1));
        sinceLineEnds += static_cast<size_t>(std::count(text.begin() + blockBegin, text.begin() + *end, '\n'));
        sinceChars += *end - blockBegin;
        if (spacing.filled(sinceLineEnds, sinceChars))
            return *end;
    }
    return text.length();
}

bool ViewFill::markIsDue(const ViewLimits& limits) const
{
    // A view is cut at a line start only.
    if (!endsWithLineEnd)
        return false;
    const MarkSpacing spacing(limits);
    const ViewMark last = lastMark(*this);
    // Uses the same spacing as endOfPiece, so a piece that ended because the spacing was filled
    // gets its mark if it ends with a line end.
    return spacing.filled(lineEnds - last.lineEnds, chars - last.chars);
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
    // Without a usable mark no trim starts, and the view stays over its limit until a later call
    // finds one.
    if (usable == fill.marks.begin())
        return;
    const size_t lineEndsToGo = fill.lineEnds > limits.keptLines ? fill.lineEnds - limits.keptLines : 0;
    const size_t charsToGo = fill.chars > limits.keptChars ? fill.chars - limits.keptChars : 0;
    // The first mark that satisfies both counts is enough. With 2,100 lines and 1,000 kept, 1,100
    // must go, so of marks at 400, 800 and 1,200 the third is chosen. If none reaches far enough,
    // all usable marks go.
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
    // Needs a trim under way, with its marks still in `fill`. The caller must cut the view at the
    // returned mark to keep the two in step.
    const ViewMark removed = fill.marks.front();
    fill.marks.pop_front();
    // Marks count from the view's start, which has just moved: after a cut at 400, the mark at
    // 1,000 becomes 600.
    for (ViewMark& mark : fill.marks)
        mark = {mark.lineEnds - removed.lineEnds, mark.chars - removed.chars, mark.position - removed.position};
    fill.lineEnds -= removed.lineEnds;
    fill.chars -= removed.chars;
    m_linesRemoved += removed.lineEnds;
    // The lines are reported only with the last slice, so a trim in many slices yields one total.
    if (--m_marksToGo == 0)
        m_endedTrimLines += m_linesRemoved;
    return removed;
}

void ViewTrim::takeAll(ViewFill& fill, size_t neverShown)
{
    // m_linesRemoved keeps its value after a finished trim, whose lines were already added, so it
    // counts only while one is under way. With 200 cut so far, 800 in the view and 50 never shown,
    // 1,050 are added.
    m_endedTrimLines += (underWay() ? m_linesRemoved : 0) + fill.lineEnds + neverShown;
    m_marksToGo = 0;
    m_linesRemoved = 0;
    fill = ViewFill();
}

size_t ViewTrim::takeEndedTrimLines()
{
    const size_t lines = m_endedTrimLines;
    m_endedTrimLines = 0;
    return lines;
}
