/*
 * Passes each shown alarm on to a taskbar request and a desktop notification. beginLines must run
 * before alarmShown, which judges visibility by the active state cached there; announce then acts
 * on everything noted so far. Activation, a page change and a notification click all reach
 * operatorLooked, while only activation also ends the taskbar request.
 */
#include "alarm_announcer.h"

AlarmAnnouncer::AlarmAnnouncer(wxFrame& window, wxNotebook& notebook, ViewTable& views,
                               std::function<void()> unavailable)
    : m_window(window), m_notebook(notebook), m_views(views),
      m_notifier(window, [this](int page) { showPageAsked(page); }, std::move(unavailable))
{
    m_window.Connect(wxEVT_ACTIVATE, wxActivateEventHandler(AlarmAnnouncer::OnActivate), nullptr, this);
    m_notebook.Connect(wxEVT_NOTEBOOK_PAGE_CHANGED, wxBookCtrlEventHandler(AlarmAnnouncer::OnPageChanged), nullptr,
                       this);
}

AlarmAnnouncer::~AlarmAnnouncer()
{
    m_window.Disconnect(wxEVT_ACTIVATE, wxActivateEventHandler(AlarmAnnouncer::OnActivate), nullptr, this);
    m_notebook.Disconnect(wxEVT_NOTEBOOK_PAGE_CHANGED, wxBookCtrlEventHandler(AlarmAnnouncer::OnPageChanged),
                          nullptr, this);
}

void AlarmAnnouncer::alarmShown(View view, const wxString& block)
{
    m_attention.noteAlarm();
    m_notifier.noteShown(view, block, operatorSees(view), view == View::Log);
}

void AlarmAnnouncer::announce()
{
    // The toolkit flashes the taskbar entry or sets the urgency hint, and
    // never pushes the window in front of the operator's work.
    if (m_attention.takeRequest(m_window.IsActive()))
        m_window.RequestUserAttention(wxUSER_ATTENTION_ERROR);
    m_notifier.update();
}

bool AlarmAnnouncer::operatorSees(View view) const
{
    // Uses the state cached by beginLines, so a window activated midway through a batch still
    // counts as inactive here.
    if (!m_windowActive || m_notebook.GetSelection() != pageIndexOf(view))
        return false;
    return !screenReaderRunning() || wxWindow::FindFocus() == &m_views.control(view);
}

void AlarmAnnouncer::showPageAsked(int page)
{
    if (m_window.IsIconized())
        m_window.Iconize(false);
    m_notebook.SetSelection(page);
    m_window.Raise();
    // Needed even after SetSelection: if the page was already selected, no page-changed event
    // comes to report the look.
    m_notifier.operatorLooked();
}

void AlarmAnnouncer::OnActivate(wxActivateEvent& event)
{
    if (event.GetActive())
    {
        m_attention.windowActivated();
        m_notifier.operatorLooked();
    }
    // Without Skip the event would stop here and the frame's own activation handling, such as
    // restoring focus, would not run.
    event.Skip();
}

void AlarmAnnouncer::OnPageChanged(wxBookCtrlEvent& event)
{
    m_notifier.operatorLooked();
    event.Skip();
}
