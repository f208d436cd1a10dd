/*
 * Drives the notice state from two sides: update runs after new alarms and again from a one-shot
 * timer when the minimum gap held a notice back. Whatever is due goes to the desktop, and a look
 * withdraws it.
 */
#include "alarm_notifier.h"

#include <chrono>

AlarmNotifier::AlarmNotifier(wxTopLevelWindow& window, std::function<void(int page)> onClick,
                             std::function<void()> onUnavailable)
    : m_timer(this), m_onClick(std::move(onClick)), m_onUnavailable(std::move(onUnavailable)),
      m_desktop(window, {[this] { m_onClick(m_shownPage); },
                         [this] {
                             if (m_unavailableSaid)
                                 return;
                             m_unavailableSaid = true;
                             m_onUnavailable();
                         }})
{
    Connect(m_timer.GetId(), wxEVT_TIMER, wxTimerEventHandler(AlarmNotifier::OnTimer), nullptr, this);
}

AlarmNotifier::~AlarmNotifier()
{
    m_timer.Stop();
}

void AlarmNotifier::noteShown(View view, const wxString& block, bool seen, bool failure)
{
    m_notice.noteShown(view, block, seen, failure);
}

void AlarmNotifier::update()
{
    AlarmNotice::Notice notice;
    AlarmNotice::Clock::duration wait;
    if (m_notice.takeDue(AlarmNotice::Clock::now(), screenReaderRunning(), notice, wait))
    {
        m_timer.Stop();
        // Kept for the click callback, which carries no page itself.
        m_shownPage = notice.page;
        m_desktop.show(notice);
        return;
    }
    // A running timer is left alone: it already ends with the same gap, and the notice is built
    // then from the newest alarm.
    if (wait > AlarmNotice::Clock::duration::zero() && !m_timer.IsRunning())
    {
        // Rounds up so the timer does not end inside the gap: 0.4 ms left becomes 1, not 0.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        m_timer.StartOnce(static_cast<int>(ms));
    }
}

void AlarmNotifier::operatorLooked()
{
    if (m_notice.operatorLooked())
        m_desktop.withdraw();
}

void AlarmNotifier::OnTimer(wxTimerEvent&)
{
    update();
}
