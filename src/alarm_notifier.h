#pragma once

#include "alarm_notice.h"

#include <wx/event.h>
#include <wx/notifmsg.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>

// Shows AlarmNotice's notifications through the toolkit: on Linux through
// the desktop's notification service, on Windows as a balloon from a
// notification-area icon of the toolkit's, which goes when the balloon does
// and at the latest with this object. One notification object serves them
// all, so that each replaces the one before. Without a notification service
// nothing shows, and nothing else changes.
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

private:
    void OnTimer(wxTimerEvent& event);
    void OnClick(wxCommandEvent& event);

    AlarmNotice m_notice;
    wxNotificationMessage m_message;
    wxTimer m_timer;
    std::function<void(int page)> m_onClick;
    int m_shownPage = 0;
    bool m_shown = false;  // a notification went out and may still be on screen
};
