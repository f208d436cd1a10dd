#pragma once

#include <string>

// A session bus of the test process's own (dbus-daemon with
// tests/notification_bus.conf, which starts no services), which ends with the
// process; DBUS_SESSION_BUS_ADDRESS names it from then on. False if none
// started.
bool startOwnSessionBus();

// The desktop's notification service as a quiet stand-in, served by this
// process on the session bus that DBUS_SESSION_BUS_ADDRESS names, in the
// main loop that the toolkit runs: it shows nothing and answers each call at
// once. A window test's desktop has a notification service, as an operator's
// has. False if it could not take the service's name.
bool serveQuietNotifications();
