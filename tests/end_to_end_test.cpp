// Asio first: on Windows its socket headers must come before any that pull in
// windows.h.
#include <asio.hpp>

#include "socket_reading.h"
#include "temporary_file.h"
#include "testserver_process.h"
#include "window_fixture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

using asio::ip::tcp;

// Runs the window against a real test server in a process of its own, so both sides of the
// protocol are exercised together. A test either starts its own server and passes it to
// openAgainst(), or calls openWithTheAccountEntered() and uses accountServer.
class EndToEndTest : public WindowTest
{
protected:
    void TearDown() override
    {
        // The server goes before the window, as the test's own locals do.
        accountServer.reset();
        WindowTest::TearDown();
    }

    void openAgainst(TestServerProcess& process)
    {
        // The port reads 0 until the server process is up, and the window needs the real one to
        // connect to.
        ASSERT_TRUE(waitUntil([&] { return process.port() != 0; })) << process.output();
        openAt(process.port());
        ASSERT_TRUE(waitUntil([this] { return window->isConnected(); }));
    }

    // Starts accountServer, with no script and the account leitstelle /
    // s3cr3t, opens the window against it and enters the account.
    void openWithTheAccountEntered()
    {
        accountServer.emplace(
            std::vector<std::string>{"--script", emptyScenario.name(), "--user", "leitstelle", "--password", "s3cr3t"});
        openAgainst(*accountServer);
        // A failed ASSERT in openAgainst() leaves only that function. Without this check the
        // entries below would be filled in on a window that may not have been opened or connected.
        if (HasFatalFailure())
            return;
        window->m_userText->ChangeValue("leitstelle");
        window->m_passText->ChangeValue("s3cr3t");
    }

    // An empty script keeps the demonstration stream out, so that the log holds nothing but echoes
    // and replies. Declared before accountServer, the file is destroyed after it.
    const TemporaryFile emptyScenario;
    std::optional<TestServerProcess> accountServer;
};

TEST_F(EndToEndTest, ScenarioAlarmsAppearOnTheirPages)
{
    // The two sendhex steps deliver one POCSAG line in parts, the second being just its CR LF, so
    // the window has to join them. In the first alarm the byte fc is an ISO-8859-1 "ü"; the second
    // alarm's text ends in 0d0a, which the view shows as a single line end.
    const TemporaryFile scenario(
        "send 300:08.15.00:1:25176:Alarm:4272616e6420536368756c652053fc64\n"
        "wait 20\n"
        "send 310:08.15.01:2:60203126:3:2:0:1:52545720667265690d0a\n"
        "sendhex 3332303a30382e31352e30323a333a313233343536373a343a34383639\n"
        "sendhex 0d0a\n"
        "send 101:Dekoder:kein Signal\n"
        "send 205:Status:ok\n");
    TestServerProcess process({"--script", scenario.name()});
    openAgainst(process);
    // The literal is split before the "d", which would otherwise be read as another digit of the
    // hex escape.
    expectView(window->m_zveiText,
               wxString::FromUTF8("Zeit: 08.15.00, Kanal: 1, Schleife: 25176, Typ: Alarm\nText: 'Brand Schule S\xc3\xbc" "d'\n\n"));
    expectView(window->m_fmsText,
               "Zeit: 08.15.01, Kanal: 2, Kennung: 60203126, Status: 3, Baustufe: 2, Richtung: 0, TKI: 1\n"
               "Text: 'RTW frei\n'\n\n");
    expectView(window->m_pocsagText, "Zeit: 08.15.02, Kanal: 3, RIC: 1234567, Subadresse: 4\nText: 'Hi'\n\n");
    expectView(window->m_logText, "FAIL:\n101, Dekoder, kein Signal, \n\n205:Status:ok\n");
}

