// The freedesktop notification service, spoken to directly over the session
// bus with GIO. The toolkit's own notifications wait on the GUI thread for
// each answer, for 25 s when the service hangs, and start a bus of their own
// (a fork each time) where none runs.

#include "alarm_notifier.h"

#include "session_bus_gtk.h"

#include <wx/app.h>

#include <chrono>
#include <optional>

namespace
{
const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
const char* const kInterface = "org.freedesktop.Notifications";
// The action that desktops invoke on a click on the notification's body.
const char* const kClickAction = "default";
// How long the service has to answer a call; the window does not wait for it.
constexpr int kCallTimeoutMs = 25000;
using Clock = std::chrono::steady_clock;
}  // namespace

// Everything the bus's answers reach: each answer holds a weak reference, so
// that one coming after the window has gone touches nothing. At most one call
// is outstanding; what is asked meanwhile waits here, the newest notice
// replacing any not yet sent.
struct DesktopNotifications::Link : std::enable_shared_from_this<Link>
{
    Events events;
    GCancellable* cancellable = g_cancellable_new();
    GDBusConnection* connection = nullptr;
    guint signals = 0;
    gulong closedHandler = 0;
    bool busy = false;       // a connect or a call is outstanding
    bool notifying = false;  // the call outstanding is a Notify
    bool markup = false;  // the service reads the body as markup
    NoticeRetry retry;
    guint32 shownId = 0;                  // the notification on screen, 0 for none
    guint32 toClose = 0;                  // withdrawn, not yet closed
    bool closeWhenAnswered = false;       // withdrawn while its Notify was outstanding
    std::optional<AlarmNotice::Notice> pending;

    // What an outstanding call carries to its answer.
    struct Pending
    {
        std::weak_ptr<Link> link;
        void (*answered)(Link& link, GVariant* reply);
        bool mayBeRefused;  // an error answer is no failure of the service
    };

    explicit Link(Events e) : events(std::move(e)) {}
    ~Link();

    void pump();
    void connect();
    void fail();
    void send(const AlarmNotice::Notice& notice);
    void close(guint32 id);
    void call(const char* method, GVariant* parameters, const GVariantType* replyType,
              void (*answered)(Link& link, GVariant* reply), bool mayBeRefused = false);
    void connected(GDBusConnection* made);
    void dropConnection();

    static void onConnected(GObject* source, GAsyncResult* result, gpointer data);
    static void onAnswer(GObject* source, GAsyncResult* result, gpointer data);
    static void onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                         GVariant* parameters, gpointer data);
    static void onClosed(GDBusConnection*, gboolean, GError*, gpointer data);
};

namespace
{
// The link behind `data`, a heap-held weak reference, while it lives.
template <typename Link>
std::shared_ptr<Link> alive(gpointer data)
{
    return static_cast<std::weak_ptr<Link>*>(data)->lock();
}
}  // namespace

DesktopNotifications::Link::~Link()
{
    g_cancellable_cancel(cancellable);
    if (connection)
    {
        // Withdrawn as the window goes, without waiting: the message goes out
        // from GIO's own thread, which the flush keeps the connection for.
        if (shownId != 0)
            g_dbus_connection_call(connection, kService, kPath, kInterface, "CloseNotification",
                                   g_variant_new("(u)", shownId), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                                   nullptr, nullptr, nullptr);
        g_dbus_connection_flush(connection, nullptr, nullptr, nullptr);
        dropConnection();
    }
    g_object_unref(cancellable);
}

void DesktopNotifications::Link::dropConnection()
{
    g_dbus_connection_signal_unsubscribe(connection, signals);
    g_signal_handler_disconnect(connection, closedHandler);
    g_object_unref(connection);
    connection = nullptr;
    markup = false;
}

void DesktopNotifications::Link::pump()
{
    if (busy)
        return;
    if (!connection)
    {
        if ((pending || toClose != 0) && retry.mayTry(Clock::now()))
            connect();
        return;
    }
    if (pending && pending->separate && shownId != 0)
    {
        toClose = shownId;
        shownId = 0;
    }
    if (toClose != 0)
    {
        close(std::exchange(toClose, 0));
        return;
    }
    if (pending)
    {
        const AlarmNotice::Notice notice = std::move(*pending);
        pending.reset();
        send(notice);
    }
}

void DesktopNotifications::Link::connect()
{
    const std::string address = sessionBusAddress();
    if (address.empty())
    {
        fail();
        return;
    }
    busy = true;
    connectToSessionBus(address, cancellable, onConnected, new std::weak_ptr<Link>(shared_from_this()));
}

void DesktopNotifications::Link::onConnected(GObject*, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    GDBusConnection* made = g_dbus_connection_new_for_address_finish(result, &error);
    const auto link = alive<Link>(data);
    delete static_cast<std::weak_ptr<Link>*>(data);
    if (error)
        g_error_free(error);
    if (!link)
    {
        if (made)
            g_object_unref(made);
        return;
    }
    link->busy = false;
    if (!made)
    {
        link->fail();
        return;
    }
    link->connected(made);
}

