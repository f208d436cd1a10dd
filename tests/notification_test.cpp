#include "window_fixture.h"

#include "alarm_notice.h"
#include "child_process.h"
#include "session_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gio.h>

#include <wx/notebook.h>
#include <wx/tokenzr.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace
{
const std::string kZveiAlarm = "300:1200:01:23456:ZVEI:414c41524d\n";
const wxString kZveiLine = "Zeit: 1200, Kanal: 01, Schleife: 23456, Typ: ZVEI";
// What a notification says of it: the alarm's words, then its first line.
const wxString kZveiBody = "ALARM\n" + kZveiLine;
const std::string kFmsAlarm = "310:1201:02:6789:3:1:0:4:\n";
const wxString kFmsLine = "Zeit: 1201, Kanal: 02, Kennung: 6789, Status: 3, Baustufe: 1, Richtung: 0, TKI: 4";
// Its field list is short of the text: "Kein Text".
const wxString kFmsBody = "Kein Text\n" + kFmsLine;
const std::string kPocsagAlarm = "320:1202:03:1234567:a:54455854\n";
const std::string kFailure = "101:kaputt\n";

const int kCommunicatePage = pageIndexOf(View::Log);
const int kZveiPage = pageIndexOf(View::Zvei);
const int kFmsPage = pageIndexOf(View::Fms);

wxString countLine(size_t count)
{
    return wxString::Format("\n%zu neue Meldungen seit dem letzten Blick", count);
}

// One call that the stand-in notification service received.
struct Call
{
    wxString method;
    unsigned id = 0;           // Notify: the id the service gave; CloseNotification: the id closed
    unsigned replacesId = 0;   // Notify only
    wxString summary;
    wxString body;
    wxString urgency;
    double seconds = 0;        // when it came, on the system's monotonic clock
    wxString actions;          // keys and names, joined by commas
};

// Now on the clock that the service stamps its calls with.
double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The service stamps a call when it reads it, which on a busy machine may be
// late by any amount, the first call most (its connection is set up with
// it); so a gap between two stamps says nothing of the gap between sending
// them. What holds at any load: each update after the first went out at least
// a second after the one before, and the first after `began`, so the service
// read the i-th after the first no sooner than i seconds after `began`. The
// stamps are rounded to microseconds.
void expectAtMostOneUpdateASecond(const std::vector<Call>& calls, double began)
{
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_GE(calls[i].seconds - began, static_cast<double>(i) - 1e-5) << "notification " << i;
}

wxString unescaped(const wxString& field)
{
    wxString out;
    for (size_t i = 0; i < field.length(); ++i)
    {
        if (field[i] != '\\' || i + 1 == field.length())
        {
            out += field[i];
            continue;
        }
        const wxUniChar next = field[++i];
        out += next == 'n' ? wxUniChar('\n') : next == 't' ? wxUniChar('\t') : next;
    }
    return out;
}

// Reads a line from `fd` within `timeout`; false if none came.
bool readLineWithin(int fd, std::string& line, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    line.clear();
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char c = 0;
        if (::read(fd, &c, 1) != 1)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
}

// A session bus of the test's own, without services of its own, and on it, if
// asked for, the stand-in for the desktop's notification service, which
// records every call. The bus serves the whole process and ends with it.
class NotificationBus
{
public:
    // A bus of its own, beside the one of the process, where the tests'
    // quiet notification service would take the stand-in's name. It starts
    // the services that files in serviceDirectory() name.
    bool start()
    {
        char made[] = "/tmp/pelvaro-services-XXXXXX";
        if (!::mkdtemp(made))
            return false;
        m_services = made;
        return startOwnSessionBus(m_services);
    }

    const std::string& serviceDirectory() const { return m_services; }

    // Has the bus read its service files again, and waits until it has.
    bool reloadServices()
    {
        const char* const address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr);
        if (!connection)
            return false;
        GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "ReloadConfig", nullptr, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply)
            g_variant_unref(reply);
        g_object_unref(connection);
        return reply != nullptr;
    }

    // Starts the stand-in with `options` (see notification_service.py).
    bool startService(const std::vector<std::string>& options)
    {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return false;
        ChildStreams streams;
        streams.input = in[0];
        streams.output = out[1];
        std::vector<std::string> argv{"/usr/bin/python3", NOTIFICATION_SERVICE_PY};
        argv.insert(argv.end(), options.begin(), options.end());
        m_service = startChild(argv, streams);
        ::close(in[0]);
        ::close(out[1]);
        m_serviceInput = in[1];
        m_serviceOutput = out[0];
        std::string ready;
        if (m_service <= 0 || !readLineWithin(m_serviceOutput, ready, std::chrono::seconds(20)) || ready != "ready")
            return false;
        ::fcntl(m_serviceOutput, F_SETFL, O_NONBLOCK);
        return true;
    }

    void stopService()
    {
        if (m_service <= 0)
            return;
        // Its input closes: it ends by itself.
        ::close(m_serviceInput);
        ::waitpid(m_service, nullptr, 0);
        ::close(m_serviceOutput);
        m_service = -1;
        m_pending.clear();
        m_calls.clear();
    }

    // Gives the stand-in `command` and waits until it has done it.
    bool command(const std::string& command, const wxString& done)
    {
        const std::string line = command + "\n";
        if (::write(m_serviceInput, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return false;
        return waitUntil([&] {
            for (const Call& call : calls())
                if (call.method == done)
                    return true;
            return false;
        });
    }

    // Every call so far.
    const std::vector<Call>& calls()
    {
        char buffer[4096];
        ssize_t count = 0;
        while (m_service > 0 && (count = ::read(m_serviceOutput, buffer, sizeof buffer)) > 0)
            m_pending.append(buffer, static_cast<size_t>(count));
        for (size_t end = m_pending.find('\n'); end != std::string::npos; end = m_pending.find('\n'))
        {
            const wxArrayString fields = wxStringTokenize(wxString::FromUTF8(m_pending.substr(0, end)), "\t",
                                                          wxTOKEN_RET_EMPTY_ALL);
            m_pending.erase(0, end + 1);
            Call call;
            call.method = fields[0];
            call.id = static_cast<unsigned>(std::stoul(fields[1].ToStdString()));
            if (call.method == "Notify" && fields.size() >= 8)
            {
                call.replacesId = static_cast<unsigned>(std::stoul(fields[2].ToStdString()));
                call.summary = unescaped(fields[4]);
                call.body = unescaped(fields[5]);
                call.urgency = fields[6];
                call.seconds = std::stod(fields[7].ToStdString());
                call.actions = fields.size() > 8 ? fields[8] : wxString();
            }
            m_calls.push_back(call);
        }
        return m_calls;
    }

    std::vector<Call> callsOf(const wxString& method)
    {
        std::vector<Call> result;
        for (const Call& call : calls())
            if (call.method == method)
                result.push_back(call);
        return result;
    }

    std::vector<Call> notifies() { return callsOf("Notify"); }

private:
    std::string m_services;
    pid_t m_service = -1;
    int m_serviceInput = -1;
    int m_serviceOutput = -1;
    std::string m_pending;
    std::vector<Call> m_calls;
};

NotificationBus g_bus;
}  // namespace

