/*
 * Commands enter through send, wait in m_backlog and leave through flush, which both send and the
 * retry timer call. The backlog is given this object as its CommandLink, whose overrides at the
 * end reach the socket.
 */
#include "socket_command_link.h"

#include "socket_tuning.h"

SocketCommandLink::SocketCommandLink(wxSocketBase& socket, const ConnectionLife& connection,
                                     std::function<void()> serverGone)
    : m_socket(socket), m_connection(connection), m_serverGone(std::move(serverGone))
{
    Connect(wxEVT_TIMER, wxTimerEventHandler(SocketCommandLink::OnRetryTimer), nullptr, this);
}

SocketCommandLink::~SocketCommandLink()
{
    m_retry.Stop();
    Disconnect(wxEVT_TIMER, wxTimerEventHandler(SocketCommandLink::OnRetryTimer), nullptr, this);
}

void SocketCommandLink::tuneSocket()
{
    enableDeadServerDetection(m_socket);
    size_t unacknowledged = 0;
    // Only the success of the count matters here: where it fails, system and backlog are held to
    // the same limit.
    if (!countUnacknowledgedBytes(m_socket, unacknowledged))
    {
        limitSendBuffer(m_socket, kUncountedSendBuffer);
        m_backlog.limitWrites(kUncountedSendBuffer);
    }
}

bool SocketCommandLink::send(const std::string& wire)
{
    if (!m_backlog.queue(wire))
        return false;
    flush();
    return true;
}

LostCommands SocketCommandLink::drop()
{
    m_retry.Stop();
    return m_backlog.drop();
}

void SocketCommandLink::flush()
{
    if (m_connection.connected() && m_backlog.flush())
    {
        // Starting a running wxTimer restarts its interval, so frequent sends could keep
        // postponing the retry.
        if (!m_retry.IsRunning())
            m_retry.Start(kRetryMs);
        return;
    }
    m_retry.Stop();
}

void SocketCommandLink::OnRetryTimer(wxTimerEvent&)
{
    // An idle connection, with nothing held, is watched by keepalive alone.
    if (m_connection.connected() && serverFellSilent(m_socket))
    {
        // The connection is taken for gone, so nothing is flushed after this.
        m_serverGone();
        return;
    }
    flush();
}

size_t SocketCommandLink::write(const char* bytes, size_t size)
{
    m_socket.Write(bytes, size);
    // The system may take fewer bytes than offered, so the count is read before another write
    // replaces it.
    return m_socket.LastWriteCount();
}

size_t SocketCommandLink::roomForSending(size_t unknown)
{
    // The :: is needed because the member hides the free function of the same name.
    return ::roomForSending(m_socket, unknown);
}

bool SocketCommandLink::countUnacknowledged(size_t& bytes)
{
    return countUnacknowledgedBytes(m_socket, bytes);
}
