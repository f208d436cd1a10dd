#pragma once

#include "notebook_pages.h"

#include <wx/string.h>

#include <chrono>
#include <cstddef>

// What to tell the operator of alarms they cannot see, and when. An alarm or a
// failure report shown while the operator is not looking at it is announced
// in a desktop notification, which counts what came since the operator last
// looked. At a burst a notification goes out at most once per kMinGap.
//
// Without a screen reader each notification replaces the one before. A screen
// reader speaks a notification when it appears but not when it is replaced,
// so while one runs each goes out as a new one, the one before withdrawn.
class AlarmNotice
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kMinGap{1000};
    // About what a notification shows of a line in full; longer ones end in "…".
    static constexpr size_t kMaxTextLength = 160;

    struct Notice
    {
        wxString title;  // the name of the view that shows the block
        wxString text;   // the alarm's words, its first line as the view shows it, then the count
        int page = 0;    // the notebook page that shows the block
        bool separate = false;  // withdraw the one before and show this as a new one
    };

    // A block was shown in `view`; `seen` when the operator is looking at it. Keeps only the parts of the block
    // that a notification shows, so that it costs little at a burst. A failure
    // report's first line says only "FAIL:": its second line goes with it.
    void noteShown(View view, const wxString& block, bool seen, bool failure = false);
    // The operator looked: the window was activated, a page shown or the
    // notification clicked. True when a notification has gone out since the
    // last look: it is stale now, and to be withdrawn.
    bool operatorLooked();
    // True, filling `notice`, when a notification is to be shown at `now`.
    // Otherwise `wait` says when to ask again; zero when nothing waits.
    bool takeDue(Clock::time_point now, bool screenReaderRunning, Notice& notice, Clock::duration& wait);

    size_t unseen() const { return m_unseen; }

private:
    size_t m_unseen = 0;     // alarms since the operator last looked
    bool m_waiting = false;  // the newest is not yet shown
    bool m_onScreen = false; // one went out since the operator last looked
    bool m_everShown = false;
    Clock::time_point m_lastShown;
    View m_view = View::Log;
    wxString m_start;  // the newest block's start, as received
    wxString m_words;  // the start of its words, as received
    bool m_failure = false;
};

// When to try the desktop's notification service again after it failed (no
// service, no bus, no answer): at most once per kRetryAfter, so that a
// desktop without one costs nothing.
class NoticeRetry
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::minutes kRetryAfter{1};

    void failed(Clock::time_point now)
    {
        m_failed = true;
        m_failedAt = now;
    }
    void succeeded() { m_failed = false; }
    bool mayTry(Clock::time_point now) const { return !m_failed || now - m_failedAt >= kRetryAfter; }

private:
    bool m_failed = false;
    Clock::time_point m_failedAt;
};

// The line a notification shows for `start`, the start of a block: its first
// line (for a failure report the first two, joined) as the view shows it,
// without trailing blanks, cut to kMaxTextLength characters.
wxString buildNoticeLine(const wxString& start, bool failure);

// The body of a notification: the alarm's words as the view shows them (on
// one line, cut to kMaxTextLength characters, left out when empty), then the
// notice line of `start`.
wxString buildNoticeBody(const wxString& words, const wxString& start, bool failure);

// `text` for a notification service that reads the body as markup: shown as
// it is, not taken for tags or entities.
wxString escapeMarkup(const wxString& text);
