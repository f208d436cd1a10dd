#include "alarm_notifier.h"

#include <chrono>

AlarmNotifier::AlarmNotifier(wxTopLevelWindow& window, std::function<void(int page)> onClick)
    : m_window(window), m_timer(this), m_onClick(std::move(onClick))
{
    m_message.SetParent(&m_window);
    // An alarm, but no error of the program's: the desktop's ordinary
    // urgency, which shows it at once and lets it go by itself.
    m_message.SetFlags(wxICON_WARNING);
    m_message.Connect(wxEVT_NOTIFICATION_MESSAGE_CLICK, wxCommandEventHandler(AlarmNotifier::OnClick), nullptr,
                      this);
    Connect(wxEVT_TIMER, wxTimerEventHandler(AlarmNotifier::OnTimer), nullptr, this);
}

AlarmNotifier::~AlarmNotifier()
{
    m_timer.Stop();
#ifdef __WXMSW__
    // The icon, and the hidden window behind it, would otherwise outlive the
    // window and keep the program running.
    wxNotificationMessage::UseTaskBarIcon(nullptr);
    m_icon.reset();
#else
    if (m_shown)
        m_message.Close();
#endif
}

void AlarmNotifier::update()
{
    AlarmNotice::Notice notice;
    AlarmNotice::Clock::duration wait;
    if (m_notice.takeDue(AlarmNotice::Clock::now(), notice, wait))
    {
        m_timer.Stop();
        m_message.SetTitle(notice.title);
        m_message.SetMessage(notice.text);
#ifdef __WXMSW__
        if (!m_icon)
        {
            m_icon = std::make_unique<wxTaskBarIcon>();
            m_icon->Connect(wxEVT_TASKBAR_LEFT_UP, wxTaskBarIconEventHandler(AlarmNotifier::OnIconClick), nullptr,
                            this);
            wxNotificationMessage::UseTaskBarIcon(m_icon.get());
        }
        if (!m_icon->IsIconInstalled() && !m_icon->SetIcon(m_window.GetIcon(), m_window.GetTitle()))
            return;
#endif
        // The toolkit logs a failure only for debugging: without a
        // notification service the program goes on as it would without this.
        if (m_message.Show())
        {
            m_shown = true;
            m_shownPage = notice.page;
        }
        return;
    }
    if (wait > AlarmNotice::Clock::duration::zero() && !m_timer.IsRunning())
    {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        m_timer.StartOnce(static_cast<int>(ms));
    }
}

void AlarmNotifier::OnTimer(wxTimerEvent&)
{
    update();
}

void AlarmNotifier::OnClick(wxCommandEvent&)
{
    m_onClick(m_shownPage);
}

#ifdef __WXMSW__
void AlarmNotifier::OnIconClick(wxTaskBarIconEvent&)
{
    m_onClick(m_shownPage);
}
#endif
