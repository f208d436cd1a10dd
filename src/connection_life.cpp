#include "connection_life.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

ConnectionLife::ConnectionLife(wxWindow& window, std::function<void()> afterBox)
    : m_window(window), m_afterBox(std::move(afterBox))
{
}

bool ConnectionLife::admit()
{
    if (m_lostReported)
        return false;
    m_connected = true;
    return true;
}

bool ConnectionLife::end()
{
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
