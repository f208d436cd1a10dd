#include "testserver_process.h"
#include "window_fixture.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <tuple>

namespace
{
std::string writeScenario(const std::string& text)
{
    char path[] = "/tmp/pelvaro-scenario-XXXXXX";
    const int fd = ::mkstemp(path);
    ::close(fd);
    std::ofstream(path) << text;
    return path;
}
}  // namespace

class EndToEndTest : public WindowTest
{
protected:
    void TearDown() override
    {
        WindowTest::TearDown();
        if (!m_scenarioPath.empty())
            std::remove(m_scenarioPath.c_str());
    }

    void openAgainst(TestServerProcess& process)
    {
        ASSERT_TRUE(waitUntil([&] { return process.port() != 0; })) << process.output();
        openAt(process.port());
        ASSERT_TRUE(waitUntil([this] { return window->isConnected(); }));
    }

    std::string m_scenarioPath;
};

TEST_F(EndToEndTest, ScenarioAlarmsAppearOnTheirPages)
{
    m_scenarioPath = writeScenario(
        "send 300:08.15.00:1:25176:Alarm:4272616e6420536368756c652053fc64\n"
        "wait 20\n"
        "send 310:08.15.01:2:60203126:3:2:0:1:52545720667265690d0a\n"
        "sendhex 3332303a30382e31352e30323a333a313233343536373a343a34383639\n"
        "sendhex 0d0a\n"
        "send 101:Dekoder:kein Signal\n"
        "send 205:Status:ok\n");
    TestServerProcess process({"--script", m_scenarioPath});
    openAgainst(process);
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
    TestServerProcess process({"--script", "/dev/null", "--user", "leitstelle", "--password", "s3cr3t"});
    openAgainst(process);
    window->m_userText->ChangeValue("leitstelle");
    window->m_passText->ChangeValue("s3cr3t");
    click(window->m_loginBtn);
    window->m_passText->ChangeValue("falsch");
    click(window->m_loginBtn);
    click(window->m_inquiryBtn);
    expectView(window->m_logText,
               "220:6c6569747374656c6c65:********\n220:6c6569747374656c6c65:********\n210\n"
               "221:Anmeldung erfolgreich\n222:Anmeldung abgelehnt\n211:brenvad-testserver:Clients 1\n");
    EXPECT_TRUE(waitUntil([&] { return process.output().find("inquiry 210") != std::string::npos; }));
    EXPECT_EQ(process.stop(), 0);
    const std::string log = process.output();
    EXPECT_NE(log.find("login 220:6c6569747374656c6c65:******** accepted"), std::string::npos) << log;
    EXPECT_NE(log.find("login 220:6c6569747374656c6c65:******** refused"), std::string::npos) << log;
    for (const char* secret : {"s3cr3t", "733363723374", "falsch", "66616c736368"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(EndToEndTest, DemonstrationStreamFillsAllThreePages)
{
    TestServerProcess process({"--interval", "0.01"});
    openAgainst(process);
    EXPECT_TRUE(waitUntil([this] {
        return window->m_zveiText->GetValue().Contains("Typ: Alarm") &&
               window->m_fmsText->GetValue().Contains(wxString::FromUTF8("\xc3\xbc" "ber Funk")) &&
               window->m_pocsagText->GetValue().Contains(wxString::FromUTF8("Stra\xc3\x9f" "e gesperrt")) &&
               window->m_logText->GetValue().Contains("FAIL:");
    }));
}

namespace
{
int connectTo(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads from `fd` until what arrived satisfies `enough`, the peer closes, or
// `timeout` passes; returns what arrived.
std::string readUntil(int fd, const std::function<bool(const std::string&)>& enough,
                      std::chrono::milliseconds timeout)
{
    std::string text;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!enough(text) && std::chrono::steady_clock::now() < end)
    {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 10) <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0)
            break;
        text.append(buffer, static_cast<size_t>(count));
    }
    return text;
}
}  // namespace

TEST_F(EndToEndTest, ServesSeveralClientsAtOnceAndStopsCleanly)
{
    TestServerProcess process({"--interval", "0.05"});
    openAgainst(process);
    const int other = connectTo(process.port());
    ASSERT_GE(other, 0);
    ::send(other, "210\n", 4, MSG_NOSIGNAL);
    const std::string reply = "211:brenvad-testserver:Clients 2\n";
    const std::string received = readUntil(
        other,
        [&reply](const std::string& text) {
            return text.find(reply) != std::string::npos && text.find("\n300:") != std::string::npos;
        },
        std::chrono::seconds(30));
    ::close(other);
    EXPECT_NE(received.find(reply), std::string::npos) << received;
    EXPECT_NE(received.find("\n300:"), std::string::npos) << "the second client gets the stream too";
    EXPECT_TRUE(waitUntil([this] { return window->m_zveiText->GetValue().Contains("Typ: Alarm"); }));

    EXPECT_EQ(process.stop(), 0);
    EXPECT_NE(process.output().find("stopped"), std::string::npos) << process.output();
    EXPECT_TRUE(waitUntil([this] { return dialogs.messageCount() == 1; })) << "the client sees the server go";
}

TEST(TestServerProgram, FailuresExitWithOneClearLineAndTheirStatus)
{
    TestServerProcess holder({"--script", "/dev/null"});
    ASSERT_TRUE(waitUntil([&] { return holder.port() != 0; }));
    const char* const directory = "/tmp";
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--port", "70000"}, 2, "bad port '70000'"},
        {{"--", "stray"}, 2, "unexpected argument 'stray'"},
        {{"--script", "/nonexistent/scenario"}, 1, "cannot read script '/nonexistent/scenario'"},
        {{"--script", directory}, 1, std::string("cannot read script '") + directory + "': it is a directory"},
        {{"--port", std::to_string(holder.port())}, 1, "cannot listen on 127.0.0.1:"},
        {{"--host", "host.invalid"}, 1, "bad host 'host.invalid'"},
    };
    for (const Case& entry : cases)
    {
        TestServerProcess process(entry.args);
        EXPECT_EQ(process.waitForExit(10000), entry.status) << entry.message;
        const std::string output = process.output();
        EXPECT_EQ(output.rfind("brenvad-testserver: error: " + entry.message, 0), 0u) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
}

namespace
{
// Runs the test server through the shell, keeping only one of its streams.
std::string runTestServer(const std::string& args, const char* keep, int& status)
{
    const std::string command = std::string(kTestServerPath) + " " + args + " " + keep + " </dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, count);
    const int result = ::pclose(pipe);
    status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return text;
}
}  // namespace

TEST(TestServerProgram, HelpAndVersionGoToStandardOutput)
{
    const char* const stdoutOnly = "2>/dev/null";
    const char* const stderrOnly = "2>&1 >/dev/null";
    const std::tuple<std::string, const char*, int, std::string> cases[] = {
        {"--help", stdoutOnly, 0, "Usage: brenvad-testserver "},
        {"--help", stderrOnly, 0, ""},
        {"--version", stdoutOnly, 0, "brenvad-testserver (Pelvaro) "},
        {"--version", stderrOnly, 0, ""},
        {"--bogus", stdoutOnly, 2, ""},
        {"--bogus", stderrOnly, 2, "brenvad-testserver: error: unknown option '--bogus' (see --help)\n"},
    };
    for (const auto& [args, keep, wantedStatus, wantedStart] : cases)
    {
        int status = -1;
        const std::string text = runTestServer(args, keep, status);
        EXPECT_EQ(status, wantedStatus) << args << " " << keep;
        if (wantedStart.empty())
            EXPECT_EQ(text, "") << args << " " << keep;
        else
            EXPECT_EQ(text.rfind(wantedStart, 0), 0u) << args << " " << keep << ": " << text;
    }
}

namespace
{
// "ADDRESS:PORT" from the server's "listening on ADDRESS:PORT (" line, split
// at the last colon; empty until the server has said where it listens.
std::pair<std::string, std::string> listeningEndpoint(const std::string& output)
{
    const std::string marker = "listening on ";
    const size_t start = output.find(marker);
    const size_t end = output.find(" (", start);
    if (start == std::string::npos || end == std::string::npos)
        return {};
    const std::string endpoint = output.substr(start + marker.size(), end - start - marker.size());
    const size_t colon = endpoint.rfind(':');
    return {endpoint.substr(0, colon), endpoint.substr(colon + 1)};
}

std::string withoutBrackets(const std::string& address)
{
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        return address.substr(1, address.size() - 2);
    return address;
}

// Connects to a numeric address of either family and tells its own port; -1 if that fails.
int connectToNumeric(const std::string& address, const std::string& port, std::string& localPort)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    int fd = ::socket(found->ai_family, SOCK_STREAM, 0);
    if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0)
    {
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    char service[NI_MAXSERV] = "";
    if (fd >= 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
        ::getnameinfo(reinterpret_cast<sockaddr*>(&local), length, nullptr, 0, service, sizeof service,
                      NI_NUMERICSERV);
    localPort = service;
    return fd;
}

bool hasIPv6Loopback()
{
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// Starts the server on `host`, expects it to say it listens on one of
// `shownAddresses`, connects there and expects the peer named the same way.
void expectListensAndNamesPeers(const char* host, const std::vector<std::string>& shownAddresses)
{
    TestServerProcess process({"--host", host, "--script", "/dev/null"});
    ASSERT_TRUE(waitUntil([&] { return !listeningEndpoint(process.output()).first.empty(); }))
        << host << ": " << process.output();
    const auto [shown, port] = listeningEndpoint(process.output());
    EXPECT_NE(std::find(shownAddresses.begin(), shownAddresses.end(), shown), shownAddresses.end())
        << host << ": " << process.output();

    std::string localPort;
    const int client = connectToNumeric(withoutBrackets(shown), port, localPort);
    ASSERT_GE(client, 0) << host << ": " << process.output();
    const std::string connected = "client " + shown + ":" + localPort + " connected\n";
    EXPECT_TRUE(waitUntil([&] { return process.output().find(connected) != std::string::npos; }))
        << connected << process.output();
    ::close(client);
    EXPECT_EQ(process.stop(), 0);
}
}  // namespace

TEST(TestServerProgram, ListensOnAnAddressOrAName)
{
    expectListensAndNamesPeers("127.0.0.1", {"127.0.0.1"});
    expectListensAndNamesPeers("localhost", {"127.0.0.1", "[::1]"});
}

TEST(TestServerProgram, ShowsIPv6AddressesInBrackets)
{
    if (!hasIPv6Loopback())
        GTEST_SKIP() << "this machine has no IPv6 loopback address";
    expectListensAndNamesPeers("::1", {"[::1]"});
}
