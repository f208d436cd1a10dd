#pragma once

#include "command_backlog.h"
#include "connection_life.h"

#include <wx/event.h>
#include <wx/socket.h>
#include <wx/timer.h>

#include <cstddef>
#include <functional>
#include <string>

// The window's commands on their way to the server, over a socket that never
// waits: the backlog of what the system has not taken or the server not
// acknowledged, the retry timer that hands it on, and the socket's tuning at
// connection. What the system can say of the connection below the toolkit
// comes from socket_tuning.
//
// The toolkit's output notification does not reliably follow a write that
// would block, so bytes held back are retried on a timer. It runs while the
// system or the backlog holds commands, and also watches for a server that
// has fallen silent meanwhile.
class SocketCommandLink : public wxEvtHandler, private CommandLink
{
public:
    // `serverGone` runs from the retry timer once the server has answered
    // nothing for so long that it is taken for gone, as if the system had
    // ended the connection.
    SocketCommandLink(wxSocketBase& socket, const ConnectionLife& connection, std::function<void()> serverGone);
    ~SocketCommandLink() override;

    SocketCommandLink(const SocketCommandLink&) = delete;
    SocketCommandLink& operator=(const SocketCommandLink&) = delete;

    // The connection stands: tunes the socket for a server that vanishes
    // and for counting what it lost.
    void tuneSocket();
    // Queues `wire` and sends what fits; false, sending nothing, when the
    // backlog is too full to take it.
    bool send(const std::string& wire);
    // The connection has ended: stops retrying and says what it lost.
    LostCommands drop();

private:
    static constexpr int kRetryMs = 10;

    size_t write(const char* bytes, size_t size) override;
    size_t roomForSending(size_t unknown) override;
    bool countUnacknowledged(size_t& bytes) override;

    void flush();
    void OnRetryTimer(wxTimerEvent& event);

    wxSocketBase& m_socket;
    const ConnectionLife& m_connection;
    std::function<void()> m_serverGone;
    CommandBacklog m_backlog{*this};
    wxTimer m_retry{this};
};