class NotificationTest : public BesideAnotherProgramTest
{
protected:
    static void SetUpTestSuite()
    {
        static const bool started = g_bus.start();
        ASSERT_TRUE(started) << "no session bus of the test's own";
    }

    void beforeOpening() override
    {
        ASSERT_TRUE(g_bus.startService(serviceOptions())) << "the stand-in notification service did not start";
    }

    void TearDown() override
    {
        BesideAnotherProgramTest::TearDown();
        g_bus.stopService();
    }

    virtual std::vector<std::string> serviceOptions() const { return {}; }

    // Waits until the service has had `count` notifications, and returns them.
    std::vector<Call> waitForNotifies(size_t count)
    {
        EXPECT_TRUE(waitUntil([&] { return g_bus.notifies().size() >= count; }))
            << "notifications: " << g_bus.notifies().size() << ", wanted " << count;
        return g_bus.notifies();
    }

    // Waits until the service has been asked to close the notification `id`.
    bool waitForClose(unsigned id)
    {
        return waitUntil([&] {
            for (const Call& call : g_bus.callsOf("CloseNotification"))
                if (call.id == id)
                    return true;
            return false;
        });
    }
};

TEST_F(NotificationTest, AnAlarmInTheBackgroundIsAnnouncedByItsPageWordsAndFirstLine)
{
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    const std::vector<Call> calls = waitForNotifies(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].summary, "ZVEI");
    EXPECT_EQ(calls[0].body, kZveiBody);
    EXPECT_EQ(calls[0].replacesId, 0u);
    EXPECT_EQ(calls[0].urgency, "1") << "the ordinary urgency, neither low nor critical";
    EXPECT_TRUE(calls[0].actions.StartsWith("default,")) << "what a click on it invokes: " << calls[0].actions;
    EXPECT_TRUE(otherProgram->IsActive()) << "the window is never pushed in front";
}