void DesktopNotifications::Link::connected(GDBusConnection* made)
{
    connection = made;
    auto* reference = new std::weak_ptr<Link>(shared_from_this());
    signals = g_dbus_connection_signal_subscribe(
        connection, nullptr, kInterface, nullptr, kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSignal, reference,
        [](gpointer data) { delete static_cast<std::weak_ptr<Link>*>(data); });
    closedHandler = g_signal_connect(connection, "closed", G_CALLBACK(onClosed), this);
    call("GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"), [](Link& link, GVariant* reply) {
        GVariantIter* capabilities = nullptr;
        g_variant_get(reply, "(as)", &capabilities);
        const gchar* capability = nullptr;
        while (g_variant_iter_next(capabilities, "&s", &capability))
            if (g_strcmp0(capability, "body-markup") == 0)
                link.markup = true;
        g_variant_iter_free(capabilities);
    });
}

void DesktopNotifications::Link::onClosed(GDBusConnection*, gboolean, GError*, gpointer data)
{
    // The bus went away; an outstanding call ends with an error, which is
    // where the next try is planned.
    auto& link = *static_cast<Link*>(data);
    link.shownId = 0;
}

void DesktopNotifications::Link::fail()
{
    busy = false;
    notifying = false;
    closeWhenAnswered = false;
    retry.failed(Clock::now());
    // The next try connects anew and asks again what the service offers,
    // which may be another one by then.
    if (connection)
        dropConnection();
    events.unavailable();
}

void DesktopNotifications::Link::call(const char* method, GVariant* parameters, const GVariantType* replyType,
                                      void (*answered)(Link& link, GVariant* reply), bool mayBeRefused)
{
    busy = true;
    g_dbus_connection_call(connection, kService, kPath, kInterface, method, parameters, replyType,
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancellable, onAnswer,
                           new Pending{shared_from_this(), answered, mayBeRefused});
}

void DesktopNotifications::Link::onAnswer(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* pending = static_cast<Pending*>(data);
    const auto link = pending->link.lock();
    const auto answered = pending->answered;
    const bool mayBeRefused = pending->mayBeRefused;
    delete pending;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    const bool refused = error && g_dbus_error_is_remote_error(error);
    if (error)
        g_error_free(error);
    if (!link)
    {
        if (reply)
            g_variant_unref(reply);
        return;
    }
    if (!reply && !(refused && mayBeRefused))
    {
        link->fail();
        return;
    }
    link->busy = false;
    if (reply)
    {
        link->retry.succeeded();
        answered(*link, reply);
        g_variant_unref(reply);
    }
    link->notifying = false;
    link->pump();
}

void DesktopNotifications::Link::send(const AlarmNotice::Notice& notice)
{
    const char* actions[] = {kClickAction, "Anzeigen", nullptr};
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // An alarm, but no error of the program's: the desktop's ordinary
    // urgency, which shows it at once and lets it go by itself.
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
    const wxString body = markup ? escapeMarkup(notice.text) : notice.text;
    const wxString appName = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Pelvaro");
    GVariant* parameters = g_variant_new("(susss^as@a{sv}i)", appName.utf8_str().data(), shownId, "dialog-warning",
                                         notice.title.utf8_str().data(), body.utf8_str().data(), actions,
                                         g_variant_builder_end(&hints), -1);
    notifying = true;
    call("Notify", parameters, G_VARIANT_TYPE("(u)"), [](Link& link, GVariant* reply) {
        guint32 id = 0;
        g_variant_get(reply, "(u)", &id);
        if (std::exchange(link.closeWhenAnswered, false))
            link.toClose = id;
        else
            link.shownId = id;
    });
}

void DesktopNotifications::Link::close(guint32 id)
{
    // A service may refuse to close one that is gone already.
    call("CloseNotification", g_variant_new("(u)", id), nullptr, [](Link&, GVariant*) {}, true);
}

void DesktopNotifications::Link::onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                          const gchar* signal, GVariant* parameters, gpointer data)
{
    const auto link = alive<Link>(data);
    if (!link || link->shownId == 0)
        return;
    if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)")))
    {
        guint32 id = 0;
        const gchar* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        if (id == link->shownId && g_strcmp0(action, kClickAction) == 0)
            link->events.clicked();
    }
    else if (g_strcmp0(signal, "NotificationClosed") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)")))
    {
        guint32 id = 0;
        guint32 reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        if (id == link->shownId)
            link->shownId = 0;
    }
}

DesktopNotifications::DesktopNotifications(wxTopLevelWindow&, Events events)
    : m_link(std::make_shared<Link>(std::move(events)))
{
}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::show(const AlarmNotice::Notice& notice)
{
    m_link->pending = notice;
    m_link->pump();
}

void DesktopNotifications::withdraw()
{
    m_link->pending.reset();
    if (m_link->shownId != 0)
        m_link->toClose = std::exchange(m_link->shownId, 0);
    else if (m_link->notifying)
        m_link->closeWhenAnswered = true;
    m_link->pump();
}
