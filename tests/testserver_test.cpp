// Asio first: on Windows its socket headers must come before any that pull in
// windows.h.
#include <asio.hpp>

#include "demo_events.h"
#include "printable.h"
#include "scenario.h"
#include "server_lines.h"
#include "server_limits.h"
#include "server_options.h"
#include "server_replies.h"

#include "temporary_file.h"
#include "named_cases.h"
#include "repeated.h"
#include "socket_reading.h"
#include "testserver_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

namespace
{
bool parse(std::vector<std::string> args, ServerOptions& options, std::string& error)
{
    return parseServerOptions(args, options, error);
}
}  // namespace

TEST(ServerOptions, DefaultsAndValues)
{
    ServerOptions options;
    std::string error;
    ASSERT_TRUE(parse({}, options, error));
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, 9333);
    EXPECT_EQ(options.burstLines, 0);
    EXPECT_FALSE(options.stopAtEndOfInput);

    ASSERT_TRUE(parse({"--port", "0", "--interval=0.5", "--burst", "20000", "--user", "u", "--password=p:w",
                       "--stop-at-eof"},
                      options, error))
        << error;
    EXPECT_EQ(options.port, 0);
    EXPECT_DOUBLE_EQ(options.intervalSeconds, 0.5);
    ASSERT_TRUE(parse({"--interval", ".25"}, options, error)) << error;
    EXPECT_DOUBLE_EQ(options.intervalSeconds, 0.25);
    ASSERT_TRUE(parse({"--interval", "10."}, options, error)) << error;
    EXPECT_DOUBLE_EQ(options.intervalSeconds, 10);
    EXPECT_EQ(options.burstLines, 20000);
    EXPECT_EQ(options.user, "u");
    EXPECT_EQ(options.password, "p:w");
    EXPECT_TRUE(options.stopAtEndOfInput);
}

TEST(ServerOptions, FollowsGnuConventions)
{
    struct Case
    {
        std::vector<std::string> args;
        bool help, version;
        std::uint16_t port;
    };
    const Case cases[] = {
        {{"--help"}, true, false, 9333},
        {{"-h"}, true, false, 9333},
        {{"--version"}, false, true, 9333},
        {{"--port", "1", "--help", "--bogus"}, true, false, 1},  // nothing after --help is looked at
        {{"--port=7", "--"}, false, false, 7},                   // "--" ends the options
        {{"--po", "8"}, false, false, 8},                        // an unambiguous abbreviation
        {{"--vers"}, false, true, 9333},
    };
    for (const Case& entry : cases)
    {
        ServerOptions options;
        std::string error;
        ASSERT_TRUE(parse(entry.args, options, error)) << entry.args[0] << ": " << error;
        EXPECT_EQ(options.help, entry.help) << entry.args[0];
        EXPECT_EQ(options.version, entry.version) << entry.args[0];
        EXPECT_EQ(options.port, entry.port) << entry.args[0];
    }
}

TEST(ServerOptions, BadInputGivesOneClearLine)
{
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--p", "1"}, "ambiguous option '--p'"},
        {{"--help=yes"}, "option --help takes no value"},
        {{"--stop-at-eof=1"}, "option --stop-at-eof takes no value"},
        {{"--port"}, "option --port needs a value"},
        {{"--port", "65536"}, "bad port '65536'"},
        {{"--port", "9x"}, "bad port '9x'"},
        {{"--port", "-1"}, "bad port '-1'"},
        {{"--port="}, "bad port ''"},
        {{"--interval", "0"}, "bad interval '0'"},
        {{"--interval", "nan"}, "bad interval 'nan'"},
        {{"--interval", "0x10"}, "bad interval '0x10'"},
        {{"--interval", "1e1"}, "bad interval '1e1'"},
        {{"--interval", " 5"}, "bad interval ' 5'"},
        {{"--interval", "1.2.3"}, "bad interval '1.2.3'"},
        {{"--interval", "."}, "bad interval '.'"},
        {{"--burst", "0"}, "bad burst size '0'"},
        {{"--host="}, "the host must not be empty"},
        {{"--script="}, "the script name must not be empty"},
        {{"--script", "a", "--burst", "3"}, "--script and --burst exclude each other"},
        {{"scenario.txt"}, "unexpected argument 'scenario.txt'"},
        {{"--", "--port", "1"}, "unexpected argument '--port'"},
    };
    for (const auto& [args, message] : cases)
    {
        ServerOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << message;
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(Scenario, ParsesEveryStepKind)
{
    std::istringstream input("# a session\n\nsend 300:a:b:c:d:41\r\nwait 250\nsendhex 0d0a00ff\nsend\nclose\n");
    std::vector<ScenarioStep> steps;
    std::string error;
    ASSERT_TRUE(parseScenario(input, steps, error)) << error;
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].kind, ScenarioStep::Kind::Send);
    EXPECT_EQ(steps[0].bytes, "300:a:b:c:d:41\n");
    EXPECT_EQ(steps[1].kind, ScenarioStep::Kind::Wait);
    EXPECT_EQ(steps[1].pause, std::chrono::milliseconds(250));
    EXPECT_EQ(steps[2].bytes, std::string("\r\n\0\xff", 4));
    EXPECT_EQ(steps[3].bytes, "\n");
    EXPECT_EQ(steps[4].kind, ScenarioStep::Kind::Close);
}