TEST_F(NotificationTest, TheNextReplacesItAndCountsWhatCameSinceTheOperatorLooked)
{
    activate(otherProgram);
    const double began = monotonicSeconds();
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    waitForNotifies(1);
    sendAndWaitUntilShown(kFmsAlarm, window->m_fmsText);
    const std::vector<Call> calls = waitForNotifies(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].replacesId, calls[0].id);
    EXPECT_EQ(calls[1].summary, "FMS");
    EXPECT_EQ(calls[1].body, kFmsBody + countLine(2));
    expectAtMostOneUpdateASecond(calls, began);
    EXPECT_TRUE(g_bus.callsOf("CloseNotification").empty());
}

TEST_F(NotificationTest, ABurstUpdatesItAtMostOnceASecond)
{
    activate(otherProgram);
    std::string burst;
    constexpr size_t kAlarms = 600;
    for (size_t i = 0; i < kAlarms; ++i)
        burst += kPocsagAlarm;
    const double began = monotonicSeconds();
    server.send(burst, 700);
    ASSERT_TRUE(waitUntil([this] {
        const std::vector<Call> calls = g_bus.notifies();
        return !calls.empty() && calls.back().body.EndsWith(countLine(kAlarms));
    })) << "the newest notification counts every alarm";
    const std::vector<Call> calls = g_bus.notifies();
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].replacesId, calls[0].id) << "notification " << i;
    expectAtMostOneUpdateASecond(calls, began);
    EXPECT_EQ(calls.back().summary, "POCSAG");
    EXPECT_TRUE(calls.back().body.StartsWith("TEXT\nZeit: 1202, Kanal: 03, RIC: 1234567, Subadresse: a\n"));
}

TEST_F(NotificationTest, AnAlarmOnTheShownPageOfTheActiveWindowSendsNothing)
{
    activate(window);
    window->m_notebook->SetSelection(kZveiPage);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    // An alarm on another page is announced, and it is the first to count.
    sendAndWaitUntilShown(kFmsAlarm, window->m_fmsText);
    const std::vector<Call> calls = waitForNotifies(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].summary, "FMS");
    EXPECT_EQ(calls[0].body, kFmsBody);
    EXPECT_TRUE(window->IsActive());
}

// The ways the operator looks. Each withdraws the notification, and the
// count starts again with the next alarm, in a new notification.
struct Look : NamedCase
{
    std::function<void(NotificationTest& test, FrontendProbe& window, wxFrame& otherProgram, unsigned shown)> look;
    int pageAfter;  // the notebook page shown after the look
};

class LookTest : public NotificationTest, public ::testing::WithParamInterface<Look>
{
public:
    using NotificationTest::activate;
};

TEST_P(LookTest, WithdrawsTheNotificationAndStartsTheCountAgain)
{
    activate(window);
    window->m_notebook->SetSelection(kCommunicatePage);
    activate(otherProgram);
    sendAndWaitUntilShown(kFmsAlarm, window->m_fmsText);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    const unsigned shown = waitForNotifies(1)[0].id;
    ASSERT_TRUE(waitUntil([] { return g_bus.notifies().back().body.EndsWith(countLine(2)); }));
    GetParam().look(*this, *window, *otherProgram, shown);
    EXPECT_TRUE(waitForClose(shown)) << "the stale notification stayed";
    EXPECT_EQ(window->m_notebook->GetSelection(), GetParam().pageAfter);
    const size_t before = g_bus.notifies().size();
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    const std::vector<Call> calls = waitForNotifies(before + 1);
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back().body, kZveiBody) << "one alarm since the operator looked";
    EXPECT_EQ(calls.back().replacesId, 0u) << "a new notification";
}

