#pragma once

#include <functional>
#include <string>

// Passes every warning and critical that GTK, GDK or GLib logs to `complain`,
// as "domain-LEVEL: message", and still prints it. Call once, before the
// toolkit starts.
void watchGtkComplaints(std::function<void(const std::string&)> complain);
