#pragma once

#include <string>

// A session bus of the test process's own (dbus-daemon with
// tests/notification_bus.conf), which ends with the process;
// DBUS_SESSION_BUS_ADDRESS names it from then on. It starts no services, but
// those that a file in `serviceDirectory`, if given, names. False if none
// started.
bool startOwnSessionBus(const std::string& serviceDirectory = std::string());

// The desktop's notification service as a quiet stand-in, served by this
// process on the session bus that DBUS_SESSION_BUS_ADDRESS names, in the
// main loop that the toolkit runs: it shows nothing and answers each call at
// once. A window test's desktop has a notification service, as an operator's
// has. False if it could not take the service's name.
bool serveQuietNotifications();
