// The bundled test server as a program: its command line, its output and how
// it ends. None of it needs a window.

// Asio first: on Windows its socket headers must come before any that pull in
// windows.h.
#include <asio.hpp>

#include "native_line_end.h"
#include "pelvaro_version.h"
#include "temporary_file.h"
#include "testserver_process.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <tuple>

using asio::ip::tcp;

// Each way of ending the server gets a process of its own, which must exit with status 0 and write
// "stopped" as its last line.
TEST(TestServerProgram, StopsCleanlyOnSignalsAndAtTheEndOfItsInput)
{
    const TemporaryFile emptyScenario;
    const std::vector<std::pair<const char*, std::function<int(TestServerProcess&)>>> ways = {
        {"end of input", [](TestServerProcess& process) { return process.stop(); }},
#ifndef _WIN32
        // Windows has no signal that one process could send another.
        {"SIGINT", [](TestServerProcess& process) { return process.stopWithSignal(SIGINT); }},
        {"SIGTERM", [](TestServerProcess& process) { return process.stopWithSignal(SIGTERM); }},
#endif
    };
    for (const auto& [name, stop] : ways)
    {
        TestServerProcess process({"--script", emptyScenario.name()});
        // Waiting for a port first makes sure that the stop meets a running server and not one
        // that is still starting.
        ASSERT_TRUE(waitUntil([&] { return process.port() != 0; })) << name << ": " << process.output();
        EXPECT_EQ(stop(process), 0) << name;
        const std::string output = process.output();
        const std::string last = "stopped" + kNativeLineEnd;
        // The min keeps the start of the substring from wrapping below zero: if the output is
        // shorter than `last`, all of it is compared and the check fails with a message, where
        // substr would otherwise throw.
        EXPECT_EQ(output.substr(output.size() - std::min(output.size(), last.size())), last) << name << ": " << output;
    }
}

