// Asio first: on Windows its socket headers must come before any that pull in
// windows.h.
#include <asio.hpp>

#include "printable.h"
#include "scenario.h"
#include "server_limits.h"

#include "named_cases.h"
#include "repeated.h"
#include "socket_reading.h"
#include "temporary_file.h"
#include "testserver_process.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The test server against hostile clients and scripts: each abuse is a row,
// run against the real program. Whatever happens, every byte it writes is
// printable or a line end.
namespace
{
using asio::ip::tcp;
using namespace std::chrono_literals;

// Processor time that a server which waits out the abuse does not come near;
// the abuse lasts over twice as long.
constexpr double kBusySeconds = 1.0;

struct Abuse : NamedCase
{
    std::string script;          // played to every client, from a file of its own
    std::uintmax_t scriptSize;   // > 0: the file is grown to this size with zeros
    const char* scriptPath;      // instead of that file
    int descriptorLimit;
    TestServerProcess::Streams streams;
    // What the clients do; the server is then stopped. Without one it must end by itself.
    std::function<void(TestServerProcess&)> abuse;
    int status;
    std::string logged;  // a line its output must hold
    bool idles;          // the abuse holds it in a state it must wait out without using the processor
    bool posixOnly;
    // > 0: the most memory it may have held at the end of the abuse, where
    // the system says (Linux, Windows).
    std::uintmax_t peakMemoryBelow = 0;
};

tcp::socket connectTo(asio::io_context& io, const TestServerProcess& server)
{
    tcp::socket client(io);
    client.connect(tcp::endpoint(asio::ip::address_v4::loopback(), server.port()));
    return client;
}

// A million inquiries, none of whose replies is read; the server may drop
// the client before it has taken them all.
void sendsAndNeverReads(TestServerProcess& server)
{
    asio::io_context io;
    tcp::socket client = connectTo(io, server);
    const std::string inquiries = repeated("210\n", 1 << 20);
    asio::error_code ignored;
    asio::write(client, asio::buffer(inquiries), ignored);
    EXPECT_TRUE(waitForOutput(server, ": dropped, it does not read its replies"));
}

const std::string kLongLine = std::string(2000000, 'x') + "\n";

// Sends a keepalive after every read until the stream ends.
void sendsWhileALongLineComes(TestServerProcess& server)
{
    asio::io_context io;
    tcp::socket client = connectTo(io, server);
    std::string received;
    char buffer[65536];
    asio::error_code ending;
    while (!ending)
    {
        asio::error_code ignored;  // a server that has closed its side may still refuse it
        asio::write(client, asio::buffer("202\n", 4), ignored);
        received.append(buffer, client.read_some(asio::buffer(buffer), ending));
    }
    EXPECT_EQ(ending, asio::error::eof) << ending.message() << " after " << received.size() << " bytes";
    ASSERT_GE(received.size(), kLongLine.size());
    EXPECT_TRUE(received.compare(0, kLongLine.size(), kLongLine) == 0) << "the line came whole";
    for (size_t at = kLongLine.size(); at < received.size(); at += 14)
        ASSERT_EQ(received.substr(at, 14), "209:Keepalive\n") << "nothing but replies after it";
}

void sendsControlBytes(TestServerProcess& server)
{
    asio::io_context io;
    tcp::socket client = connectTo(io, server);
    asio::write(client, asio::buffer(std::string("220:\x1b]0;PWNED\x07\x1b[2J:00\n\x1b[2J\n210\n")));
    const std::string reply = readUntil(io, client, "211:");
    EXPECT_NE(reply.find("211:"), std::string::npos) << reply;
}

// More clients than descriptors: the server cannot accept them all for a
// while, then serves again once they have gone.
void takesEveryDescriptor(TestServerProcess& server)
{
    asio::io_context io;
    std::vector<tcp::socket> clients;
    for (int i = 0; i < 16; ++i)
        clients.push_back(connectTo(io, server));
    ASSERT_TRUE(waitForOutput(server, "cannot accept clients")) << server.output();
    // Long enough for a server that retried at once to spend over kBusySeconds.
    std::this_thread::sleep_for(2 * 1000ms * kBusySeconds);
    clients.clear();
    tcp::socket late = connectTo(io, server);
    asio::write(late, asio::buffer("210\n", 4));
    const std::string reply = readUntil(io, late, "211:");
    EXPECT_NE(reply.find("211:"), std::string::npos) << reply;
}

// What the server holds for one client is bounded however many there are:
// a client that sends a line longer than any command, 17 MiB without a line
// end, is dropped, and so are 60 of them at once.
void sendEndlessLines(TestServerProcess& server)
{
    constexpr size_t kClients = 60;
    const std::string endless(17 * 1024 * 1024, 'x');
    asio::io_context io;
    std::vector<tcp::socket> clients;
    for (size_t i = 0; i < kClients; ++i)
        clients.push_back(connectTo(io, server));
    for (tcp::socket& client : clients)
        asio::async_write(client, asio::buffer(endless), [](const asio::error_code&, size_t) {});
    io.run();
    EXPECT_TRUE(waitForOutput(server, "dropped, it sends a line longer than 524288 bytes", kClients))
        << server.output().substr(0, 4000);
}

// Clients that never read a script step of 16 MiB are dropped once they have
// taken nothing for a while.
void neverReadTheScript(TestServerProcess& server)
{
    constexpr size_t kClients = 20;
    asio::io_context io;
    std::vector<tcp::socket> clients;
    for (size_t i = 0; i < kClients; ++i)
        clients.push_back(connectTo(io, server));
    EXPECT_TRUE(waitForOutput(server, ": dropped, it does not read the script (", kClients))
        << server.output().substr(0, 4000);
}

// Clients past the most it serves are refused, each with a log line, and
// the server serves again once they have gone.
void takesMoreClientsThanItServes(TestServerProcess& server)
{
    asio::io_context io;
    std::vector<tcp::socket> clients;
    for (size_t i = 0; i < kMaxClients; ++i)
        clients.push_back(connectTo(io, server));
    ASSERT_TRUE(waitForOutput(server, " connected", kMaxClients));
    tcp::socket refused[] = {connectTo(io, server), connectTo(io, server)};
    for (tcp::socket& client : refused)
    {
        char byte;
        asio::error_code error;
        client.read_some(asio::buffer(&byte, 1), error);
        EXPECT_TRUE(error == asio::error::eof || error == asio::error::connection_reset) << error.message();
    }
    EXPECT_TRUE(waitForOutput(server, " refused: 64 clients are served already", 2)) << server.output();
    clients.clear();
    ASSERT_TRUE(waitForOutput(server, " left", kMaxClients));
    tcp::socket late = connectTo(io, server);
    asio::write(late, asio::buffer("210\n", 4));
    const std::string reply = readUntil(io, late, "211:");
    EXPECT_NE(reply.find("211:"), std::string::npos) << reply;
}

// The lines it logged about failing accepts, in order: "cannot" for each
// "cannot accept clients", "again" for each "accepting clients again".
std::string acceptTroubleIn(const std::string& output)
{
    std::istringstream lines(output);
    std::string line;
    std::string told;
    while (std::getline(lines, line))
        if (line.rfind("cannot accept clients", 0) == 0)
            told += "cannot ";
        else if (line == "accepting clients again")
            told += "again ";
    return told;
}

using Streams = TestServerProcess::Streams;
const char* const kNoPath = nullptr;   // the script is the row's own file
const bool kEverywhere = false;        // the row runs on every system
const bool kIdles = true;
// Far below what 60 clients of 16 MiB lines, or 20 of a 16 MiB step, took.
constexpr std::uintmax_t kBoundedMemory = 200 * 1000 * 1000;

// Columns: name, script, grown to size, or another path instead; descriptor
// limit; the server's output; what the clients do; exit status; a line it
// logs; whether it must idle; POSIX only.
const Abuse kAbuses[] = {
    {"ClientThatNeverReadsItsReplies", "", 0, kNoPath, 0, Streams::Together, sendsAndNeverReads, 0,
     ": dropped, it does not read its replies", !kIdles, kEverywhere},
    {"ClientThatSendsWhileTheScriptCloses", "send " + kLongLine + "close\n", 0, kNoPath, 0, Streams::Together,
     sendsWhileALongLineComes, 0, "scenario closes the connection", !kIdles, kEverywhere},
    {"ControlBytesInALoginAndACode", "", 0, kNoPath, 0, Streams::Together, sendsControlBytes, 0,
     "login 220:\\x1b]0;PWNED\\x07\\x1b[2J:******** refused", !kIdles, kEverywhere},
    {"MoreClientsThanDescriptors", "", 0, kNoPath, 20, Streams::Together, takesEveryDescriptor, 0,
     "accepting clients again", kIdles, !kEverywhere},
    {"ScriptThatIsADevice", "", 0, "/dev/zero", 0, Streams::Together, nullptr, 1,
     "cannot read script '/dev/zero': it is not a regular file", !kIdles, !kEverywhere},
    {"ScriptOverTheSizeLimit", "", kMaxScriptBytes + 1, kNoPath, 0, Streams::Together, nullptr, 1, kScriptTooLarge,
     !kIdles, kEverywhere},
    {"ControlBytesInAScript", "\x1b]0;PWNED\x07\n", 0, kNoPath, 0, Streams::Together, nullptr, 1,
     "unknown step '\\x1b]0;PWNED\\x07'", !kIdles, kEverywhere},
    {"OutputThatNobodyReads", "", 0, kNoPath, 0, Streams::OutputClosed, nullptr, 1,
     "stopped, its standard output is closed", !kIdles, kEverywhere},
    {"ClientsThatSendEndlessLines", "", 0, kNoPath, 0, Streams::Together, sendEndlessLines, 0,
     "which no command is", !kIdles, kEverywhere, kBoundedMemory},
    // A script of one step: "send x" and NULs up to the size limit.
    {"ClientsThatNeverReadALongStep", "send x", kMaxScriptBytes, kNoPath, 0, Streams::Together, neverReadTheScript,
     0, " bytes due, none taken for 10 s)", !kIdles, kEverywhere, kBoundedMemory},
    {"MoreClientsThanItServes", "", 0, kNoPath, 0, Streams::Together, takesMoreClientsThanItServes, 0,
     "the most it serves at once", !kIdles, kEverywhere},
};

size_t firstUnprintable(const std::string& output)
{
    for (size_t at = 0; at < output.size(); ++at)
    {
        const unsigned char byte = static_cast<unsigned char>(output[at]);
        if ((byte < 0x20 || byte > 0x7e) && byte != '\n' && byte != '\r')
            return at;
    }
    return std::string::npos;
}
}  // namespace

