#pragma once

#include "alarm_notice.h"

#include <wx/event.h>
#include <wx/notifmsg.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>
#include <memory>

#ifdef __WXMSW__
#include <wx/taskbar.h>
#endif

// Shows AlarmNotice's notifications through the toolkit: on Linux through
// the desktop's notification service, on Windows as a balloon from a
// notification-area icon, which stays from the first balloon until this
// object goes: a click on it brings the window forward as one on the balloon
// does. One notification object serves them all, so that each replaces the
// one before. Without a notification service nothing shows, and nothing else
// changes.
class AlarmNotifier : public wxEvtHandler
{
public:
    // `onClick` runs with the notebook page of the notification that the
    // operator clicked, where the toolkit passes the click on.
    AlarmNotifier(wxTopLevelWindow& window, std::function<void(int page)> onClick);
    ~AlarmNotifier() override;

    AlarmNotice& notice() { return m_notice; }
    wxNotificationMessage& message() { return m_message; }
    // Shows what is due, or sets the timer for it.
    void update();
#ifdef __WXMSW__
    wxTaskBarIcon* icon() { return m_icon.get(); }
#endif

private:
    void OnTimer(wxTimerEvent& event);
    void OnClick(wxCommandEvent& event);
#ifdef __WXMSW__
    void OnIconClick(wxTaskBarIconEvent& event);
#endif

    wxTopLevelWindow& m_window;
    AlarmNotice m_notice;
#ifdef __WXMSW__
    // One icon for every balloon, kept while the program runs: the toolkit's
    // own would be removed and added anew for each, Wine's notification area
    // stopped answering after a few of those, and under Wine each removal
    // held the event loop for two seconds.
    std::unique_ptr<wxTaskBarIcon> m_icon;
#endif
    wxNotificationMessage m_message;
    wxTimer m_timer;
    std::function<void(int page)> m_onClick;
    int m_shownPage = 0;
    bool m_shown = false;  // a notification went out and may still be on screen
};
