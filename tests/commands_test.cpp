#include "repeated.h"
#include "window_fixture.h"

#include "command_backlog.h"
#include "socket_tuning.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace
{
struct ButtonCase
{
    wxButton* FrontendProbe::*button;
    const char* line;
};

const ButtonCase kPlainButtons[] = {
    {&FrontendProbe::m_inquiryBtn, "210\n"},
    {&FrontendProbe::m_channelInfoBtn, "203\n"},
    {&FrontendProbe::m_keepaliveBtn, "202\n"},
    {&FrontendProbe::m_logoffBtn, "299\n"},
};
}  // namespace

class CommandsTest : public WindowTest
{
protected:
    void expectReceived(const std::string& expected)
    {
        const std::string wire = onTheWire(expected);
        waitUntil([&] { return server.received() == wire; });
        EXPECT_EQ(server.received(), wire);
    }
};

TEST_F(CommandsTest, EachButtonSendsItsLineAndEchoesIt)
{
    openConnected();
    std::string sent;
    wxString log;
    for (const ButtonCase& c : kPlainButtons)
    {
        click(window->*c.button);
        click(window->*c.button);
        sent += std::string(c.line) + c.line;
        log << c.line << c.line;
        expectReceived(sent);
        expectView(window->m_logText, log);
    }
}

TEST_F(CommandsTest, NoClientEchoWhileUnchecked)
{
    openConnected();
    window->m_showClientCheck->SetValue(false);
    click(window->m_keepaliveBtn);
    window->m_userText->ChangeValue("u");
    click(window->m_loginBtn);
    expectReceived("202\n220:75:\n");
    runEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(window->m_logText->GetValue(), "");
}

TEST_F(CommandsTest, LoginSendsHexAndMasksThePasswordInTheEcho)
{
    openConnected();
    click(window->m_loginBtn);
    window->m_userText->ChangeValue(wxString::FromUTF8("a:\xc3\xa4"));
    window->m_passText->ChangeValue("geheim");
    click(window->m_loginBtn);
    expectReceived("220::\n220:613ae4:67656865696d\n");
    expectView(window->m_logText, "220::********\n220:613ae4:********\n");
}

TEST_F(CommandsTest, LoginWithACharacterOutsideIsoLatin1IsNotSent)
{
    openConnected();
    window->m_userText->ChangeValue(wxString::FromUTF8("m\xe2\x82\xac"));
    click(window->m_loginBtn);
    click(window->m_inquiryBtn);
    expectReceived("210\n");
    const wxString log = window->m_logText->GetValue();
    EXPECT_TRUE(log.StartsWith("Pelvaro: Login nicht gesendet: Der Benutzername")) << log;
    EXPECT_TRUE(log.EndsWith("\n210\n")) << log;
}

TEST_F(CommandsTest, CommandAfterTheServerClosedStillEchoes)
{
    openConnected();
    server.close();
    expectLossReportedOnce(kLostNote);
    for (const ButtonCase& c : kPlainButtons)
        click(window->*c.button);
    click(window->m_loginBtn);
    expectView(window->m_logText, kLostNote + "202\n210\n203\n202\n299\n220::********\n");
    runEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(dialogs.messageCount(), 1u) << "no command brings a second box";
}

// With small socket buffers and a server that stops reading, writes come up short.
class StalledServerTest : public CommandsTest
{
protected:
    // The login line for `user` and an empty password, as it goes on the wire.
    static std::string loginLine(const std::string& user) { return "220:" + hexOf(user) + ":" + kNativeLineEnd; }

