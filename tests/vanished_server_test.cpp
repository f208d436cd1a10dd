// A server that vanishes without a word (power lost, cable pulled, a router
// that forgets the connection) and an address that never answers: both are
// reported, box and Log line once, within a bound. Silence is made on loopback
// by dropping the test's own port in an nftables input hook. A live server
// that answers is never reported, even when it takes back the window it had
// offered, which needs a network namespace of the test's own in which a
// receiver may do so.

#include "network_namespace.h"
#include "nft_table.h"
#include "window_fixture.h"

#ifndef _WIN32
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <iostream>
#include <optional>

namespace
{

using Clock = std::chrono::steady_clock;

std::vector<std::string> everyPacketOf(std::uint16_t port)
{
    const std::string number = std::to_string(port);
    return {"tcp sport " + number + " drop", "tcp dport " + number + " drop"};
}

std::vector<std::string> connectionRequestsTo(std::uint16_t port)
{
    return {"tcp dport " + std::to_string(port) + " tcp flags & (syn | ack) == syn drop"};
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Whether data that the system has sent waits, unacknowledged, behind a
// window of zero.
bool sentDataWaitsBehindAClosedWindow(wxSocketBase& socket)
{
#ifdef _WIN32
    (void)socket;
    return false;
#else
    tcp_info info{};
    socklen_t size = sizeof info;
    return ::getsockopt(socket.GetSocket(), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_snd_wnd == 0 &&
           info.tcpi_unacked > 0;
#endif
}
}  // namespace

class VanishedServerTest : public WindowTest
{
protected:
    // Waits up to `bound` for the box that reports the loss, and tells and
    // records how long after `start` it came.
    bool reportedWithin(std::chrono::seconds bound, Clock::time_point start)
    {
        const bool reported = waitUntil([this] { return dialogs.messageCount() > 0; }, bound);
        const double seconds = secondsSince(start);
        if (reported)
        {
            std::cout << "reported after " << seconds << " s\n";
            RecordProperty("reported_after_ms", static_cast<int>(seconds * 1000));
        }
        return reported;
    }

    // Waits for the report from `start` on, and checks that it came once.
    void expectReportedWithin(std::chrono::seconds bound, Clock::time_point start, const wxString& log)
    {
        ASSERT_TRUE(reportedWithin(bound, start)) << "no report within " << bound.count() << " s";
        EXPECT_EQ(dialogs.shown.back().caption, "Socket-Event");
        EXPECT_EQ(dialogs.shown.back().message, "Verbindung konnte nicht hergestellt werden oder wurde beendet!");
        expectView(window->m_logText, log);
        runEventsFor(std::chrono::milliseconds(500));
        EXPECT_EQ(dialogs.messageCount(), 1u);
        EXPECT_EQ(window->m_logText->GetValue(), log);
    }

    // Expects the window connected to `from` with nothing reported, and a line
    // that `from` sends now shown.
    void expectStillServedBy(LoopbackServer& from)
    {
        EXPECT_TRUE(window->isConnected());
        EXPECT_EQ(dialogs.messageCount(), 0u);
        from.send("320:spaet:1:2:3:4f4b\n");
        expectView(window->m_pocsagText, "Zeit: spaet, Kanal: 1, RIC: 2, Subadresse: 3\nText: 'OK'\n\n");
        EXPECT_EQ(dialogs.messageCount(), 0u);
    }

    // Waits for the Log view to end with the note on the commands lost, then
    // the lost connection's, after `before`.
    void expectLostCommandsNotedAfter(const wxString& before)
    {
        EXPECT_TRUE(waitUntil([this] { return window->m_logText->GetValue().EndsWith(kLostNote); }));
        const wxString log = window->m_logText->GetValue();
        EXPECT_TRUE(log.StartsWith(before)) << log.Left(200);
        const LostCommandsNote note = lostCommandsNoteIn(log);
        EXPECT_TRUE(note.found && log.EndsWith(note.text + kLostNote)) << log.Right(200);
    }

    void TearDown() override
    {
        // The server and the namespace go with the test's body, as they
        // would as its locals, before the window closes.
        shrinking.reset();
        own.reset();
        WindowTest::TearDown();
    }

    // In a network namespace of the test's own, in which a receiver may take
    // back its window, opens the window against `shrinking`, a server there;
    // the server stops reading and shrinks its receive buffer without saying
    // so, and a login of 120 KB follows, which the window can only partly
    // hand to the system. The server's system drops what no longer fits and
    // offers a window of zero, so that the login's first bytes wait on the
    // wire and the rest is held back. Skips the test where the system has no
    // such namespace.
    void takeBackTheWindowWithALoginOnTheWire()
    {
        own.emplace();
        if (!own->entered() || !own->set("net/ipv4/tcp_shrink_window", "1"))
            GTEST_SKIP() << own->whyNot();
        shrinking.emplace();
        openAt(shrinking->port());
        ASSERT_TRUE(waitUntil([this] { return window->isConnected(); }));
        shrinking->setReading(false);
        shrinking->setReceiveBuffer(1);
        ASSERT_TRUE(waitUntil([this] { return shrinking->idle(); }));
        window->m_userText->ChangeValue(kLongUser);
        click(window->m_loginBtn);
        ASSERT_TRUE(waitUntil([this] { return sentDataWaitsBehindAClosedWindow(window->socket()); }))
            << "the login was meant to wait behind a window of zero";
    }

    std::optional<NetworkNamespace> own;
    std::optional<LoopbackServer> shrinking;
};

TEST_F(VanishedServerTest, IdleConnectionIsReportedWithinAMinute)
{
    openConnected();
    NftTable silence(server.port(), everyPacketOf(server.port()));
    if (!silence.installed())
        GTEST_SKIP() << silence.whyNot();
    expectReportedWithin(std::chrono::seconds(60), Clock::now(), kLostNote);
}

TEST_F(VanishedServerTest, CommandInFlightIsReportedWithinAMinute)
{
    openConnected();
    NftTable silence(server.port(), everyPacketOf(server.port()));
    if (!silence.installed())
        GTEST_SKIP() << silence.whyNot();
    const Clock::time_point start = Clock::now();
    click(window->m_keepaliveBtn);
    expectReportedWithin(std::chrono::seconds(60), start,
                         "202\nPelvaro: 4 Bytes an Befehlen nicht mehr gesendet, die Verbindung ist weg.\n" + kLostNote);
}

TEST_F(VanishedServerTest, AddressThatNeverAnswersIsReportedWithinTheConnectTimeout)
{
    NftTable swallow(server.port(), connectionRequestsTo(server.port()));
    if (!swallow.installed())
        GTEST_SKIP() << swallow.whyNot();
    const Clock::time_point start = Clock::now();
    openAt(server.port());
    expectReportedWithin(std::chrono::seconds(45), start, kLostNote);
    EXPECT_FALSE(window->isConnected());
    EXPECT_FALSE(server.clientConnected());
}

TEST_F(VanishedServerTest, SilentHealthyServerStaysConnectedPastTheKeepaliveTime)
{
    openConnected();
    runEventsFor(std::chrono::seconds(40));
    expectStillServedBy(server);
    click(window->m_keepaliveBtn);
    EXPECT_TRUE(waitUntil([this] { return server.received() == onTheWire("202\n"); }));
}

TEST_F(VanishedServerTest, StalledServerWithABacklogIsReportedWithinAMinute)
{
    openConnected();
    server.setReading(false);
    enterLongUser();
    fillTheBacklog();
    ASSERT_FALSE(window->m_logText->IsEmpty()) << "the backlog was meant to fill";
    const wxString refusals = window->m_logText->GetValue();

    NftTable silence(server.port(), everyPacketOf(server.port()));
    if (!silence.installed())
        GTEST_SKIP() << silence.whyNot();
    ASSERT_TRUE(reportedWithin(std::chrono::seconds(60), Clock::now())) << "no report within 60 s";
    expectLostCommandsNotedAfter(refusals);
}

TEST_F(VanishedServerTest, ServerThatTakesBackItsWindowButAnswersStaysConnected)
{
    takeBackTheWindowWithALoginOnTheWire();
    if (IsSkipped() || HasFatalFailure())
        return;
    // The server says nothing; only its system answers the probes, which
    // come further apart the longer it lasts.
    runEventsFor(std::chrono::seconds(65));
    EXPECT_TRUE(window->isConnected());
    EXPECT_EQ(dialogs.messageCount(), 0u);

    shrinking->setReceiveBuffer(256 * 1024);
    shrinking->setReading(true);
    click(window->m_keepaliveBtn);
    EXPECT_TRUE(waitUntil([&] { return shrinking->received() == onTheWire("220:" + hexOf(kLongUser) + ":\n202\n"); },
                          std::chrono::seconds(30)))
        << shrinking->received().size() << " bytes received";
    expectStillServedBy(*shrinking);
}

TEST_F(VanishedServerTest, ServerThatTakesBackItsWindowAndVanishesIsReportedWithinAMinute)
{
    takeBackTheWindowWithALoginOnTheWire();
    if (IsSkipped() || HasFatalFailure())
        return;
    NftTable silence(shrinking->port(), everyPacketOf(shrinking->port()));
    if (!silence.installed())
        GTEST_SKIP() << silence.whyNot();
    ASSERT_TRUE(reportedWithin(std::chrono::seconds(60), Clock::now())) << "no report within 60 s";
    expectLostCommandsNotedAfter(makeDisplayable("220:" + hexOf(kLongUser) + ":********\n"));
}
