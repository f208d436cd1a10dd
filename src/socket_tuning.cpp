#include "socket_tuning.h"

// Socket options below the toolkit's reach: each platform names them in
// headers of its own.
#ifdef __WINDOWS__
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif
#ifdef __linux__
#include <linux/sockios.h>
#endif

namespace
{
void setIntOption(wxSocketBase& socket, int level, int name, int value)
{
    socket.SetOption(level, name, &value, sizeof value);
}
}  // namespace

void enableDeadServerDetection(wxSocketBase& socket)
{
    setIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
#ifdef __WINDOWS__
    // Windows 10 1709 and later take the keepalive timers per socket through
    // setsockopt, in seconds (older ones ignore them and keep their two-hour
    // default). TCP_MAXRT bounds the retransmissions in seconds, where Linux
    // has TCP_USER_TIMEOUT in milliseconds.
#ifdef TCP_KEEPIDLE
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, kKeepaliveIdleSeconds);
#endif
#ifdef TCP_KEEPINTVL
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, kKeepaliveIntervalSeconds);
#endif
#ifdef TCP_KEEPCNT
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPCNT, kKeepaliveProbes);
#endif
#ifdef TCP_MAXRT
    setIntOption(socket, IPPROTO_TCP, TCP_MAXRT, kUnacknowledgedLimitMs / 1000);
#endif
#else
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, kKeepaliveIdleSeconds);
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, kKeepaliveIntervalSeconds);
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPCNT, kKeepaliveProbes);
#endif
#ifdef TCP_USER_TIMEOUT
    setIntOption(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, kUnacknowledgedLimitMs);
#endif
}

bool countUnacknowledgedBytes(wxSocketBase& socket, std::size_t& bytes)
{
    bytes = 0;
#ifdef __linux__
    int queued = 0;
    if (::ioctl(socket.GetSocket(), SIOCOUTQ, &queued) != 0 || queued < 0)
        return false;
    bytes = static_cast<std::size_t>(queued);
    return true;
#else
    (void)socket;
    return false;
#endif
}
