// Orca, like every screen reader on the desktop, sets the accessibility bus's
// ScreenReaderEnabled while it runs. The bus launcher that holds it is asked
// on the session bus, without waiting, and watched for changes.

#include "screen_reader_state.h"

#include "session_bus_gtk.h"

namespace
{
const char* const kA11yBus = "org.a11y.Bus";
const char* const kA11yPath = "/org/a11y/bus";
const char* const kStatus = "org.a11y.Status";
const char* const kProperty = "ScreenReaderEnabled";
const char* const kProperties = "org.freedesktop.DBus.Properties";
}  // namespace

struct ScreenReaderState::Watch : std::enable_shared_from_this<Watch>
{
    GCancellable* cancellable = g_cancellable_new();
    GDBusConnection* connection = nullptr;
    guint nameWatch = 0;
    guint changes = 0;
    bool running = false;

    ~Watch()
    {
        g_cancellable_cancel(cancellable);
        if (connection)
        {
            g_bus_unwatch_name(nameWatch);
            g_dbus_connection_signal_unsubscribe(connection, changes);
            g_object_unref(connection);
        }
        g_object_unref(cancellable);
    }

    std::weak_ptr<Watch>* reference() { return new std::weak_ptr<Watch>(shared_from_this()); }

    static std::shared_ptr<Watch> alive(gpointer data) { return static_cast<std::weak_ptr<Watch>*>(data)->lock(); }
    static void forget(gpointer data) { delete static_cast<std::weak_ptr<Watch>*>(data); }

    void start()
    {
        const std::string address = sessionBusAddress();
        if (!address.empty())
            connectToSessionBus(address, cancellable, onConnected, reference());
    }

    static void onConnected(GObject*, GAsyncResult* result, gpointer data)
    {
        GDBusConnection* made = g_dbus_connection_new_for_address_finish(result, nullptr);
        const auto watch = alive(data);
        forget(data);
        if (!watch)
        {
            if (made)
                g_object_unref(made);
            return;
        }
        if (made)
            watch->watchOn(made);
    }

    void watchOn(GDBusConnection* made)
    {
        connection = made;
        changes = g_dbus_connection_signal_subscribe(connection, nullptr, kProperties, "PropertiesChanged",
                                                     kA11yPath, kStatus, G_DBUS_SIGNAL_FLAGS_NONE, onChanged,
                                                     reference(), forget);
        nameWatch = g_bus_watch_name_on_connection(connection, kA11yBus, G_BUS_NAME_WATCHER_FLAGS_NONE, onAppeared,
                                                   onVanished, reference(), forget);
    }

    static void onAppeared(GDBusConnection* connection, const gchar*, const gchar*, gpointer data)
    {
        const auto watch = alive(data);
        if (!watch)
            return;
        g_dbus_connection_call(connection, kA11yBus, kA11yPath, kProperties, "Get",
                               g_variant_new("(ss)", kStatus, kProperty), G_VARIANT_TYPE("(v)"),
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, watch->cancellable, onRead, watch->reference());
    }

    static void onVanished(GDBusConnection*, const gchar*, gpointer data)
    {
        if (const auto watch = alive(data))
            watch->running = false;
    }

    static void onRead(GObject* source, GAsyncResult* result, gpointer data)
    {
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        const auto watch = alive(data);
        forget(data);
        if (!reply)
            return;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        if (watch && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
            watch->running = g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
    }

    static void onChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer data)
    {
        const auto watch = alive(data);
        if (!watch || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)")))
            return;
        GVariant* changed = g_variant_get_child_value(parameters, 1);
        gboolean enabled = FALSE;
        if (g_variant_lookup(changed, kProperty, "b", &enabled))
            watch->running = enabled;
        g_variant_unref(changed);
    }
};

ScreenReaderState::ScreenReaderState() : m_watch(std::make_shared<Watch>())
{
    m_watch->start();
}

ScreenReaderState::~ScreenReaderState() = default;

bool ScreenReaderState::running() const
{
    return m_watch->running;
}
