#pragma once

#include <gio/gio.h>

#include <string>

// The session bus's address as the environment gives it, or the usual socket
// in the runtime directory; empty where there is none. Addresses that would
// start a bus or run a program (autolaunch, unixexec) are left out: where no
// session bus runs, Pelvaro starts none.
std::string sessionBusAddress();

// Connects to the session bus at `address` without waiting; `ready` runs in
// the GUI thread's main loop as GIO's connect callbacks do.
void connectToSessionBus(const std::string& address, GCancellable* cancellable, GAsyncReadyCallback ready,
                         gpointer data);
