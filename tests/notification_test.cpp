#include "window_fixture.h"

#include "alarm_notice.h"
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/notebook.h>
#include <wx/tokenzr.h>

#include <cstdlib>
#include <vector>

namespace
{
const std::string kZveiAlarm = "300:1200:01:23456:ZVEI:414c41524d\n";
const wxString kZveiLine = "Zeit: 1200, Kanal: 01, Schleife: 23456, Typ: ZVEI";
const std::string kFmsAlarm = "310:1201:02:6789:3:1:0:4:\n";
const wxString kFmsLine = "Zeit: 1201, Kanal: 02, Kennung: 6789, Status: 3, Baustufe: 1, Richtung: 0, TKI: 4";
const std::string kPocsagAlarm = "320:1202:03:1234567:a:54455854\n";
const std::string kFailure = "101:kaputt\n";

// The notebook's pages.
constexpr int kCommunicatePage = 0;
constexpr int kZveiPage = 1;
constexpr int kFmsPage = 2;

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
// records every call. The bus serves the whole process and ends with it: the
// toolkit's notification library keeps its connection for the life of the
// process, and the toolkit's D-Bus library ends a process whose session bus
// goes away.
class NotificationBus
{
public:
    bool start()
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return false;
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ChildStreams streams;
        streams.output = out[1];
        streams.errors = quiet;  // it says that it may not raise its file limit
        m_daemon = startChild({"dbus-daemon", "--config-file=" NOTIFICATION_BUS_CONF, "--nofork", "--print-address=1"},
                              streams);
        ::close(out[1]);
        ::close(quiet);
        std::string address;
        const bool started = m_daemon > 0 && readLineWithin(out[0], address, std::chrono::seconds(20));
        ::close(out[0]);
        if (!started || address.empty())
            return false;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        return true;
    }

    // Starts the stand-in; with `ownName` false it only connects, so that the
    // bus has no notification service.
    bool startService(bool ownName)
    {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return false;
        ChildStreams streams;
        streams.input = in[0];
        streams.output = out[1];
        std::vector<std::string> argv{"/usr/bin/python3", NOTIFICATION_SERVICE_PY};
        if (!ownName)
            argv.push_back("--no-name");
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
            }
            m_calls.push_back(call);
        }
        return m_calls;
    }

    std::vector<Call> notifies()
    {
        std::vector<Call> result;
        for (const Call& call : calls())
            if (call.method == "Notify")
                result.push_back(call);
        return result;
    }

private:
    pid_t m_daemon = -1;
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
        ASSERT_TRUE(g_bus.startService(withService())) << "the stand-in notification service did not start";
    }

    void TearDown() override
    {
        BesideAnotherProgramTest::TearDown();
        g_bus.stopService();
    }

    virtual bool withService() const { return true; }

    // Waits until the service has had `count` notifications, and returns them.
    std::vector<Call> waitForNotifies(size_t count)
    {
        EXPECT_TRUE(waitUntil([&] { return g_bus.notifies().size() >= count; }))
            << "notifications: " << g_bus.notifies().size() << ", wanted " << count;
        return g_bus.notifies();
    }

    // Sends a ZVEI alarm once a first one was announced, and expects the
    // second notification to count it alone: `why` the count started again.
    // Both notifications go to `calls`.
    void expectTheNextAlarmCountedAlone(const char* why, std::vector<Call>& calls)
    {
        sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
        calls = waitForNotifies(2);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].body, kZveiLine) << why;
    }
};

TEST_F(NotificationTest, AnAlarmInTheBackgroundIsAnnouncedByItsPageAndFirstLine)
{
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    const std::vector<Call> calls = waitForNotifies(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].summary, "ZVEI");
    EXPECT_EQ(calls[0].body, kZveiLine);
    EXPECT_EQ(calls[0].replacesId, 0u);
    EXPECT_EQ(calls[0].urgency, "1") << "the ordinary urgency, neither low nor critical";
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
    EXPECT_EQ(calls[1].body, kFmsLine + countLine(2));
    expectAtMostOneUpdateASecond(calls, began);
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
    EXPECT_TRUE(calls.back().body.StartsWith("Zeit: 1202, Kanal: 03, RIC: 1234567, Subadresse: a\n"));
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
    EXPECT_EQ(calls[0].body, kFmsLine);
    EXPECT_TRUE(window->IsActive());
}

