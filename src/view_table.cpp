/*
 * Takes text for four views from its arrival to its display: gather stores it as blocks, one of
 * the show methods passes them to appendBlocks, and idle turns cut away what is too old. Blocks
 * enter a view through appendBlocks, which also times them for the view's pace and reports a trim
 * that has ended. The Log doubles as the place for those reports, so the other views' work can add
 * text to it. A view's text keeps its order because whatever was gathered earlier goes in before
 * anything appended directly.
 */
#include "view_table.h"

#include "long_text_view.h"
#include "operator_notes.h"
#include "screen_reader_name.h"

#include <algorithm>

namespace
{
BlockText blockOf(const wxString& text)
{
    BlockText block;
    block.add(makeDisplayable(text));
    return block;
}
}  // namespace

// The entries must stand in the order of View's values, because viewOf and control use the value
// as an index. m_trimInIdle is the last member, so its callback finds finished views and is
// disconnected before they are destroyed.
ViewTable::ViewTable(wxWindow& window, wxTextCtrl& zvei, wxTextCtrl& fms, wxTextCtrl& pocsag, wxTextCtrl& log)
    : m_views{{
          {View::Zvei, zvei, BoundedView(zvei, kAlarmViewLimits), {}, {}, 0},
          {View::Fms, fms, BoundedView(fms, kAlarmViewLimits), {}, {}, 0},
          {View::Pocsag, pocsag, BoundedView(pocsag, kAlarmViewLimits), {}, {}, 0},
          {View::Log, log, BoundedView(log, kLogViewLimits), {}, {}, 0},
      }},
      m_trimInIdle(window, [this] { return cutTrimSlice(); })
{
    for (wxTextCtrl* view : {&log, &zvei, &fms, &pocsag})
        readyForLongText(*view);
    for (const NotebookPage& page : kNotebookPages)
        nameForScreenReaders(control(page.view), page.viewName);
}

void ViewTable::gather(View target, const wxString& text, size_t leftOutAtEnd)
{
    gatherShown(target, makeDisplayable(text, leftOutAtEnd));
}

void ViewTable::gatherShown(View target, const wxString& shown)
{
    ViewState& view = viewOf(target);
    view.gathered.add(shown);
    // Held text is left out of what the pace is told. `held` never exceeds the gathered length, so
    // the subtraction cannot wrap.
    view.pace.waiting(view.gathered.text().length() - view.held);
}

void ViewTable::showGathered()
{
    for (ViewState& view : m_views)
    {
        if (!holdsText(view))
            showAllGathered(view);
    }
}

bool ViewTable::holdsText(const ViewState& view)
{
    // Trim notes go into the Log at once, after what it was given before:
    // the Log's own text is never held.
    return laysOutHiddenText() && view.view != View::Log && !view.control.IsShownOnScreen();
}

bool ViewTable::showGatheredUntil(AppendPace::Clock::time_point deadline, bool hiddenPagesToo)
{
    bool appended = false;
    for (ViewState& view : m_views)
    {
        // Ends the whole call at the first view that runs out of time, so hidden pages get a turn
        // only after the shown ones are done.
        if (!holdsText(view) && !showUntil(view, deadline, appended))
            return false;
    }
    for (ViewState& view : m_views)
    {
        if (!holdsText(view))
            continue;
        dropWhatATrimWouldCut(view);
        if (!hiddenPagesToo)
            view.held = view.gathered.text().length();
        else if (!showUntil(view, deadline, appended))
            return false;
    }
    return allShown();
}

bool ViewTable::showUntil(ViewState& view, AppendPace::Clock::time_point deadline, bool& appended)
{
    // `appended` is shared by all views of one call, so just one piece goes in regardless of the
    // time left. After it, a view's remaining text goes in whole or waits. takeFront gives at
    // least one block, so the loop moves on.
    while (!view.gathered.empty())
    {
        const AppendPace::Clock::duration left = deadline - AppendPace::Clock::now();
        if (appended && view.gathered.text().length() > view.pace.charsFitting(left))
            return false;
        const BlockText piece =
            view.gathered.takeFront(appended ? view.pace.charsFitting(left) : view.pace.charsOfFirstPiece(left));
        // Held text is at the front, so a piece uses it up first: with 300 held, a piece of 200
        // leaves 100 and a piece of 500 leaves 0.
        view.held -= std::min(view.held, piece.text().length());
        appendBlocks(view, piece);
        appended = true;
    }
    return true;
}