const Look kLooks[] = {
    {{"ActivatingTheWindow"},
     [](NotificationTest&, FrontendProbe& window, wxFrame&, unsigned) {
         window.Raise();
         ASSERT_TRUE(waitUntil([&] { return window.IsActive(); }));
     },
     kCommunicatePage},
    {{"ShowingAPage"},
     [](NotificationTest&, FrontendProbe& window, wxFrame&, unsigned) { window.m_notebook->SetSelection(kFmsPage); },
     kFmsPage},
    // The desktop invokes the default action on a click: the window comes
    // forward on the page of the newest alarm.
    {{"ClickingTheNotification"},
     [](NotificationTest&, FrontendProbe& window, wxFrame&, unsigned shown) {
         ASSERT_TRUE(g_bus.command(wxString::Format("invoke %u", shown).ToStdString(), "ActionInvoked"));
         ASSERT_TRUE(waitUntil([&] { return window.IsActive(); })) << "the window did not come forward";
     },
     kZveiPage},
};
INSTANTIATE_TEST_SUITE_P(Looks, LookTest, ::testing::ValuesIn(kLooks), caseName<Look>);

TEST_F(NotificationTest, AFailureReportIsAnnouncedAsTheLogs)
{
    activate(otherProgram);
    sendAndWaitUntilShown(kFailure, window->m_logText);
    const std::vector<Call> calls = waitForNotifies(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].summary, "Log");
    EXPECT_EQ(calls[0].body, "FAIL: 101, kaputt,");
}

TEST_F(NotificationTest, ALongFirstLineIsCutToWhatANotificationShows)
{
    activate(otherProgram);
    const std::string channel(500, 'k');
    sendAndWaitUntilShown("300:1200:" + channel + ":1:ZVEI:41\n", window->m_zveiText);
    const std::vector<Call> calls = waitForNotifies(1);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(calls[0].body.StartsWith("A\n"));
    const wxString line = calls[0].body.Mid(2);
    EXPECT_EQ(line.length(), AlarmNotice::kMaxTextLength);
    EXPECT_TRUE(line.StartsWith("Zeit: 1200, Kanal: kkk"));
    EXPECT_TRUE(line.EndsWith(wxString::FromUTF8("k\xE2\x80\xA6")));
}

TEST_F(NotificationTest, TheNotificationIsClosedWithTheWindow)
{
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    const unsigned id = waitForNotifies(1)[0].id;
    // The service having read the first Notify says nothing of whether its
    // answer, the id, has reached the window yet; the update replacing it
    // goes out only once it has.
    sendAndWaitUntilShown(kFmsAlarm, window->m_fmsText);
    const std::vector<Call> calls = waitForNotifies(2);
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[1].replacesId, id);
    closeWindow();
    ASSERT_TRUE(waitUntil([] { return g_bus.calls().back().method == "CloseNotification"; }))
        << "the last call is " << g_bus.calls().back().method;
    EXPECT_EQ(g_bus.calls().back().id, id);
}

// A service that reads the body as markup.
class MarkupNotificationTest : public NotificationTest
{
protected:
    std::vector<std::string> serviceOptions() const override { return {"--markup"}; }
};

TEST_F(MarkupNotificationTest, TheBodyShowsTheServersTextAsSent)
{
    activate(otherProgram);
    sendAndWaitUntilShown("300:1200:01:23456:ZVEI:" + hexOf("<b>Brand</b> & Rauch") + "\n", window->m_zveiText);
    const std::vector<Call> calls = waitForNotifies(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].body, "&lt;b&gt;Brand&lt;/b&gt; &amp; Rauch\n" + kZveiLine);
    EXPECT_EQ(calls[0].summary, "ZVEI");
}

// A service that refuses to close a notification, as one does for a
// notification already gone: no failure of the service.
class RefusedCloseNotificationTest : public NotificationTest
{
protected:
    std::vector<std::string> serviceOptions() const override { return {"--refuse-close"}; }
};

TEST_F(RefusedCloseNotificationTest, TheNextAlarmIsAnnouncedAllTheSame)
{
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    const unsigned shown = waitForNotifies(1)[0].id;
    activate(window);
    ASSERT_TRUE(waitForClose(shown));
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    EXPECT_EQ(waitForNotifies(2).size(), 2u);
    EXPECT_FALSE(window->m_logText->GetValue().Contains(buildNotificationsUnavailableNote()));
}

// A service that answers late or never: the window never waits for it.
struct SlowService : NamedCase
{
    std::vector<std::string> options;
    size_t notifiesSeen;  // by the stand-in: the one outstanding, or none where no service starts
    bool neverStarting = false;
};

