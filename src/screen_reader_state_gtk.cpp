// The accessibility bus launcher says whether a screen reader runs, in two
// properties: ScreenReaderEnabled, which the desktop sets when it starts the
// screen reader for the operator (GNOME's screen-reader switch), and
// IsEnabled, which Orca 43 sets when it starts, by hand too (and which stays
// set after it ends). Either counts: an alarm announced twice costs little,
// one a blind operator never hears a lot. Both are asked on the session bus,
// without waiting, and watched for changes.

#include "screen_reader_state.h"

#include "session_bus_gtk.h"

namespace
{
// The first three name the launcher's status object: bus name, path and interface. kProperties is
// the standard D-Bus interface through which its properties are read and their changes told.
const char* const kA11yBus = "org.a11y.Bus";
const char* const kA11yPath = "/org/a11y/bus";
const char* const kStatus = "org.a11y.Status";
const char* const kScreenReaderEnabled = "ScreenReaderEnabled";
const char* const kIsEnabled = "IsEnabled";
const char* const kProperties = "org.freedesktop.DBus.Properties";
}  // namespace

// ScreenReaderState holds the lasting shared_ptr, the callbacks just weak ones, so a reply that
// comes after the end finds no Watch and does nothing. start connects, watchOn subscribes,
// onAppeared asks for the values, and onRead and onChanged hand them to take.
struct ScreenReaderState::Watch : std::enable_shared_from_this<Watch>
{
    GCancellable* cancellable = g_cancellable_new();
    GDBusConnection* connection = nullptr;
    guint nameWatch = 0;
    guint changes = 0;
    bool screenReaderEnabled = false;
    bool isEnabled = false;

    // Takes what `properties`, a{sv}, holds of the two.
    void take(GVariant* properties)
    {
        // A lookup fails where the key is absent or no boolean, and the flag then keeps its value:
        // a change that holds just IsEnabled leaves screenReaderEnabled alone.
        gboolean value = FALSE;
        if (g_variant_lookup(properties, kScreenReaderEnabled, "b", &value))
            screenReaderEnabled = value;
        if (g_variant_lookup(properties, kIsEnabled, "b", &value))
            isEnabled = value;
    }

    ~Watch()
    {
        // Ends calls still under way. Their callbacks run all the same and free their own
        // references.
        g_cancellable_cancel(cancellable);
        if (connection)
        {
            // Both ids are made in watchOn together with the connection, so without a connection
            // there is nothing to undo.
            g_bus_unwatch_name(nameWatch);
            g_dbus_connection_signal_unsubscribe(connection, changes);
            g_object_unref(connection);
        }
        g_object_unref(cancellable);
    }

    // A new heap-held weak_ptr for one callback, to be freed once by forget: by the callback
    // itself where it runs once, by GLib where it belongs to a subscription.
    std::weak_ptr<Watch>* reference() { return new std::weak_ptr<Watch>(shared_from_this()); }

    // The shared_ptr returned keeps the Watch alive until the callback is done with it.
    static std::shared_ptr<Watch> alive(gpointer data) { return static_cast<std::weak_ptr<Watch>*>(data)->lock(); }
    static void forget(gpointer data) { delete static_cast<std::weak_ptr<Watch>*>(data); }

    void start()
    {
        // Without an address nothing is started and both flags stay false.
        const std::string address = sessionBusAddress();
        if (!address.empty())
            connectToSessionBus(address, cancellable, onConnected, reference());
    }

    static void onConnected(GObject*, GAsyncResult* result, gpointer data)
    {
        // Called even if the Watch is gone, since it hands over a connection that then has to be
        // released here.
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
        // Takes over the reference; the destructor gives it back.
        connection = made;
        // Subscribed before the first read, which onAppeared starts, so that no change falls
        // between the two.
        changes = g_dbus_connection_signal_subscribe(connection, nullptr, kProperties, "PropertiesChanged",
                                                     kA11yPath, kStatus, G_DBUS_SIGNAL_FLAGS_NONE, onChanged,
                                                     reference(), forget);
        // Reports the present state first, then each change, so a launcher that starts later or
        // anew is asked again.
        nameWatch = g_bus_watch_name_on_connection(connection, kA11yBus, G_BUS_NAME_WATCHER_FLAGS_NONE, onAppeared,
                                                   onVanished, reference(), forget);
    }

    static void onAppeared(GDBusConnection* connection, const gchar*, const gchar*, gpointer data)
    {
        const auto watch = alive(data);
        if (!watch)
            return;
        // Asking does not start the launcher. The reply goes to onRead once, with a reference of
        // its own.
        g_dbus_connection_call(connection, kA11yBus, kA11yPath, kProperties, "GetAll",
                               g_variant_new("(s)", kStatus), G_VARIANT_TYPE("(a{sv})"),
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, watch->cancellable, onRead, watch->reference());
    }

    static void onVanished(GDBusConnection*, const gchar*, gpointer data)
    {
        // The values were those of the launcher that has gone; they count as off until it appears
        // again.
        if (const auto watch = alive(data))
            watch->screenReaderEnabled = watch->isEnabled = false;
    }

    static void onRead(GObject* source, GAsyncResult* result, gpointer data)
    {
        // Null after an error or a cancelled call; the flags then stay as they were.
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        const auto watch = alive(data);
        forget(data);
        if (!reply)
            return;
        GVariant* properties = g_variant_get_child_value(reply, 0);
        if (watch)
            watch->take(properties);
        g_variant_unref(properties);
        g_variant_unref(reply);
    }

    static void onChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer data)
    {
        // The type is checked first, since the child at index 1, the changed properties, is read
        // on the strength of it.
        const auto watch = alive(data);
        if (!watch || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)")))
            return;
        GVariant* changed = g_variant_get_child_value(parameters, 1);
        watch->take(changed);
        g_variant_unref(changed);
    }
};

ScreenReaderState::ScreenReaderState() : m_watch(std::make_shared<Watch>())
{
    // Not done in Watch's constructor: shared_from_this works only once a shared_ptr owns the
    // object.
    m_watch->start();
}

ScreenReaderState::~ScreenReaderState() = default;

bool ScreenReaderState::running() const
{
    // Reads the flags as last reported; until the first reply both are false.
    return m_watch->screenReaderEnabled || m_watch->isEnabled;
}
