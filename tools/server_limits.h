#pragma once

#include <chrono>
#include <cstddef>

// What the test server gives each client at most, so that no client, and no
// number of them, can take its memory.

// The longest command a client sends is a login whose user name and password
// have the 65,535 characters a GTK entry field holds at most, one byte each in
// ISO-8859-1 and two hex digits each on the wire: "220:", 131,070 digits,
// ":", 131,070 digits and CR LF, 262,147 bytes. A line twice that long is no
// command; the client is dropped.
constexpr size_t kMaxClientLineBytes = 512 * 1024;

// Clients served at once; one more is refused, with a log line. Each holds at
// most about 2 MiB here (a line of kMaxClientLineBytes, its unread replies and
// its share of the output), so all of them together stay near 128 MiB.
constexpr size_t kMaxClients = 64;

// Bytes a client has not read yet stay queued up to this size; a burst and a
// scenario's steps are topped up to it, so memory stays flat whatever their
// length.
constexpr size_t kOutputHighWater = 256 * 1024;

// A client whose replies pile up past this does not read them; it is dropped
// rather than queued for without end.
constexpr size_t kMaxUnreadBytes = 1024 * 1024;

// A client that has more than kMaxUnreadBytes of the script due to it, and
// whose connection takes nothing more of it for this long, does not read
// it; it is dropped rather than waited for without end, however the script
// cuts the bytes into steps.
constexpr auto kStalledClientTimeout = std::chrono::seconds(10);
