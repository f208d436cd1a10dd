#include "session_bus_gtk.h"

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

namespace
{
// Transports that reach a bus already running.
bool reachesARunningBus(const std::string& entry)
{
    for (const char* prefix : {"unix:", "tcp:", "nonce-tcp:"})
        if (entry.rfind(prefix, 0) == 0)
            return true;
    return false;
}
}  // namespace

std::string sessionBusAddress()
{
    if (const char* fromEnvironment = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        std::string kept;
        std::istringstream entries(fromEnvironment);
        for (std::string entry; std::getline(entries, entry, ';');)
            if (reachesARunningBus(entry))
                kept += (kept.empty() ? "" : ";") + entry;
        return kept;
    }
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir == nullptr || *runtimeDir == '\0')
        return std::string();
    const std::string socket = std::string(runtimeDir) + "/bus";
    struct stat found{};
    if (::stat(socket.c_str(), &found) != 0 || !S_ISSOCK(found.st_mode))
        return std::string();
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    const std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return address;
}

void connectToSessionBus(const std::string& address, GCancellable* cancellable, GAsyncReadyCallback ready,
                         gpointer data)
{
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    g_dbus_connection_new_for_address(address.c_str(), flags, nullptr, cancellable, ready, data);
}
