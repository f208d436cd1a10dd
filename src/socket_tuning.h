#pragma once

#include <wx/socket.h>

#include <cstddef>

// A server that loses power or a cable, or a router that forgets the
// connection, sends nothing to say so. Keepalive probes find that out on an
// idle connection after kKeepaliveIdleSeconds + kKeepaliveProbes *
// kKeepaliveIntervalSeconds. With commands in flight, Windows ends the
// connection once data stays unacknowledged for kUnacknowledgedLimitMs.
// Linux's like limit (TCP_USER_TIMEOUT, not set) would count the probes of a
// closed window too, although a live server that has taken its window back
// answers every one of them; so there, while the system holds commands, the
// program itself ends a connection on which the server has sent nothing for
// kSilenceLimitMs while the system was asking (serverFellSilent), and the
// system asks at least every kMostProbeIntervalMs. Either way a server that
// answers nothing is reported lost within about 30 to 40 s.
constexpr int kKeepaliveIdleSeconds = 15;
constexpr int kKeepaliveIntervalSeconds = 5;
constexpr int kKeepaliveProbes = 3;
constexpr int kUnacknowledgedLimitMs = 30000;
constexpr int kSilenceLimitMs = 30000;
constexpr int kMostProbeIntervalMs = 10000;

// Sets the options above on a connected socket.
void enableDeadServerDetection(wxSocketBase& socket);

// True once the server has sent nothing, not even an acknowledgement or the
// answer to a probe, for kSilenceLimitMs, while the system waited for an
// answer: to data it sent a moment or more ago, or to more than one probe.
// Never true where the system's own limits watch (Windows).
bool serverFellSilent(wxSocketBase& socket);

// The bytes the system holds for sending that the server has not acknowledged,
// on a socket that is still open. False where the platform cannot tell, or
// the socket is already closed.
bool countUnacknowledgedBytes(wxSocketBase& socket, size_t& bytes);

// How many bytes the system can be given now so that all it holds fits in
// the window the server last offered; `unknown` where the platform cannot
// tell (Windows). What a server that has stopped reading does not take then
// waits in the command backlog, which refuses commands past its limit, and
// not in the system's send buffer, which would take them in silently up to
// its own size.
size_t roomForSending(wxSocketBase& socket, size_t unknown);

// Where the system cannot say what it holds, it is given no more than this at
// a time and asked to hold no more: a system that takes megabytes would
// otherwise leave the program nothing to count when the connection dies.
constexpr size_t kUncountedSendBuffer = 16 * 1024;

// Asks the system to hold at most about `bytes` for sending on `socket`.
void limitSendBuffer(wxSocketBase& socket, size_t bytes);