TEST_F(NotificationTest, ActivatingTheWindowStartsTheCountAgain)
{
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    waitForNotifies(1);
    activate(window);
    activate(otherProgram);
    std::vector<Call> calls;
    ASSERT_NO_FATAL_FAILURE(expectTheNextAlarmCountedAlone("one alarm since the operator looked", calls));
    EXPECT_EQ(calls[1].replacesId, calls[0].id);
}

TEST_F(NotificationTest, ShowingAPageStartsTheCountAgain)
{
    activate(window);
    window->m_notebook->SetSelection(kCommunicatePage);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    waitForNotifies(1);
    window->m_notebook->SetSelection(kFmsPage);
    std::vector<Call> calls;
    expectTheNextAlarmCountedAlone("one alarm since the operator looked", calls);
}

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
    EXPECT_EQ(calls[0].body.length(), AlarmNotice::kMaxTextLength);
    EXPECT_TRUE(calls[0].body.StartsWith("Zeit: 1200, Kanal: kkk"));
    EXPECT_TRUE(calls[0].body.EndsWith(wxString::FromUTF8("k\xE2\x80\xA6")));
}

TEST_F(NotificationTest, AClickBringsTheWindowForwardOnTheAlarmsPage)
{
    activate(otherProgram);
    sendAndWaitUntilShown(kFmsAlarm, window->m_fmsText);
    waitForNotifies(1);
    // As the toolkit passes a click on, where it does (not on GTK).
    wxCommandEvent click(wxEVT_NOTIFICATION_MESSAGE_CLICK);
    window->notification().ProcessEvent(click);
    EXPECT_EQ(window->m_notebook->GetSelection(), kFmsPage);
    EXPECT_TRUE(waitUntil([this] { return window->IsActive(); }));
    activate(otherProgram);
    std::vector<Call> calls;
    expectTheNextAlarmCountedAlone("the click counts as looking", calls);
}

TEST_F(NotificationTest, TheNotificationIsClosedWithTheWindow)
{
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    const unsigned id = waitForNotifies(1)[0].id;
    closeWindow();
    ASSERT_TRUE(waitUntil([] { return g_bus.calls().back().method == "CloseNotification"; }))
        << "the last call is " << g_bus.calls().back().method;
    EXPECT_EQ(g_bus.calls().back().id, id);
}

// A desktop without a notification service: Pelvaro goes on as before.
class WithoutNotificationServiceTest : public NotificationTest
{
protected:
    bool withService() const override { return false; }
};

TEST_F(WithoutNotificationServiceTest, AlarmsAreShownAndNoBoxComes)
{
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    sendAndWaitUntilShown(kFmsAlarm, window->m_fmsText);
    sendAndWaitUntilShown(kFailure, window->m_logText);
    EXPECT_TRUE(window->m_fmsText->GetValue().StartsWith(kFmsLine + "\n"));
    EXPECT_EQ(dialogs.messageCount(), 0u);
    EXPECT_TRUE(otherProgram->IsActive());
    EXPECT_TRUE(window->isConnected());
}

// No session bus at all.
class WithoutSessionBusTest : public BesideAnotherProgramTest
{
protected:
    // The toolkit's library keeps a bus it once reached for the life of the
    // process; run alone, as CTest runs it, this finds none.
    void beforeOpening() override
    {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pelvaro-test-bus", 1);
    }
};

TEST_F(WithoutSessionBusTest, AlarmsAreShownAndNoBoxComes)
{
    activate(otherProgram);
    server.send(kZveiAlarm + kFailure + kZveiAlarm);
    ASSERT_TRUE(waitUntil([this] { return window->m_zveiText->GetNumberOfLines() > 4; }));
    EXPECT_TRUE(window->m_logText->GetValue().Contains("FAIL:\n101, kaputt, \n"));
    EXPECT_EQ(dialogs.messageCount(), 0u);
}