    void SetUp() override
    {
        CommandsTest::SetUp();
        openConnected();
        const int small = 4096;
        window->socket().SetOption(SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        server.setReading(false);
    }

    // Lets the server read again and expects exactly `expected` in the end.
    void expectReceivedOnceReading(const std::string& expected)
    {
        server.setReading(true);
        waitUntil([&] { return server.received().size() >= expected.size() || dialogs.messageCount() > 0; });
        EXPECT_TRUE(server.received() == expected) << "received " << server.received().size() << " of "
                                                   << expected.size() << " bytes";
    }
};

TEST_F(StalledServerTest, LineThatDoesNotFitGoesOutWholeBeforeTheNext)
{
    const std::string user = enterLongUser();
    click(window->m_loginBtn);
    click(window->m_inquiryBtn);
    server.send("205:trotzdem\n");
    EXPECT_TRUE(waitUntil([this] { return window->m_logText->GetValue().Contains("205:trotzdem"); }))
        << "the window goes on while the server does not read";
    EXPECT_LT(server.received().size(), user.size()) << "the socket buffers were meant to fill";

    expectReceivedOnceReading(loginLine(user) + "210" + kNativeLineEnd);
}

TEST_F(StalledServerTest, CommandsBeyondTheBacklogAreRefusedWholeAndSaySo)
{
    const std::string login = loginLine(enterLongUser());
    const wxString refusal = "Pelvaro: Befehl nicht gesendet, der Server nimmt keine Daten an: 220:7575";
    const size_t accepted = fillTheBacklog();
    EXPECT_GE(accepted, 2u);
    const wxString log = window->m_logText->GetValue();
    EXPECT_TRUE(log.StartsWith(refusal)) << log.Left(100);
    EXPECT_TRUE(log.EndsWith(" Zeichen nicht angezeigt)\n")) << "one overlong line, shortened for display";
    EXPECT_EQ(log.find("Pelvaro:", 1), wxString::npos) << "one note only";

    click(window->m_keepaliveBtn);
    expectReceivedOnceReading(repeated(login, accepted) + "202" + kNativeLineEnd);
}

TEST_F(StalledServerTest, CommandsHeldBackWhenTheConnectionEndsAreReported)
{
    enterLongUser();
    click(window->m_loginBtn);
    server.close();
    ASSERT_TRUE(waitUntil([this] { return dialogs.messageCount() == 1; }));
    const wxString log = window->m_logText->GetValue();
    EXPECT_TRUE(log.StartsWith("Pelvaro: ")) << log;
    EXPECT_TRUE(lostCommandsNoteIn(log).found) << log;
}

// Commands that die with the connection are counted: what the window still
// held back and, where the system can say, what it had taken but the server
// never acknowledged.
TEST_F(StalledServerTest, ResetCountsWhatTheSystemStillHeld)
{
    const size_t loginBytes = loginLine(enterLongUser()).size();

    const size_t logins = 4;
    const size_t keepalives = 2000;
    for (size_t i = 0; i < logins; ++i)
        click(window->m_loginBtn);
    for (size_t i = 0; i < keepalives; ++i)
        click(window->m_keepaliveBtn);
    const size_t sent = logins * loginBytes + keepalives * ("202" + kNativeLineEnd).size();
    ASSERT_LT(sent, CommandBacklog::kMaxUnsentBytes) << "nothing may be refused";
    ASSERT_EQ(window->m_logText->GetValue(), "");

    server.reset();
    ASSERT_TRUE(waitUntil([this] { return dialogs.messageCount() == 1; }));
    const wxString log = window->m_logText->GetValue();
    const LostCommandsNote note = lostCommandsNoteIn(log);
    ASSERT_TRUE(note.found) << log;
    EXPECT_LE(note.bytes, sent);
#ifdef _WIN32
    // Windows does not say what it still held; it was handed little at a
    // time, so what the window held back is a floor that misses little.
    EXPECT_TRUE(note.floorOnly) << log;
    EXPECT_GE(note.bytes, sent - 2 * kUncountedSendBuffer - 4 * kServerReceiveBuffer);
#else
    // The server's system took no more than its small receive buffer.
    EXPECT_FALSE(note.floorOnly) << log;
    EXPECT_GE(note.bytes, sent - 4 * kServerReceiveBuffer);
#endif
}

// A server that still answers but has stopped reading, with commands backed
// up behind its full receive buffer, stays for longer than the time after
// which unacknowledged commands end a connection: sending an alarm a second,
// or nothing at all. It is alive: the connection stays, every alarm arrives,
// and the backlog goes out once it reads again.
struct StallCase : NamedCase
{
    std::chrono::seconds silence;  // before the first alarm
    int alarms;
    std::chrono::milliseconds gap;  // between the alarms
};

const StallCase kStallCases[] = {
    {"AlarmEverySecond", std::chrono::seconds(0), 45, std::chrono::milliseconds(1000)},
    {"SilentThenOneAlarm", std::chrono::seconds(45), 1, std::chrono::milliseconds(0)},
};

class StalledServerThatAnswersTest : public StalledServerTest, public testing::WithParamInterface<StallCase>
{
};

TEST_P(StalledServerThatAnswersTest, StaysConnected)
{
    const StallCase& stall = GetParam();
    const std::string user = enterLongUser();
    const size_t accepted = fillTheBacklog();
    ASSERT_FALSE(window->m_logText->IsEmpty()) << "the backlog was meant to fill";

    std::string alarms;
    wxString shown;
    for (int second = 0; second < stall.alarms; ++second)
    {
        const wxString time = wxString::Format("08.15.%02d", second);
        alarms += "300:" + time.ToStdString() + ":1:25176:Alarm:41\n";
        shown << "Zeit: " << time << ", Kanal: 1, Schleife: 25176, Typ: Alarm\nText: 'A'\n\n";
    }
    server.pause(stall.silence);
    server.send(alarms, alarms.size() / stall.alarms, stall.gap);
    waitUntil([&] { return window->m_zveiText->GetValue() == shown || dialogs.messageCount() > 0; },
              std::chrono::seconds(90));
    EXPECT_EQ(window->m_zveiText->GetValue(), shown);
    EXPECT_TRUE(window->isConnected());
    EXPECT_EQ(dialogs.messageCount(), 0u);

    expectReceivedOnceReading(repeated(loginLine(user), accepted));
    EXPECT_EQ(dialogs.messageCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledServerThatAnswersTest, testing::ValuesIn(kStallCases),
                         caseName<StallCase>);