// Once the text held for a hidden page is past the view's kept size, and the
// view with it past a limit, a trim would cut all the view holds and the
// oldest of the held text too before the page is shown: those never reach
// the view.
void ViewTable::dropWhatATrimWouldCut(ViewState& view)
{
    // With limits of 2,000 lines and 1,000 kept, a view of 900 and 1,200 held lines meet both
    // conditions: the view is emptied, and the held text loses its oldest blocks.
    const ViewLimits& limits = view.bounded.limits();
    const ViewFill& fill = view.bounded.fill();
    const size_t heldLineEnds = view.gathered.lineEnds();
    const size_t heldChars = view.gathered.text().length();
    const bool pastKeptSize = heldLineEnds > limits.keptLines || heldChars > limits.keptChars;
    const bool pastLimit = fill.lineEnds + heldLineEnds > limits.maxLines || fill.chars + heldChars > limits.maxChars;
    if (!pastKeptSize || !pastLimit)
        return;
    // The lines dropped from the held text are passed on to be counted with those cut from the
    // view. Dropping shortens the text, so `held` is lowered to match.
    view.bounded.cutAll(view.gathered.dropOldestBeyond(limits.keptLines, limits.keptChars));
    view.held = std::min(view.held, view.gathered.text().length());
    noteEndedTrim(view);
}

bool ViewTable::allShown() const
{
    for (const ViewState& view : m_views)
    {
        if (!view.gathered.empty())
            return false;
    }
    return true;
}

bool ViewTable::readyForMore() const
{
    for (const ViewState& view : m_views)
    {
        if (!view.gathered.empty() && !holdsText(view))
            return false;
    }
    return true;
}

void ViewTable::append(View target, const wxString& text)
{
    ViewState& view = viewOf(target);
    showAllGathered(view);
    appendBlocks(view, blockOf(text));
}

void ViewTable::showAllGathered(ViewState& view)
{
    if (view.gathered.empty())
        return;
    appendBlocks(view, view.gathered);
    view.gathered.clear();
    view.held = 0;
}

void ViewTable::limit(const ViewLimits& alarmLimits, const ViewLimits& logLimits)
{
    for (ViewState& view : m_views)
        view.bounded.setLimits(view.view == View::Log ? logLimits : alarmLimits);
}

bool ViewTable::trimming() const
{
    for (const ViewState& view : m_views)
    {
        if (view.bounded.trimming())
            return true;
    }
    return false;
}

void ViewTable::appendBlocks(ViewState& view, const BlockText& shown)
{
    const AppendPace::Clock::time_point began = AppendPace::Clock::now();
    view.bounded.append(shown);
    view.pace.appended(shown.text().length(), AppendPace::Clock::now() - began);
    noteEndedTrim(view);
}

// One slice a turn, so that no turn of the event loop waits long for a trim.
bool ViewTable::cutTrimSlice()
{
    for (size_t tried = 0; tried < kViewCount; ++tried)
    {
        ViewState& view = m_views[m_nextTrimmed];
        // Moves on before the cut, so the next turn starts with the view after this one. Starting
        // at 2, the order is 2, 3, 0, 1.
        m_nextTrimmed = (m_nextTrimmed + 1) % kViewCount;
        if (!view.bounded.cutSlice())
            continue;
        // After what the Log was given before the trim ended, as when all
        // that was gathered was shown at once.
        showAllGathered(viewOf(View::Log));
        noteEndedTrim(view);
        break;
    }
    return trimming();
}

void ViewTable::noteEndedTrim(ViewState& view)
{
    // Taking the count also clears it. This ends the recursion through appendBlocks, which calls
    // back here for the Log.
    const size_t removed = view.bounded.takeEndedTrimLines();
    if (removed == 0)
        return;
    const wxString note = buildTrimmedNote(pageShowing(view.view).tabLabel, removed);
    // Before what is still gathered for the Log, which is newer.
    ViewState& log = viewOf(View::Log);
    // The note gets a line of its own even when the Log's last text has no line end.
    appendBlocks(log, blockOf(log.bounded.endsWithLineEnd() ? note : "\n" + note));
}

IdleWork::IdleWork(wxWindow& window, std::function<bool()> work) : m_window(window), m_work(std::move(work))
{
    m_window.Connect(wxEVT_IDLE, wxIdleEventHandler(IdleWork::OnIdle), nullptr, this);
}

IdleWork::~IdleWork()
{
    m_window.Disconnect(wxEVT_IDLE, wxIdleEventHandler(IdleWork::OnIdle), nullptr, this);
}

void IdleWork::OnIdle(wxIdleEvent& event)
{
    // Lets the window's other idle handlers run too. RequestMore brings another idle event without
    // waiting for input, so a trim goes on while nothing else happens.
    event.Skip();
    if (m_work())
        event.RequestMore();
}
