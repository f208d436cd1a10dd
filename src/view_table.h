#pragma once

#include "notebook_pages.h"
#include "view_trimming.h"

#include <wx/event.h>
#include <wx/string.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>


// Calls `work` in `window`'s idle time, once an idle turn, for as long as it
// says that more is left: work that runs there never holds up input, drawing
// or the text view's layout.
class IdleWork : public wxEvtHandler
{
public:
    IdleWork(wxWindow& window, std::function<bool()> work);
    ~IdleWork() override;

    IdleWork(const IdleWork&) = delete;
    IdleWork& operator=(const IdleWork&) = delete;

private:
    void OnIdle(wxIdleEvent& event);

    wxWindow& m_window;
    std::function<bool()> m_work;
};

// Every view with its limits, its fill and the text gathered for it. All text
// for a view goes through here, so that none can stall it or outgrow its
// limits; the views are trimmed in the window's idle time.
class ViewTable
{
public:
    ViewTable(wxWindow& window, wxTextCtrl& zvei, wxTextCtrl& fms, wxTextCtrl& pocsag, wxTextCtrl& log);

    // Gathers `text`, made fit for a view (with `leftOutAtEnd` as
    // makeDisplayable takes it), as one block for `target`, to be shown with
    // the rest of what an idle turn read, so that a burst costs a few appends
    // per view rather than one per line.
    void gather(View target, const wxString& text, size_t leftOutAtEnd = 0);
    // The same for text already fit for a view (see DisplayableText).
    void gatherShown(View target, const wxString& shown);
    // Appends what was gathered, but for what is held for hidden pages.
    void showGathered();
    // Appends what was gathered, the views in turn, as far as it is expected
    // to be shown by `deadline`, and at least one block: what a view's text
    // view takes in that time, as its pace so far tells, and no less than its
    // pace's least piece. The rest waits, in order, for the next call. True
    // once all is shown.
    //
    // Windows' text view takes some 45 to 90 µs a line to lay out what it is
    // given, so one read's some 1,300 alarms held the event loop for a quarter
    // to half a second; each append also costs it time of its own, growing
    // with the text it holds, so a view gets its text in as few pieces as the
    // time allows. GTK lays text out in turns of its own: there all of it fits.
    //
    // Windows' text view lays out a hidden page's text as it does the shown
    // one's, and in a flood most of it would be cut before the page is ever
    // shown. So there the text for a hidden alarm page is held, and shown
    // only with `hiddenPagesToo` (when no more input waits) or once its page
    // is shown, after what the shown pages were given; held text that a trim
    // would cut never reaches the view.
    bool showGatheredUntil(AppendPace::Clock::time_point deadline, bool hiddenPagesToo = true);
    bool allShown() const;
    // True when no view that shows its text now has any waiting: text held
    // for a hidden page waits for no read.
    bool readyForMore() const;
    // Appends `text`, made fit for a view, to `target` at once, after what was
    // gathered for it.
    void append(View target, const wxString& text);

    void limit(const ViewLimits& alarmLimits, const ViewLimits& logLimits);
    // True while a view has not yet been cut to its kept size.
    bool trimming() const;
    wxTextCtrl& control(View view) const { return m_views[static_cast<size_t>(view)].control; }

private:
    struct ViewState
    {
        View view;
        wxTextCtrl& control;
        BoundedView bounded;
        BlockText gathered;
        AppendPace pace;
        size_t held = 0;  // the characters at the front of `gathered` held while its page was hidden
    };

    ViewState& viewOf(View target) { return m_views[static_cast<size_t>(target)]; }
    static bool holdsText(const ViewState& view);
    // Shows `view`'s gathered text as far as it fits by `deadline`, and at
    // least one block if `appended` is false, which it then sets. True if all of it.
    bool showUntil(ViewState& view, AppendPace::Clock::time_point deadline, bool& appended);
    void dropWhatATrimWouldCut(ViewState& view);
    void showAllGathered(ViewState& view);
    void appendBlocks(ViewState& view, const BlockText& shown);
    bool cutTrimSlice();
    void noteEndedTrim(ViewState& view);

    std::array<ViewState, kViewCount> m_views;
    size_t m_nextTrimmed = 0;  // where the next idle turn looks for a trim first, so that all views get their turn
    IdleWork m_trimInIdle;
};
