#include "connection_life.h"

#include "server_prompt.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

ConnectionLife::ConnectionLife(wxWindow& window, wxSocketClient& socket, std::function<void()> afterBox)
    : m_window(window), m_socket(socket), m_afterBox(std::move(afterBox))
{
    Connect(m_timeout.GetId(), wxEVT_TIMER, wxTimerEventHandler(ConnectionLife::OnTimeout), nullptr, this);
}

ConnectionLife::~ConnectionLife()
{
    m_timeout.Stop();
}

void ConnectionLife::attempt(wxIPV4address& address)
{
    // An address that cannot be set, or a connect that fails at once, brings
    // no lost notification; report it the same way so that it is never silent.
    if (!askForServerAddress(address) ||
        (!m_socket.Connect(address, false) && m_socket.LastError() != wxSOCKET_WOULDBLOCK))
    {
        reportLostLater();
        return;
    }
    m_timeout.StartOnce(kConnectTimeoutMs);
}

void ConnectionLife::OnTimeout(wxTimerEvent&)
{
    if (m_connected)
        return;
    m_socket.Close();
    reportLostLater();
}

bool ConnectionLife::admit()
{
    if (m_lostReported)
        return false;
    m_timeout.Stop();
    m_connected = true;
    return true;
}

bool ConnectionLife::end()
{
    m_timeout.Stop();
    const bool stood = m_connected;
    m_connected = false;
    return stood;
}

void ConnectionLife::reportLostLater()
{
    if (m_lostReported)
        return;
    m_lostReported = true;
    // The box runs a modal loop in which the window may be closed; running it
    // from the application, not from the window's own event queue, keeps the
    // window's destruction from pulling the ground from under the handler.
    wxWeakRef<wxWindow> window(&m_window);
    wxTheApp->CallAfter([window, this] {
        if (window)
            reportLost();
    });
}

void ConnectionLife::reportLost()
{
    wxWeakRef<wxWindow> window(&m_window);
    // Without wxDIALOG_NO_PARENT the toolkit would make the window the box's
    // parent, and closing the window would delete the box while it is shown.
    wxMessageBox("Verbindung konnte nicht hergestellt werden oder wurde beendet!", "Socket-Event",
                 wxICON_INFORMATION | wxDIALOG_NO_PARENT, nullptr);
    if (window)
        m_afterBox();
}
