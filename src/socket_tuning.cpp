#include "socket_tuning.h"

// Socket options below the toolkit's reach: each platform names them in
// headers of its own.
#ifdef __WINDOWS__
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
// MinGW's headers lack these; the values are those of the Windows SDK's
// ws2ipdef.h. Windows versions that do not know an option refuse it.
#ifndef TCP_KEEPIDLE
#define TCP_KEEPIDLE 3
#endif
#ifndef TCP_MAXRT
#define TCP_MAXRT 5
#endif
#ifndef TCP_KEEPCNT
#define TCP_KEEPCNT 16
#endif
#ifndef TCP_KEEPINTVL
#define TCP_KEEPINTVL 17
#endif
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

#ifdef __WINDOWS__
namespace
{
// Every Windows takes keepalive timers through SIO_KEEPALIVE_VALS but sends
// ten probes, so the interval there is set short enough for ten to fit; where
// Windows takes the probe count and interval per socket (Windows 10 1703 and
// 1709 on), they are then set as on Linux.
void setKeepaliveTimers(wxSocketBase& socket)
{
    const int kFixedProbes = 10;
    tcp_keepalive timers{};
    timers.onoff = 1;
    timers.keepalivetime = kKeepaliveIdleSeconds * 1000;
    timers.keepaliveinterval = kKeepaliveProbes * kKeepaliveIntervalSeconds * 1000 / kFixedProbes;
    DWORD returned = 0;
    WSAIoctl(socket.GetSocket(), SIO_KEEPALIVE_VALS, &timers, sizeof timers, NULL, 0, &returned, NULL, NULL);
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, kKeepaliveIdleSeconds);
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, kKeepaliveIntervalSeconds);
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPCNT, kKeepaliveProbes);
    // Windows bounds retransmissions with TCP_MAXRT, in seconds, where Linux
    // has TCP_USER_TIMEOUT in milliseconds.
    setIntOption(socket, IPPROTO_TCP, TCP_MAXRT, kUnacknowledgedLimitMs / 1000);
}
}  // namespace
#else
namespace
{
void setKeepaliveTimers(wxSocketBase& socket)
{
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, kKeepaliveIdleSeconds);
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, kKeepaliveIntervalSeconds);
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPCNT, kKeepaliveProbes);
    setIntOption(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, kUnacknowledgedLimitMs);
}
}  // namespace
#endif

void enableDeadServerDetection(wxSocketBase& socket)
{
    setIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
    setKeepaliveTimers(socket);
}

void limitSendBuffer(wxSocketBase& socket, std::size_t bytes)
{
    setIntOption(socket, SOL_SOCKET, SO_SNDBUF, static_cast<int>(bytes));
}

bool countUnacknowledgedBytes(wxSocketBase& socket, std::size_t& bytes)
{
    bytes = 0;
#ifdef __linux__
    int queued = 0;
    if (::ioctl(socket.GetSocket(), SIOCOUTQ, &queued) != 0 || queued < 0)
        return false;
    // A reset or a timeout empties the queue as it ends the connection, so a
    // count is only worth anything if the connection still stood after it
    // was taken.
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(socket.GetSocket(), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
    if (info.tcpi_state != TCP_ESTABLISHED && info.tcpi_state != TCP_CLOSE_WAIT)
        return false;
    bytes = static_cast<std::size_t>(queued);
    return true;
#else
    (void)socket;
    return false;
#endif
}