class SlowServiceTest : public NotificationTest, public ::testing::WithParamInterface<SlowService>
{
protected:
    std::vector<std::string> serviceOptions() const override { return GetParam().options; }

    void beforeOpening() override
    {
        NotificationTest::beforeOpening();
        if (GetParam().neverStarting)
        {
            // The bus starts a program for the service, which never takes
            // its name: each call waits for the bus's activation time.
            std::ofstream(serviceFile()) << "[D-BUS Service]\nName=org.freedesktop.Notifications\n"
                                            "Exec=/usr/bin/python3 " NOTIFICATION_SERVICE_PY " --never-serve\n";
            ASSERT_TRUE(g_bus.reloadServices());
        }
    }

    void TearDown() override
    {
        NotificationTest::TearDown();
        if (GetParam().neverStarting)
        {
            std::filesystem::remove(serviceFile());
            EXPECT_TRUE(g_bus.reloadServices());
        }
    }

    std::string serviceFile() const { return g_bus.serviceDirectory() + "/org.freedesktop.Notifications.service"; }
};

TEST_P(SlowServiceTest, AlarmsAreShownAtOnceAndTheWindowCloses)
{
    activate(otherProgram);
    // An alarm every 100 ms: each is in its view within a second of being
    // sent, for nothing waits on the GUI thread, which runs the test too.
    for (int i = 0; i < 30; ++i)
    {
        const int before = window->m_zveiText->GetNumberOfLines();
        server.send(kZveiAlarm);
        ASSERT_TRUE(waitUntil([&] { return window->m_zveiText->GetNumberOfLines() > before; },
                              std::chrono::milliseconds(1000)))
            << "alarm " << i << " was not shown within a second";
        runEventsFor(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(g_bus.notifies().size(), GetParam().notifiesSeen) << "at most one call outstanding";
    EXPECT_TRUE(otherProgram->IsActive());
    // Closing does not wait for the answer either.
    wxWeakRef<wxWindow> alive(window);
    window->Close(true);
    EXPECT_TRUE(waitUntil([&] { return !alive; }, std::chrono::milliseconds(1000)))
        << "the window was not gone within a second";
    window = nullptr;
}

const SlowService kSlowServices[] = {
    {{"AnsweringAfter30s"}, {"--answer-after", "30"}, 1},
    {{"NeverAnswering"}, {"--never-answer"}, 1},
    {{"NeverStarting"}, {"--no-name"}, 0, true},
};
INSTANTIATE_TEST_SUITE_P(Services, SlowServiceTest, ::testing::ValuesIn(kSlowServices), caseName<SlowService>);

// With a screen reader running, as the accessibility bus says: the desktop
// that started it sets ScreenReaderEnabled, Orca started by hand IsEnabled.
struct ScreenReaderStart : NamedCase
{
    std::string property;
};

class ScreenReaderNotificationTest : public NotificationTest, public ::testing::WithParamInterface<ScreenReaderStart>
{
protected:
    std::vector<std::string> serviceOptions() const override { return {"--screen-reader"}; }

    void SetUp() override
    {
        NotificationTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(window->screenReaderRunning());
        ASSERT_TRUE(g_bus.command("set " + GetParam().property + " 1", "PropertySet"));
        ASSERT_TRUE(waitUntil([this] { return window->screenReaderRunning(); }))
            << "the window did not learn that a screen reader runs";
    }
};

TEST_P(ScreenReaderNotificationTest, EachAlarmGetsANotificationOfItsOwn)
{
    activate(otherProgram);
    const double began = monotonicSeconds();
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    const unsigned first = waitForNotifies(1)[0].id;
    sendAndWaitUntilShown(kFmsAlarm, window->m_fmsText);
    const std::vector<Call> calls = waitForNotifies(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(waitForClose(first)) << "the first was not withdrawn";
    EXPECT_EQ(calls[1].replacesId, 0u) << "a screen reader speaks no replaced notification";
    EXPECT_NE(calls[1].id, first);
    EXPECT_EQ(calls[1].body, kFmsBody + countLine(2));
    expectAtMostOneUpdateASecond(calls, began);
}

TEST_P(ScreenReaderNotificationTest, AnAlarmOnTheShownPageIsAnnouncedUnlessTheFocusIsInItsView)
{
    activate(window);
    window->m_notebook->SetSelection(kZveiPage);
    window->m_zveiText->SetFocus();
    ASSERT_TRUE(waitUntil([this] { return wxWindow::FindFocus() == window->m_zveiText; }));
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    window->m_notebook->SetFocus();
    ASSERT_TRUE(waitUntil([this] { return wxWindow::FindFocus() == window->m_notebook; }));
    sendAndWaitUntilShown(kFmsAlarm + kZveiAlarm, window->m_zveiText);
    const std::vector<Call> calls = waitForNotifies(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].summary, "ZVEI");
    EXPECT_EQ(calls[0].body, kZveiBody + countLine(2)) << "the alarm in the focused view is not counted";
    EXPECT_TRUE(window->IsActive());
}

const ScreenReaderStart kScreenReaderStarts[] = {
    {{"ByTheDesktop"}, "ScreenReaderEnabled"},
    {{"ByHand"}, "IsEnabled"},
};
INSTANTIATE_TEST_SUITE_P(Starts, ScreenReaderNotificationTest, ::testing::ValuesIn(kScreenReaderStarts),
                         caseName<ScreenReaderStart>);

// A desktop without a notification service: Pelvaro goes on as before, and
// says once that it shows no notifications.
class WithoutNotificationServiceTest : public NotificationTest
{
protected:
    std::vector<std::string> serviceOptions() const override { return {"--no-name"}; }
};

TEST_F(WithoutNotificationServiceTest, AlarmsAreShownAndTheLogSaysSoOnce)
{
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    ASSERT_TRUE(waitUntil([this] { return window->m_logText->GetValue().Contains(buildNotificationsUnavailableNote()); }));
    sendAndWaitUntilShown(kFmsAlarm, window->m_fmsText);
    sendAndWaitUntilShown(kFailure, window->m_logText);
    EXPECT_TRUE(window->m_fmsText->GetValue().StartsWith(kFmsLine + "\n"));
    EXPECT_EQ(window->m_logText->GetValue().Freq('\n'), 4u) << window->m_logText->GetValue();
    EXPECT_EQ(dialogs.messageCount(), 0u);
    EXPECT_TRUE(otherProgram->IsActive());
    EXPECT_TRUE(window->isConnected());
}

// No session bus at all, on an X desktop, where the bus library would start
// one (running dbus-launch) for a program that asks for the session bus.
class WithoutSessionBusTest : public BesideAnotherProgramTest
{
protected:
    void beforeOpening() override
    {
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::unsetenv("XDG_RUNTIME_DIR");
        // A launcher first on the path, which tells whether it was run.
        char made[] = "/tmp/pelvaro-launcher-XXXXXX";
        ASSERT_NE(::mkdtemp(made), nullptr);
        m_directory = made;
        const std::string launcher = m_directory + "/dbus-launch";
        std::ofstream(launcher) << "#!/bin/sh\ntouch " << launchedMark() << "\nexit 1\n";
        ASSERT_EQ(::chmod(launcher.c_str(), 0700), 0);
        m_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        ::setenv("PATH", (m_directory + ":" + m_path).c_str(), 1);
    }

    void TearDown() override
    {
        BesideAnotherProgramTest::TearDown();
        ::setenv("PATH", m_path.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    std::string launchedMark() const { return m_directory + "/launched"; }

    std::string m_directory;
    std::string m_path;
};

TEST_F(WithoutSessionBusTest, AlarmsAreShownTheLogSaysSoOnceAndNothingIsStarted)
{
    activate(otherProgram);
    server.send(kZveiAlarm + kFailure + kZveiAlarm);
    ASSERT_TRUE(waitUntil([this] { return window->m_zveiText->GetNumberOfLines() > 4; }));
    ASSERT_TRUE(waitUntil([this] { return window->m_logText->GetValue().Contains(buildNotificationsUnavailableNote()); }));
    sendAndWaitUntilShown(kFmsAlarm, window->m_fmsText);
    runEventsFor(std::chrono::milliseconds(1500));
    const wxString log = window->m_logText->GetValue();
    EXPECT_TRUE(log.Contains("FAIL:\n101, kaputt, \n"));
    EXPECT_EQ(log.Freq('\n'), 4u) << "one note, once: " << log;
    EXPECT_FALSE(std::filesystem::exists(launchedMark())) << "a session bus was launched";
    EXPECT_EQ(dialogs.messageCount(), 0u);
}
