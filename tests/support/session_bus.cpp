/*
 * Starts a private D-Bus daemon for the process and can put a minimal notification service on it.
 * The two steps are linked only by DBUS_SESSION_BUS_ADDRESS: the first sets it once the daemon has
 * printed its address, the second connects to whatever it names, so a private bus has to be
 * started first. Calls to the service are then answered by one handler that picks its reply by
 * method name.
 */
#include "session_bus.h"

#include "child_process.h"

#include <gio/gio.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace
{
// The daemon's first line, its address, within 20 s.
bool readAddress(int fd, std::string& address)
{
    for (;;)
    {
        // The 20000 ms limit is per byte, since each pass polls anew. One byte is read at a time,
        // so nothing after the line end is taken from the pipe.
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 20000) <= 0)
            return false;
        char c = 0;
        // A read of 0 means that the daemon's end closed before a full line came, so a partial
        // address counts as failure.
        if (::read(fd, &c, 1) != 1)
            return false;
        if (c == '\n')
            return !address.empty();
        address += c;
    }
}

void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
            GDBusMethodInvocation* invocation, gpointer)
{
    // Incremented before use, so the first notification gets id 1 and none of the early ones gets
    // 0.
    static guint32 lastId = 0;
    if (g_strcmp0(method, "Notify") == 0)
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++lastId));
    else if (g_strcmp0(method, "GetCapabilities") == 0)
    {
        // The null ends the list: the "^as" format takes a null-terminated string array.
        const char* const capabilities[] = {"body", "actions", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    }
    else if (g_strcmp0(method, "GetServerInformation") == 0)
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "quiet", "pelvaro-tests", "1", "1.2"));
    else
        g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace

bool startOwnSessionBus(const std::string& serviceDirectory)
{
    std::string configuration = "--config-file=" NOTIFICATION_BUS_CONF;
    if (!serviceDirectory.empty())
    {
        // The bus's own configuration, with the directory beside it.
        const std::string file = serviceDirectory + "/bus.conf";
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before the daemon reads it.
        std::ofstream(file) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig><include>" NOTIFICATION_BUS_CONF "</include><servicedir>"
                            << serviceDirectory << "</servicedir></busconfig>\n";
        configuration = "--config-file=" + file;
    }
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ChildStreams streams;
    streams.output = out[1];
    streams.errors = quiet;  // it says that it may not raise its file limit
    const pid_t daemon =
        startChild({"dbus-daemon", configuration, "--nofork", "--print-address=1"}, streams);
    ::close(out[1]);
    ::close(quiet);
    std::string address;
    // The parent's write end is closed by now; while it stayed open, a daemon that died early
    // would not show as end of file.
    const bool started = daemon > 0 && readAddress(out[0], address);
    ::close(out[0]);
    if (!started)
        return false;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return true;
}

bool serveQuietNotifications()
{
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    const char* const address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    GDBusConnection* connection =
        address ? g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr) : nullptr;
    if (!connection)
        return false;
    // Kept, with the connection, for the life of the process.
    gchar* interface = nullptr;
    if (!g_file_get_contents(NOTIFICATION_INTERFACE_XML, &interface, nullptr, nullptr))
        return false;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(interface, nullptr);
    g_free(interface);
    if (!node)
        return false;
    static const GDBusInterfaceVTable vtable{onCall, nullptr, nullptr, {}};
    // Registered before the name is requested, so the object already exists when the first caller
    // finds the name. Only the first interface in the XML is served.
    g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", node->interfaces[0], &vtable,
                                      nullptr, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr, nullptr);
    if (!reply)
        return false;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    // Other codes, such as the one for a name that someone else owns, give false.
    return result == 1;  // the primary owner
}
