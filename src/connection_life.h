#pragma once

#include <wx/event.h>
#include <wx/socket.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <functional>

// The one connection of a window: it is attempted once, given up when it gets
// no answer in time, may stand, and its failure or end is told once, in a box
// and then by `afterBox`. A connection that comes after the attempt was given
// up stays closed.
class ConnectionLife : public wxEvtHandler
{
public:
    // A connection attempt that gets no answer is given up after this long:
    // the system would go on resending an unanswered request for minutes.
    static constexpr int kConnectTimeoutMs = 30000;

    // `afterBox` runs once the box is closed, if `window` still exists.
    ConnectionLife(wxWindow& window, wxSocketClient& socket, std::function<void()> afterBox);
    ~ConnectionLife() override;

    ConnectionLife(const ConnectionLife&) = delete;
    ConnectionLife& operator=(const ConnectionLife&) = delete;

    // Asks for the server's address, into `address`, and starts the attempt
    // without waiting for it.
    void attempt(wxIPV4address& address);
    bool connected() const { return m_connected; }
    // The connection stands; false, leaving it closed, if the attempt was
    // given up already.
    bool admit();
    // The connection has ended; true if it had stood.
    bool end();
    // Tells that the connection failed or ended, unless that was told.
    void reportLostLater();

private:
    void OnTimeout(wxTimerEvent& event);
    void reportLost();

    wxWindow& m_window;
    wxSocketClient& m_socket;
    std::function<void()> m_afterBox;
    wxTimer m_timeout{this};
    bool m_connected = false;
    bool m_lostReported = false;
};
