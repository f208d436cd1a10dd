#pragma once

#include <wx/window.h>

#include <functional>

// The one connection of a window: it is attempted once, may stand, and its
// failure or end is told once, in a box and then by `afterBox`. A connection
// that comes after the attempt was given up stays closed.
class ConnectionLife
{
public:
    // `afterBox` runs once the box is closed, if `window` still exists.
    ConnectionLife(wxWindow& window, std::function<void()> afterBox);

    bool connected() const { return m_connected; }
    // The connection stands; false, leaving it closed, if the attempt was
    // given up already.
    bool admit();
    // The connection has ended; true if it had stood.
    bool end();
    // Tells that the connection failed or ended, unless that was told.
    void reportLostLater();

private:
    void reportLost();

    wxWindow& m_window;
    std::function<void()> m_afterBox;
    bool m_connected = false;
    bool m_lostReported = false;
};
