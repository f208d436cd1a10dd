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
          {BoundedView(zvei, kAlarmViewLimits), {}, "ZVEI", {}},
          {BoundedView(fms, kAlarmViewLimits), {}, "FMS", {}},
          {BoundedView(pocsag, kAlarmViewLimits), {}, "POCSAG", {}},
          {BoundedView(log, kLogViewLimits), {}, "Communicate", {}},
      }},
      m_trimInIdle(window, [this] { return cutTrimSlice(); })
{
    for (wxTextCtrl* view : {&log, &zvei, &fms, &pocsag})
        readyForLongText(*view);
    nameForScreenReaders(log, "Log");
    nameForScreenReaders(zvei, "ZVEI");
    nameForScreenReaders(fms, "FMS");
    nameForScreenReaders(pocsag, "POCSAG");
}

void ViewTable::gather(Page page, const wxString& text, size_t leftOutAtEnd)
{
    gatherShown(page, makeDisplayable(text, leftOutAtEnd));
}

void ViewTable::gatherShown(Page page, const wxString& shown)
{
    View& view = viewOf(page);
    view.gathered.add(shown);
    view.pace.waiting(view.gathered.text().length());
}

void ViewTable::showGathered()
{
    for (View& view : m_views)
        showAllGathered(view);
}

bool ViewTable::showGatheredUntil(AppendPace::Clock::time_point deadline)
{
    bool appended = false;
    for (View& view : m_views)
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
    for (const View& view : m_views)
    {
        if (!view.gathered.empty())
            return false;
    }
    return true;
}

void ViewTable::append(Page page, const wxString& text)
{
    View& view = viewOf(page);
    showAllGathered(view);
    appendBlocks(view, blockOf(text));
}

void ViewTable::showAllGathered(View& view)
{
    if (view.gathered.empty())
        return;
    appendBlocks(view, view.gathered);
    view.gathered.clear();
}

void ViewTable::limit(const ViewLimits& alarmLimits, const ViewLimits& logLimits)
{
    for (size_t page = 0; page < kPageCount; ++page)
        m_views[page].bounded.setLimits(static_cast<Page>(page) == Page::Log ? logLimits : alarmLimits);
}

bool ViewTable::trimming() const
{
    for (const View& view : m_views)
    {
        if (view.bounded.trimming())
            return true;
    }
    return false;
}

void ViewTable::appendBlocks(View& view, const BlockText& shown)
{
    const AppendPace::Clock::time_point began = AppendPace::Clock::now();
    view.bounded.append(shown);
    view.pace.appended(shown.text().length(), AppendPace::Clock::now() - began);
    noteEndedTrim(view);
}

// One slice a turn, so that no turn of the event loop waits long for a trim.
bool ViewTable::cutTrimSlice()
{
    for (size_t tried = 0; tried < kPageCount; ++tried)
    {
        View& view = m_views[m_nextTrimmed];
        m_nextTrimmed = (m_nextTrimmed + 1) % kPageCount;
        if (!view.bounded.cutSlice())
            continue;
        // After what the Log was given before the trim ended, as when all
        // that was gathered was shown at once.
        showAllGathered(viewOf(Page::Log));
        noteEndedTrim(view);
        break;
    }
    return trimming();
}

void ViewTable::noteEndedTrim(View& view)
{
    const size_t removed = view.bounded.takeEndedTrimLines();
    if (removed == 0)
        return;
    const wxString note = buildTrimmedNote(view.pageName, removed);
    // Before what is still gathered for the Log, which is newer.
    View& log = viewOf(Page::Log);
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
