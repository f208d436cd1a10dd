#pragma once

#include "alarm_notice.h"
#include "screen_reader_state.h"

#include <wx/event.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>
#include <memory>

// The desktop's notifications, each system's own: on Linux the freedesktop
// notification service over the session bus (alarm_notifier_gtk.cpp),
// on Windows balloons from a notification-area icon (alarm_notifier_msw.cpp).
// Nothing here waits for the service: the window goes on whatever it does.
class DesktopNotifications
{
public:
    struct Events
    {
        std::function<void()> clicked;      // the operator clicked the notification shown
        std::function<void()> unavailable;  // no notification could be shown: no service, or it failed
    };

    DesktopNotifications(wxTopLevelWindow& window, Events events);
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Shows `notice`; the newest replaces one not yet sent.
    void show(const AlarmNotice::Notice& notice);
    // Takes the notification shown off the screen.
    void withdraw();

private:
    struct Link;
    std::shared_ptr<Link> m_link;
};

// Shows AlarmNotice's notifications on the desktop, and withdraws them when
// the operator looks. A click on one brings the window forward on the
// alarm's page. Without a notification service nothing shows, the Log view
// says so once, and nothing else changes.
class AlarmNotifier : public wxEvtHandler
{
public:
    // `onClick` runs with the notebook page of the notification that the
    // operator clicked, `onUnavailable` once when none can be shown.
    AlarmNotifier(wxTopLevelWindow& window, std::function<void(int page)> onClick,
                  std::function<void()> onUnavailable);
    ~AlarmNotifier() override;

    // A block was shown; see AlarmNotice::noteShown.
    void noteShown(View view, const wxString& block, bool seen, bool failure);
    // Shows what is due, or sets the timer for it.
    void update();
    // The operator looked: what was shown is withdrawn, the count starts again.
    void operatorLooked();
    // While a screen reader runs, the operator may not see what the window shows.
    bool screenReaderRunning() const { return m_screenReader.running(); }

private:
    void OnTimer(wxTimerEvent& event);

    AlarmNotice m_notice;
    ScreenReaderState m_screenReader;
    wxTimer m_timer;
    std::function<void(int page)> m_onClick;
    std::function<void()> m_onUnavailable;
    int m_shownPage = 0;
    bool m_unavailableSaid = false;
    DesktopNotifications m_desktop;
};