TEST_F(EndToEndTest, CommandsGetRepliesAndThePasswordStaysSecret)
{
    ASSERT_NO_FATAL_FAILURE(openWithTheAccountEntered());
    TestServerProcess& process = *accountServer;
    click(window->m_loginBtn);
    window->m_passText->ChangeValue("falsch");
    click(window->m_loginBtn);
    click(window->m_inquiryBtn);
    // All three echoes are expected ahead of the first reply, so nothing between the clicks above
    // may wait for events.
    expectView(window->m_logText,
               "220:6c6569747374656c6c65:********\n220:6c6569747374656c6c65:********\n210\n"
               "221:Anmeldung erfolgreich\n222:Anmeldung abgelehnt\n211:brenvad-testserver:Clients 1\n");
    // The inquiry was sent last, so once it is logged the server has dealt with both logins too.
    EXPECT_TRUE(waitForOutput(process, "inquiry 210"));
    EXPECT_EQ(process.stop(), 0);
    const std::string log = process.output();
    EXPECT_NE(log.find("login 220:6c6569747374656c6c65:******** accepted"), std::string::npos) << log;
    EXPECT_NE(log.find("login 220:6c6569747374656c6c65:******** refused"), std::string::npos) << log;
    // Each password is looked for as typed and in the hex form it has on the wire, since a command
    // logged unmasked would show the latter.
    for (const char* secret : {"s3cr3t", "733363723374", "falsch", "66616c736368"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// Its key goes through the system, as the operator's would.
class KeyboardEndToEndTest : public EndToEndTest
{
};

TEST_F(KeyboardEndToEndTest, EnterInThePasswordEntryLogsIn)
{
    ASSERT_NO_FATAL_FAILURE(openWithTheAccountEntered());
    TestServerProcess& process = *accountServer;
    // Enter has to do what the login button does, so the same echo and reply are expected.
    ASSERT_TRUE(pressKey(window->m_passText, WXK_RETURN));
    expectView(window->m_logText, "220:6c6569747374656c6c65:********\n221:Anmeldung erfolgreich\n");
    EXPECT_EQ(process.stop(), 0);
    const std::string log = process.output();
    EXPECT_NE(log.find("login 220:6c6569747374656c6c65:******** accepted"), std::string::npos) << log;
}

TEST_F(EndToEndTest, DemonstrationStreamFillsAllThreePages)
{
    TestServerProcess process({"--interval", "0.01"});
    openAgainst(process);
    // The stream goes on while the test looks, so it searches for one typical piece per page
    // instead of comparing whole views. A piece with an umlaut or "ß" also shows that such
    // characters survive the way.
    EXPECT_TRUE(waitUntil([this] {
        return window->m_zveiText->GetValue().Contains("Typ: Alarm") &&
               window->m_fmsText->GetValue().Contains(wxString::FromUTF8("\xc3\xbc" "ber Funk")) &&
               window->m_pocsagText->GetValue().Contains(wxString::FromUTF8("Stra\xc3\x9f" "e gesperrt")) &&
               window->m_logText->GetValue().Contains("FAIL:");
    }));
}

TEST_F(EndToEndTest, ServesSeveralClientsAtOnceAndStopsCleanly)
{
    TestServerProcess process({"--interval", "0.05"});
    openAgainst(process);
    asio::io_context io;
    tcp::socket other(io);
    asio::error_code error;
    // The window is connected already, which makes this socket the second client and the expected
    // reply "Clients 2".
    other.connect(tcp::endpoint(asio::ip::address_v4::loopback(), process.port()), error);
    ASSERT_FALSE(error) << error.message();
    // The size of 4 leaves out the literal's closing NUL, which is not part of the command.
    asio::write(other, asio::buffer("210\n", 4), error);
    ASSERT_FALSE(error) << error.message();
    const std::string reply = "211:brenvad-testserver:Clients 2\n";
    const std::string received = readUntil(
        io, other,
        [&reply](const std::string& text) {
            // The reply and the stream may come in either order, so reading goes on until both are
            // there. The line end before "300:" makes it match at the start of a line only, not
            // inside another one.
            return text.find(reply) != std::string::npos && text.find("\n300:") != std::string::npos;
        },
        std::chrono::seconds(30));
    other.close();
    EXPECT_NE(received.find(reply), std::string::npos) << received;
    EXPECT_NE(received.find("\n300:"), std::string::npos) << "the second client gets the stream too";
    EXPECT_TRUE(waitUntil([this] { return window->m_zveiText->GetValue().Contains("Typ: Alarm"); }));

    EXPECT_EQ(process.stop(), 0);
    EXPECT_NE(process.output().find("stopped"), std::string::npos) << process.output();
    EXPECT_TRUE(waitUntil([this] { return dialogs.messageCount() == 1; })) << "the client sees the server go";
}
