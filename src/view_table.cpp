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

ViewTable::ViewTable(wxWindow& window, wxTextCtrl& zvei, wxTextCtrl& fms, wxTextCtrl& pocsag, wxTextCtrl& log)
    : m_views{{
          {View::Zvei, zvei, BoundedView(zvei, kAlarmViewLimits), {}, {}},
          {View::Fms, fms, BoundedView(fms, kAlarmViewLimits), {}, {}},
          {View::Pocsag, pocsag, BoundedView(pocsag, kAlarmViewLimits), {}, {}},
          {View::Log, log, BoundedView(log, kLogViewLimits), {}, {}},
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
    view.pace.waiting(view.gathered.text().length());
}

void ViewTable::showGathered()
{
    for (ViewState& view : m_views)
        showAllGathered(view);
}

bool ViewTable::showGatheredUntil(AppendPace::Clock::time_point deadline)
{
    bool appended = false;
    for (ViewState& view : m_views)
    {
        while (!view.gathered.empty())
        {
            const AppendPace::Clock::duration left = deadline - AppendPace::Clock::now();
            if (appended && view.gathered.text().length() > view.pace.charsFitting(left))
                return false;
            appendBlocks(view, view.gathered.takeFront(appended ? view.pace.charsFitting(left)
                                                                : view.pace.charsOfFirstPiece(left)));
            appended = true;
        }
    }
    return true;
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
    const size_t removed = view.bounded.takeEndedTrimLines();
    if (removed == 0)
        return;
    const wxString note = buildTrimmedNote(pageShowing(view.view).tabLabel, removed);
    // Before what is still gathered for the Log, which is newer.
    ViewState& log = viewOf(View::Log);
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
    event.Skip();
    if (m_work())
        event.RequestMore();
}
