#include "socket_tuning.h"

#include "socket_option.h"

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

const int kSocketLevel = SOL_SOCKET;
const int kSendBufferOption = SO_SNDBUF;

// Every Windows takes keepalive timers through SIO_KEEPALIVE_VALS but sends
// ten probes, so the interval there is set short enough for ten to fit; where
// Windows takes the probe count and interval per socket (Windows 10 1703 and
// 1709 on), they are then set as on Linux.
void enableDeadServerDetection(wxSocketBase& socket)
{
    setIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
    const int kFixedProbes = 10;
    tcp_keepalive timers{};
    timers.onoff = 1;
    timers.keepalivetime = kKeepaliveIdleSeconds * 1000;
    timers.keepaliveinterval = kKeepaliveProbes * kKeepaliveIntervalSeconds * 1000 / kFixedProbes;
    DWORD returned = 0;
    WSAIoctl(socket.GetSocket(), SIO_KEEPALIVE_VALS, &timers, sizeof timers, nullptr, 0, &returned, nullptr, nullptr);
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, kKeepaliveIdleSeconds);
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, kKeepaliveIntervalSeconds);
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPCNT, kKeepaliveProbes);
    // Windows ends a connection whose data stays unacknowledged this long.
    setIntOption(socket, IPPROTO_TCP, TCP_MAXRT, kUnacknowledgedLimitMs / 1000);
}

// Windows' own limits watch; it cannot say when the server last answered.
bool serverFellSilent(wxSocketBase&)
{
    return false;
}

// Windows cannot say what it holds for sending, nor what the server offers.
bool countUnacknowledgedBytes(wxSocketBase&, size_t& bytes)
{
    bytes = 0;
    return false;
}

size_t roomForSending(wxSocketBase&, size_t unknown)
{
    return unknown;
}