TEST(Scenario, IndentedCommentsAreSkippedAndAnInlineHashIsText)
{
    std::istringstream input("  # indented comment\n\t# tab\n   \n  send 101:Kanal #2:kein Signal # seit 30 s\n"
                             "\twait 5\r\nsend #\n");
    std::vector<ScenarioStep> steps;
    std::string error;
    ASSERT_TRUE(parseScenario(input, steps, error)) << error;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].bytes, "101:Kanal #2:kein Signal # seit 30 s\n");
    EXPECT_EQ(steps[1].pause, std::chrono::milliseconds(5));
    EXPECT_EQ(steps[2].bytes, "#\n");
}

TEST(Scenario, LoadingNamesTheFileAndWhatIsWrong)
{
#ifdef _WIN32
    const std::string kBelowAFileError = "No such file";  // Windows has no "not a directory" for it
#else
    const std::string kBelowAFileError = "Not a directory";
#endif
    const std::string directory = ::testing::TempDir();
    const std::string stem = directory + "/pelvaro-" + std::to_string(::getpid());
    const std::string good = stem + "-good-scenario.txt";
    const std::string bad = stem + "-bad-scenario.txt";
    std::ofstream(good) << "send 205:Status\nclose\n";
    std::ofstream(bad) << "send x\nshout\n";
    std::vector<ScenarioStep> steps;
    std::string error;
    EXPECT_TRUE(loadScenario(good, steps, error)) << error;
    EXPECT_EQ(steps.size(), 2u);

    const std::pair<std::string, std::string> cases[] = {
        {directory, "cannot read script '" + directory + "': it is a directory"},
        {stem + "-missing", "cannot read script '" + stem + "-missing': No such file"},
        {good + "/below-a-file", "cannot read script '" + good + "/below-a-file': " + kBelowAFileError},
        {bad, "script '" + bad + "', line 2: unknown step 'shout'"},
    };
    for (const auto& [path, message] : cases)
    {
        std::vector<ScenarioStep> untouched;
        EXPECT_FALSE(loadScenario(path, untouched, error)) << path;
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
        EXPECT_TRUE(untouched.empty()) << path;
    }
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

TEST(Scenario, FaultsNameTheirLine)
{
    const std::pair<std::string, std::string> cases[] = {
        {"send x\nwait soon\n", "line 2: wait needs milliseconds"},
        {"sendhex 4\n", "line 1: sendhex needs an even number"},
        {"sendhex zz\n", "line 1: sendhex needs hex digits"},
        {"# ok\nshout 300\n", "line 2: unknown step 'shout'"},
        {"close extra\n", "line 1: close takes nothing after it: 'close extra'"},
        {"wait soon\n", "line 1: wait needs milliseconds as a whole number: 'wait soon'"},
        {"\x1b]0;PWNED\x07 x\n", "line 1: unknown step '\\x1b]0;PWNED\\x07' (send, sendhex, wait, close): "
                                   "'\\x1b]0;PWNED\\x07 x'"},
        {"sendhex " + std::string(100, 'g') + "\n", "line 1: sendhex needs hex digits only: 'sendhex ggg"},
        // A step word as long as the script is shown as short as the step.
        {std::string(1000, '\0') + "\n", "line 1: unknown step '" + repeated("\\x00", 40) + "...' "},
    };
    for (const auto& [text, message] : cases)
    {
        std::istringstream input(text);
        std::vector<ScenarioStep> steps;
        std::string error;
        EXPECT_FALSE(parseScenario(input, steps, error));
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

TEST(ServerReplies, EveryCommandGetsALineOfAnotherCode)
{
    const Account account{"leitstelle", "brenvad"};
    const char* commands[] = {"210", "203", "202", "299", "220:61:62", "220", "777:x", ""};
    for (const char* command : commands)
    {
        const Reply reply = replyToCommand(command, account, 1);
        ASSERT_FALSE(reply.line.empty()) << command;
        EXPECT_EQ(reply.line.back(), '\n');
        const LineKind kind = classifyLine(splitFields(convertBytesToText(reply.line.substr(0, reply.line.size() - 1))));
        EXPECT_EQ(kind, LineKind::Other) << reply.line;
    }
}

TEST(ServerReplies, LoginIsCheckedAndItsPasswordNeverLogged)
{
    const Account account{"leitstelle", "geheim\xe4"};
    // leitstelle / geheimä, hex as the client sends it.
    const Reply accepted = replyToCommand("220:6c6569747374656c6c65:67656865696de4", account, 1);
    EXPECT_EQ(accepted.line, "221:Anmeldung erfolgreich\n");
    EXPECT_EQ(accepted.log, "login 220:6c6569747374656c6c65:******** accepted");

    const char* refused[] = {"220:6c6569747374656c6c65:67656865696d", "220:6c6569747374656c6c65",
                             "220:zz:67656865696de4", "220::67656865696de4"};
    for (const char* line : refused)
    {
        const Reply reply = replyToCommand(line, account, 1);
        EXPECT_EQ(reply.line, "222:Anmeldung abgelehnt\n") << line;
        EXPECT_EQ(reply.log.find("67656865696d"), std::string::npos) << reply.log;
        EXPECT_NE(reply.log.find("********"), std::string::npos) << reply.log;
    }
}

TEST(DemoEvents, LinesDecodeIntoGermanAlarmBlocks)
{
    bool sawEach[4] = {};
    for (size_t i = 0; i < 8; ++i)
    {
        const std::string line = demoEventLine(i, "12.00.00");
        ASSERT_EQ(line.back(), '\n');
        const wxArrayString fields = splitFields(convertBytesToText(line.substr(0, line.size() - 1)));
        switch (classifyLine(fields))
        {
        case LineKind::Zvei:
            sawEach[0] = true;
            EXPECT_TRUE(buildAlarmBlock(kZveiLayout, fields).textDecoded) << line;
            EXPECT_EQ(fields.size(), 6u) << line;
            break;
        case LineKind::Fms:
            sawEach[1] = true;
            EXPECT_TRUE(buildAlarmBlock(kFmsLayout, fields).textDecoded) << line;
            EXPECT_EQ(fields.size(), 9u) << line;
            break;
        case LineKind::Pocsag:
            sawEach[2] = true;
            EXPECT_TRUE(buildAlarmBlock(kPocsagLayout, fields).textDecoded) << line;
            EXPECT_EQ(fields.size(), 6u) << line;
            break;
        default:
            sawEach[3] = true;
        }
    }
    EXPECT_TRUE(sawEach[0] && sawEach[1] && sawEach[2] && sawEach[3]);
    EXPECT_NE(demoEventLine(0, "x").find(":4272616e646d656c6465616e6c616765"), std::string::npos)
        << "the text travels as ISO-8859-1 hex";
}

TEST(DemoEvents, BurstLinesAreNumberedAlarms)
{
    const wxArrayString fields = splitFields(convertBytesToText(burstLine(4)));
    EXPECT_EQ(classifyLine(fields), LineKind::Fms);
    EXPECT_EQ(buildAlarmBlock(kFmsLayout, fields).text,
              "Zeit: 12.00.00, Kanal: 2, Kennung: 4, Status: 3, Baustufe: 2, Richtung: 0, TKI: 1\nText: 'Meldung 4'\n\n");
}

TEST(Printable, EscapesEveryByteThatIsNotPrintableAscii)
{
    const std::pair<std::string, std::string> cases[] = {
        {"220:abc 09", "220:abc 09"},
        {"\x1b]0;PWNED\x07", "\\x1b]0;PWNED\\x07"},
        {std::string("\0\r\n\t\x7f", 5), "\\x00\\x0d\\x0a\\x09\\x7f"},
        {"\xe4\x9b\xff", "\\xe4\\x9b\\xff"},
        {"a\\x1b", "a\\\\x1b"},  // a backslash of its own cannot pass for an escape
    };
    for (const auto& [bytes, shown] : cases)
        EXPECT_EQ(printable(bytes), shown);
}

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
        ASSERT_TRUE(waitForOutput(server, "listening on")) << server.output();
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
