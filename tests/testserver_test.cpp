/*
 * Checks the building blocks of the test server by direct calls, without a socket or a child
 * process: options, scripts, replies, generated event lines and the escaping of output. Most tests
 * are tables of input and expected text, and error messages are matched as prefixes, so their
 * endings may change freely. Replies and event lines are fed through splitFields and classifyLine,
 * and alarms on through buildAlarmBlock, which ties what the server writes to what those functions
 * can read.
 */
#include "demo_events.h"
#include "printable.h"
#include "scenario.h"
#include "server_lines.h"
#include "server_options.h"
#include "server_replies.h"

#include "repeated.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
// Takes the arguments by value, so a test can pass a braced list or a row of a const table, and
// the row stays as it was.
bool parse(std::vector<std::string> args, ServerOptions& options, std::string& error)
{
    return parseServerOptions(args, options, error);
}
}  // namespace

// One `options` object goes through all the calls. The later ones name just the interval, yet
// port, burst size, user and password are checked after them, so parsing must leave options that
// are not on the command line as they were.
TEST(ServerOptions, DefaultsAndValues)
{
    ServerOptions options;
    std::string error;
    ASSERT_TRUE(parse({}, options, error));
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, 9333);
    EXPECT_EQ(options.burstLines, 0);
    EXPECT_FALSE(options.stopAtEndOfInput);

    // Mixes the two spellings of a value, "--port 0" and "--interval=0.5". The colon in the
    // password must survive, and 0 must pass as a port.
    ASSERT_TRUE(parse({"--port", "0", "--interval=0.5", "--burst", "20000", "--user", "u", "--password=p:w",
                       "--stop-at-eof"},
                      options, error))
        << error;
    EXPECT_EQ(options.port, 0);
    EXPECT_DOUBLE_EQ(options.intervalSeconds, 0.5);
    // A number may lack the digits before the point or, as in "10." below, those after it.
    ASSERT_TRUE(parse({"--interval", ".25"}, options, error)) << error;
    EXPECT_DOUBLE_EQ(options.intervalSeconds, 0.25);
    ASSERT_TRUE(parse({"--interval", "10."}, options, error)) << error;
    EXPECT_DOUBLE_EQ(options.intervalSeconds, 10);
    EXPECT_EQ(options.burstLines, 20000);
    EXPECT_EQ(options.user, "u");
    EXPECT_EQ(options.password, "p:w");
    EXPECT_TRUE(options.stopAtEndOfInput);
}

// Every row starts from fresh options, so a port of 9333 means that the row left the default
// alone.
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

// Each row has one fault, and its message must quote the offending option or value.
TEST(ServerOptions, BadInputGivesOneClearLine)
{
    // "--p" is ambiguous because both --port and --password begin with it, whereas "--po" fits one
    // option. 65536 is one past the largest 16-bit port. An interval may hold digits and one
    // point: "nan", "0x10", "1e1" and " 5" are refused although strtod would take them, and so is
    // 0.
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
        // The message has to fit on one line, and it comes without a line end of its own.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// Seven lines give five steps: the comment and the empty line leave no step behind.
TEST(Scenario, ParsesEveryStepKind)
{
    std::istringstream input("# a session\n\nsend 300:a:b:c:d:41\r\nwait 250\nsendhex 0d0a00ff\nsend\nclose\n");
    std::vector<ScenarioStep> steps;
    std::string error;
    ASSERT_TRUE(parseScenario(input, steps, error)) << error;
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].kind, ScenarioStep::Kind::Send);
    // The carriage return of a script with Windows line ends is dropped, and a send step ends in a
    // single "\n".
    EXPECT_EQ(steps[0].bytes, "300:a:b:c:d:41\n");
    EXPECT_EQ(steps[1].kind, ScenarioStep::Kind::Wait);
    EXPECT_EQ(steps[1].pause, std::chrono::milliseconds(250));
    // sendhex sends exactly the bytes it names and adds no line end. The length is given because
    // the NUL would otherwise end the literal after two bytes.
    EXPECT_EQ(steps[2].bytes, std::string("\r\n\0\xff", 4));
    // A send with nothing after it is an empty line, not an error.
    EXPECT_EQ(steps[3].bytes, "\n");
    EXPECT_EQ(steps[4].kind, ScenarioStep::Kind::Close);
}

// A "#" starts a comment only as the first character after any blanks. Six lines give three steps
// here: two comments and a line of spaces are skipped, and the "#" in both send steps goes out as
// text.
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

// A file that cannot be opened is reported with its path and the reason, a file with a bad step
// with its path and the line number.
TEST(Scenario, LoadingNamesTheFileAndWhatIsWrong)
{
#ifdef _WIN32
    const std::string kBelowAFileError = "No such file";  // Windows has no "not a directory" for it
#else
    const std::string kBelowAFileError = "Not a directory";
#endif
    const std::string directory = ::testing::TempDir();
    // The process id in the names keeps test runs that share the temporary directory from
    // overwriting each other's files.
    const std::string stem = directory + "/pelvaro-" + std::to_string(::getpid());
    const std::string good = stem + "-good-scenario.txt";
    const std::string bad = stem + "-bad-scenario.txt";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before loadScenario reads it.
    std::ofstream(good) << "send 205:Status\nclose\n";
    std::ofstream(bad) << "send x\nshout\n";
    std::vector<ScenarioStep> steps;
    std::string error;
    EXPECT_TRUE(loadScenario(good, steps, error)) << error;
    EXPECT_EQ(steps.size(), 2u);

    // The third row uses a regular file as if it were a directory, which fails for another reason
    // than a missing name.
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
        // A failed load must hand over no steps at all. The bad script shows this best: its first
        // line, "send x", is valid and only the second fails.
        EXPECT_TRUE(untouched.empty()) << path;
    }
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

