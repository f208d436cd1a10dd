#pragma once

#include <wx/string.h>

#include <chrono>
#include <cstddef>

// What to tell the operator of alarms they cannot see, and when. An alarm or a
// failure report shown while the window is not the active one, or while its
// page is not the one shown, is announced in one desktop notification, which
// the next one replaces and which counts what came since the operator last
// looked. At a burst the notification changes at most once per kMinGap.
class AlarmNotice
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kMinGap{1000};
    // About what a notification shows in full; longer texts end in "…".
    static constexpr size_t kMaxTextLength = 160;

    struct Notice
    {
        wxString title;  // the page's name
        wxString text;   // the block's first line as the view shows it, then the count
        int page = 0;    // the notebook page that shows the block
    };

    // A block was shown on the notebook page `page`, named `pageName`; `seen`
    // when the window is the active one and shows that page. Keeps only the
    // start of the block, so that it costs little at a burst. A failure
    // report's first line says only "FAIL:": its second line goes with it.
    void noteShown(int page, const char* pageName, const wxString& block, bool seen, bool failure = false);
    // The operator looked: the window was activated or a page was shown.
    void operatorLooked();
    // True, filling `notice`, when a notification is to be shown at `now`.
    // Otherwise `wait` says when to ask again; zero when nothing waits.
    bool takeDue(Clock::time_point now, Notice& notice, Clock::duration& wait);

    size_t unseen() const { return m_unseen; }

private:
    size_t m_unseen = 0;     // alarms since the operator last looked
    bool m_waiting = false;  // the newest is not yet shown
    bool m_everShown = false;
    Clock::time_point m_lastShown;
    int m_page = 0;
    const char* m_pageName = "";
    wxString m_start;  // the newest block's start, as received
    bool m_failure = false;
};

// The line a notification shows for `start`, the start of a block: its first
// line (for a failure report the first two, joined) as the view shows it,
// without trailing blanks, cut to kMaxTextLength characters.
wxString buildNoticeLine(const wxString& start, bool failure);