class TestServerAbuse : public ::testing::TestWithParam<Abuse>
{
};

TEST_P(TestServerAbuse, StaysSmallAndQuiet)
{
    const Abuse& row = GetParam();
#ifdef _WIN32
    if (row.posixOnly)
        GTEST_SKIP() << "Windows has neither descriptor limits nor /dev/zero";
#endif
    const TemporaryFile script(row.script);
    if (row.scriptSize > 0)
        std::filesystem::resize_file(script.path(), row.scriptSize);
    TestServerProcess server({"--script", row.scriptPath ? row.scriptPath : script.name()}, row.streams,
                             row.descriptorLimit);
    int status = -1;
    if (row.abuse)
    {
        ASSERT_TRUE(waitUntil([&] { return server.port() != 0; })) << server.output();
        row.abuse(server);
        const std::uintmax_t peak = server.peakMemoryBytes();
        if (row.peakMemoryBelow > 0 && peak > 0)
        {
            EXPECT_LT(peak, row.peakMemoryBelow) << "bytes at the peak";
            std::cout << "peak memory: " << peak << " bytes\n";
        }
        status = server.stop();
    }
    else
        status = server.waitForExit(30000);
    EXPECT_EQ(status, row.status) << "-1: killed, or by a signal";
    const std::string output = server.output() + server.errors();
    const std::string tail = output.substr(output.size() - std::min<size_t>(output.size(), 2000));
    EXPECT_NE(output.find(row.logged), std::string::npos) << tail;
    EXPECT_EQ(firstUnprintable(output), std::string::npos) << printable(output.substr(0, 2000));
    // Closed clients still waiting to be accepted may run it out of
    // descriptors once more as it takes them: each time is logged once, and
    // its end too.
    const std::string told = acceptTroubleIn(output);
    for (size_t at = 0; at < told.size(); at += std::string("cannot again ").size())
        EXPECT_EQ(told.substr(at, 13), "cannot again ") << told;
    if (row.idles)
    {
        EXPECT_LT(server.cpuSeconds(), kBusySeconds);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TestServerAbuse, ::testing::ValuesIn(kAbuses),
                         caseName<Abuse>);
