#include "socket_tuning.h"

#include "socket_option.h"

// The kernel's own tcp_info: the C library's lacks the peer's window.
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>

// Newer kernels than the headers of the C library may know.
#ifndef TCP_RTO_MAX_MS
#define TCP_RTO_MAX_MS 44
#endif

namespace
{
// The connection states of the kernel's tcp_info, which no header outside
// the kernel names together with that struct.
constexpr unsigned kTcpEstablished = 1;
constexpr unsigned kTcpCloseWait = 8;

struct SendState
{
    size_t queued = 0;      // held by the system: unacknowledged or not sent yet
    size_t peerWindow = 0;  // what the server last said it has room for
};

// The system's view of a connection that still stands.
bool standingConnectionInfo(wxSocketBase& socket, tcp_info& info)
{
    info = tcp_info{};
    socklen_t size = sizeof info;
    if (::getsockopt(socket.GetSocket(), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
    return info.tcpi_state == kTcpEstablished || info.tcpi_state == kTcpCloseWait;
}

// A reset or a timeout empties the queue as it ends the connection, so the
// state is only worth anything if the connection still stood after it was
// taken.
bool sendStateOf(wxSocketBase& socket, SendState& state)
{
    int queued = 0;
    if (::ioctl(socket.GetSocket(), SIOCOUTQ, &queued) != 0 || queued < 0)
        return false;
    tcp_info info;
    if (!standingConnectionInfo(socket, info))
        return false;
    state.queued = static_cast<size_t>(queued);
    state.peerWindow = info.tcpi_snd_wnd;
    return true;
}
}  // namespace

const int kSocketLevel = SOL_SOCKET;
const int kSendBufferOption = SO_SNDBUF;

void enableDeadServerDetection(wxSocketBase& socket)
{
    setIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, kKeepaliveIdleSeconds);
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, kKeepaliveIntervalSeconds);
    setIntOption(socket, IPPROTO_TCP, TCP_KEEPCNT, kKeepaliveProbes);
    // No TCP_USER_TIMEOUT: it ends a connection whose data waits behind a
    // closed window however the server answers the probes. Without it
    // retransmissions and window probes back off to two minutes apart, which
    // newer kernels let a socket bound; older ones refuse the option, and
    // there a server that vanishes behind a closed window is found only at
    // the first probes it leaves unanswered.
    setIntOption(socket, IPPROTO_TCP, TCP_RTO_MAX_MS, kMostProbeIntervalMs);
}

bool serverFellSilent(wxSocketBase& socket)
{
    // A probe or a resent segment that the server answers at once must not
    // count: the data has to have waited this long without an answer.
    constexpr std::uint32_t kAnswerTimeMs = 1000;
    tcp_info info;
    if (!standingConnectionInfo(socket, info))
        return false;
    // Data from the server answers too, acknowledgement or not.
    const std::uint32_t silentMs = std::min(info.tcpi_last_ack_recv, info.tcpi_last_data_recv);
    if (silentMs < static_cast<std::uint32_t>(kSilenceLimitMs))
        return false;
    const bool dataUnanswered =
        info.tcpi_unacked > 0 && info.tcpi_last_data_sent < silentMs && info.tcpi_last_data_sent >= kAnswerTimeMs;
    // Keepalive and window probes are counted only while unanswered.
    return dataUnanswered || info.tcpi_probes >= 2;
}

bool countUnacknowledgedBytes(wxSocketBase& socket, size_t& bytes)
{
    SendState state;
    bytes = 0;
    if (!sendStateOf(socket, state))
        return false;
    bytes = state.queued;
    return true;
}

size_t roomForSending(wxSocketBase& socket, size_t unknown)
{
    SendState state;
    if (!sendStateOf(socket, state))
        return unknown;
    return state.peerWindow > state.queued ? state.peerWindow - state.queued : 0;
}