// Rows with status 2 have a command line that is wrong in itself; rows with status 1 have one that
// parses but names something the server cannot use.
TEST(TestServerProgram, FailuresExitWithOneClearLineAndTheirStatus)
{
    const TemporaryFile emptyScenario;
    // Lives until the end of the test, so its port is still taken when a later row asks for the
    // same one. It must have a port before the table is built, because the table copies the
    // number.
    TestServerProcess holder({"--script", emptyScenario.name()});
    ASSERT_TRUE(waitUntil([&] { return holder.port() != 0; }));
    const std::string directory = std::filesystem::temp_directory_path().string();
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // The name host.invalid fails on any network, since the top-level domain "invalid" is reserved
    // for names that do not resolve.
    const Case cases[] = {
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--port", "70000"}, 2, "bad port '70000'"},
        {{"--interval", "0x10"}, 2, "bad interval '0x10'"},
        {{"--", "stray"}, 2, "unexpected argument 'stray'"},
        {{"--script", "/nonexistent/scenario"}, 1, "cannot read script '/nonexistent/scenario'"},
        {{"--script", directory}, 1, "cannot read script '" + directory + "': it is a directory"},
        {{"--port", std::to_string(holder.port())}, 1, "cannot listen on 127.0.0.1:"},
        {{"--host", "host.invalid"}, 1, "bad host 'host.invalid'"},
    };
    for (const Case& entry : cases)
    {
        TestServerProcess process(entry.args);
        EXPECT_EQ(process.waitForExit(10000), entry.status) << entry.message;
        const std::string output = process.output();
        // rfind with position 0 matches at the very start or not at all, so nothing may come
        // before the error, while details such as the system's reason may follow the expected
        // text.
        EXPECT_EQ(output.rfind("brenvad-testserver: error: " + entry.message, 0), 0u) << output;
        // A single line end means that no usage text or second message follows the error.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
}

// Each row looks at one stream of one run, so an option takes two rows: one for the stream that
// must hold the text and one for the stream that must stay empty.
TEST(TestServerProgram, HelpAndVersionGoToStandardOutput)
{
    using Stream = std::string (TestServerProcess::*)() const;
    const Stream out = &TestServerProcess::output;
    const Stream err = &TestServerProcess::errors;
    const std::tuple<std::string, Stream, int, std::string> cases[] = {
        {"--help", out, 0, "Usage: brenvad-testserver "},
        {"--help", err, 0, ""},
        {"--version", out, 0, "brenvad-testserver (Pelvaro) " PELVARO_VERSION + kNativeLineEnd},
        {"--version", err, 0, ""},
        {"--bogus", out, 2, ""},
        {"--bogus", err, 2, "brenvad-testserver: error: unknown option '--bogus' (see --help)" + kNativeLineEnd},
    };
    for (const auto& [args, stream, wantedStatus, wantedStart] : cases)
    {
        const char* const streamName = stream == out ? "standard output" : "standard error";
        // The streams must be kept apart here, or text on the wrong one could not be told from
        // text on the right one.
        TestServerProcess process({args}, TestServerProcess::Streams::Apart);
        EXPECT_EQ(process.waitForExit(10000), wantedStatus) << args;
        const std::string text = (process.*stream)();
        // An empty prefix would match whatever was written, so a stream that must stay silent is
        // compared as a whole.
        if (wantedStart.empty())
            EXPECT_EQ(text, "") << args << ", " << streamName;
        else
            EXPECT_EQ(text.rfind(wantedStart, 0), 0u) << args << ", " << streamName << ": " << text;
    }
}

namespace
{
std::string withoutBrackets(const std::string& address)
{
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        return address.substr(1, address.size() - 2);
    return address;
}

// Opening the socket is not enough: a system can support IPv6 and still have no ::1 to bind to.
// Port 0 lets the system choose a free one, so the probe cannot fail on a port in use.
bool hasIPv6Loopback()
{
    asio::io_context io;
    tcp::acceptor acceptor(io);
    asio::error_code error;
    acceptor.open(tcp::v6(), error);
    if (!error)
        acceptor.bind(tcp::endpoint(asio::ip::address_v6::loopback(), 0), error);
    return !error;
}

// Starts the server on `host`, expects it to say it listens on one of
// `shownAddresses`, connects there and expects the peer named the same way.
void expectListensAndNamesPeers(const char* host, const std::vector<std::string>& shownAddresses)
{
    const TemporaryFile emptyScenario;
    TestServerProcess process({"--host", host, "--script", emptyScenario.name()});
    ASSERT_TRUE(waitUntil([&] { return process.port() != 0; })) << host << ": " << process.output();
    const auto [shown, port] = listeningEndpoint(process.output());
    EXPECT_NE(std::find(shownAddresses.begin(), shownAddresses.end(), shown), shownAddresses.end())
        << host << ": " << process.output();

    asio::io_context io;
    tcp::socket client(io);
    asio::error_code error;
    // Connects to the address the server printed and not to `host`, since a name such as localhost
    // may stand for an address it does not listen on.
    const asio::ip::address address = asio::ip::make_address(withoutBrackets(shown), error);
    ASSERT_FALSE(error) << shown;
    client.connect(tcp::endpoint(address, port), error);
    ASSERT_FALSE(error) << host << ": " << error.message() << "; " << process.output();
    // The client's local port is the peer port the server sees. With port 50000 on ::1 the
    // expected line is "client [::1]:50000 connected".
    const std::string localPort = std::to_string(client.local_endpoint().port());
    const std::string connected = "client " + shown + ":" + localPort + " connected" + kNativeLineEnd;
    EXPECT_TRUE(waitForOutput(process, connected)) << connected << process.output();
    client.close();
    EXPECT_EQ(process.stop(), 0);
}
}  // namespace

TEST(TestServerProgram, ListensOnAnAddressOrAName)
{
    expectListensAndNamesPeers("127.0.0.1", {"127.0.0.1"});
    // Which loopback address localhost resolves to first depends on the system, so either is
    // accepted.
    expectListensAndNamesPeers("localhost", {"127.0.0.1", "[::1]"});
}

TEST(TestServerProgram, ShowsIPv6AddressesInBrackets)
{
    if (!hasIPv6Loopback())
        GTEST_SKIP() << "this machine has no IPv6 loopback address";
    expectListensAndNamesPeers("::1", {"[::1]"});
}
