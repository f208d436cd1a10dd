#include "socket_tuning.h"

// Socket options below the toolkit's reach: each platform names them in
// headers of its own.
#ifdef _WIN32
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
#elif defined(__linux__)
// The kernel's own tcp_info: the C library's lacks the peer's window.
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace
{
void setIntOption(wxSocketBase& socket, int level, int name, int value)
{
    socket.SetOption(level, name, &value, sizeof value);
}
}  // namespace

#ifdef _WIN32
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

#ifdef __linux__
namespace
{
// The connection states of the kernel's tcp_info, which no header outside
// the kernel names together with that struct.
constexpr unsigned kTcpEstablished = 1;
constexpr unsigned kTcpCloseWait = 8;

struct SendState
{
    std::size_t queued = 0;      // held by the system: unacknowledged or not sent yet
    std::size_t peerWindow = 0;  // what the server last said it has room for
};

// A reset or a timeout empties the queue as it ends the connection, so the
// state is only worth anything if the connection still stood after it was
// taken.
bool sendStateOf(wxSocketBase& socket, SendState& state)
{
    int queued = 0;
    if (::ioctl(socket.GetSocket(), SIOCOUTQ, &queued) != 0 || queued < 0)
        return false;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(socket.GetSocket(), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
    if (info.tcpi_state != kTcpEstablished && info.tcpi_state != kTcpCloseWait)
        return false;
    state.queued = static_cast<std::size_t>(queued);
    state.peerWindow = info.tcpi_snd_wnd;
    return true;
}
}  // namespace

bool countUnacknowledgedBytes(wxSocketBase& socket, std::size_t& bytes)
{
    SendState state;
    bytes = 0;
    if (!sendStateOf(socket, state))
        return false;
    bytes = state.queued;
    return true;
}

std::size_t roomForSending(wxSocketBase& socket, std::size_t unknown)
{
    SendState state;
    if (!sendStateOf(socket, state))
        return unknown;
    return state.peerWindow > state.queued ? state.peerWindow - state.queued : 0;
}
#else
bool countUnacknowledgedBytes(wxSocketBase&, std::size_t& bytes)
{
    bytes = 0;
    return false;
}

std::size_t roomForSending(wxSocketBase&, std::size_t unknown)
{
    return unknown;
}
#endif