TEST(Scenario, FaultsNameTheirLine)
{
    // Scripts are untrusted text, so the step is quoted in escaped and shortened form. Of the 1000
    // NULs the message shows 40, each as the four characters \x00, which makes 160 characters
    // before the dots.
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

// A reply must not be taken for an alarm, whatever the command was; unknown and empty commands get
// a line as well.
TEST(ServerReplies, EveryCommandGetsALineOfAnotherCode)
{
    const Account account{"leitstelle", "brenvad"};
    const char* commands[] = {"210", "203", "202", "299", "220:61:62", "220", "777:x", ""};
    for (const char* command : commands)
    {
        const Reply reply = replyToCommand(command, account, 1);
        // Must stop the test here: back() on an empty string is undefined, and size() - 1 below
        // would wrap.
        ASSERT_FALSE(reply.line.empty()) << command;
        EXPECT_EQ(reply.line.back(), '\n');
        // The line end is cut off before splitting, or it would become part of the last field.
        const LineKind kind = classifyLine(splitFields(convertBytesToText(reply.line.substr(0, reply.line.size() - 1))));
        EXPECT_EQ(kind, LineKind::Other) << reply.line;
    }
}

TEST(ServerReplies, LoginIsCheckedAndItsPasswordNeverLogged)
{
    // The password ends in the single byte 0xe4, so the comparison has to work on the raw bytes;
    // the same letter in UTF-8 would be two bytes and would not match.
    const Account account{"leitstelle", "geheim\xe4"};
    // leitstelle / geheimä, hex as the client sends it.
    const Reply accepted = replyToCommand("220:6c6569747374656c6c65:67656865696de4", account, 1);
    EXPECT_EQ(accepted.line, "221:Anmeldung erfolgreich\n");
    EXPECT_EQ(accepted.log, "login 220:6c6569747374656c6c65:******** accepted");

    // In order: a password short of its last byte, no password field, a user name that is not hex,
    // and an empty user name. The client gets the same answer to each, so it cannot tell which
    // part was wrong.
    const char* refused[] = {"220:6c6569747374656c6c65:67656865696d", "220:6c6569747374656c6c65",
                             "220:zz:67656865696de4", "220::67656865696de4"};
    for (const char* line : refused)
    {
        const Reply reply = replyToCommand(line, account, 1);
        EXPECT_EQ(reply.line, "222:Anmeldung abgelehnt\n") << line;
        // Searches for the digits that the full password and the shortened one share, so a leak of
        // either is found.
        EXPECT_EQ(reply.log.find("67656865696d"), std::string::npos) << reply.log;
        // The mask also appears in the row without a password, so the log does not depend on
        // whether one was sent.
        EXPECT_NE(reply.log.find("********"), std::string::npos) << reply.log;
    }
}

// Eight indices in a row must produce all three alarm kinds and at least one line of another kind.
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
            // textDecoded tells whether the hex text of the alarm could be turned back into
            // characters; the field counts include the code at the front of the line.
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
    // Without this check the test would pass even if the lines were all of one kind, since the
    // switch only checks the kinds that occur.
    EXPECT_TRUE(sawEach[0] && sawEach[1] && sawEach[2] && sawEach[3]);
    // The leading colon ties the match to the start of a field, so the text must begin there with
    // nothing before it.
    EXPECT_NE(demoEventLine(0, "x").find(":4272616e646d656c6465616e6c616765"), std::string::npos)
        << "the text travels as ISO-8859-1 hex";
}

// The number passed in comes back twice, as the Kennung and in the text, so a lost or repeated
// line in a burst can be recognised in the view.
TEST(DemoEvents, BurstLinesAreNumberedAlarms)
{
    const wxArrayString fields = splitFields(convertBytesToText(burstLine(4)));
    EXPECT_EQ(classifyLine(fields), LineKind::Fms);
    EXPECT_EQ(buildAlarmBlock(kFmsLayout, fields).text,
              "Zeit: 12.00.00, Kanal: 2, Kennung: 4, Status: 3, Baustufe: 2, Richtung: 0, TKI: 1\nText: 'Meldung 4'\n\n");
}

// The upper bound is 0x7e: DEL (0x7f) is escaped like the control bytes, and so are bytes from
// 0x80 up, even where they would form valid text in some encoding.
TEST(Printable, EscapesEveryByteThatIsNotPrintableAscii)
{
    // Line ends and tabs are escaped too, so a value that contains them cannot break a log line in
    // two. The third input needs its length because it starts with a NUL.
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
