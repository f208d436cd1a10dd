/*
 * Turns the command line into ServerOptions, or into a one-line error for the operator.
 * parseServerOptions lets getopt_long match the arguments against kLongOptions and gets an
 * OptionCode back; it sets the flags itself and passes options with a value to applyValue, which
 * calls the number parsers. The first error ends the parsing, and the options read up to then stay
 * changed. getopt_long keeps its place in globals such as optind, so two calls must not run at the
 * same time.
 */
#include "server_options.h"

#include "pelvaro_version.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

// The defaults, ranges and limits are typed in here, not taken from the constants and parsers that
// apply them, so a change to one of those needs the same change in this text.
const char* const kServerUsage =
    "Usage: brenvad-testserver [--host ADDR] [--port N] [--interval SECONDS]\n"
    "                          [--script FILE | --burst N] [--user NAME] [--password WORD]\n"
    "                          [--stop-at-eof]\n"
    "       brenvad-testserver --help | --version\n"
    "\n"
    "A stand-in brenvad server for trying and testing Pelvaro.\n"
    "  --host ADDR         address or host name to listen on (default 127.0.0.1)\n"
    "  --port N            port to listen on, 0 for any free one (default 9333)\n"
    "  --interval SECONDS  pause between events of the demonstration stream, in decimal\n"
    "                      seconds from 0.001 to 86400 (default 2)\n"
    "  --script FILE       play FILE to every client instead of the demonstration stream\n"
    "  --burst N           send N alarm lines to every client as fast as it reads them\n"
    "  --user NAME         user name that a login must bring (default leitstelle)\n"
    "  --password WORD     password that a login must bring (default brenvad)\n"
    "  --stop-at-eof       stop when standard input ends, as on SIGINT or SIGTERM\n"
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "A script must be a regular file of at most 16 MiB. It serves 64 clients at\n"
    "once and refuses more; it drops a client that sends a line over 512 KiB, one\n"
    "that lets over 1 MiB of replies pile up unread, and one that takes nothing\n"
    "for 10 s while over 1 MiB of the script is due to it.\n"
    "\n"
    "Exit status: 0 after a clean stop, 1 when it cannot read the script or\n"
    "listen, or its output is closed, 2 for a wrong command line.\n";

// The two macros must be string literals, since the compiler joins them with the literals beside
// them.
std::string serverVersionText()
{
    return "brenvad-testserver (Pelvaro) " PELVARO_VERSION "\n" PELVARO_COPYRIGHT "\n"
           "License: MIT. This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

namespace
{
enum OptionCode
{
    // The long option shares its code with the short -h, so one branch serves both. The codes
    // after it start at 256, beyond any character, and so cannot be mistaken for a short option or
    // for the '?' and ':' that getopt_long returns on errors.
    kHelp = 'h',
    kHost = 256,
    kPort,
    kInterval,
    kScript,
    kBurst,
    kUser,
    kPassword,
    kVersion,
    kStopAtEndOfInput,
};

// The row of nulls ends the table for getopt_long. Loops over the table meet that row too, and
// must test `name` before using it.
const option kLongOptions[] = {
    {"host", required_argument, nullptr, kHost},
    {"port", required_argument, nullptr, kPort},
    {"interval", required_argument, nullptr, kInterval},
    {"script", required_argument, nullptr, kScript},
    {"burst", required_argument, nullptr, kBurst},
    {"user", required_argument, nullptr, kUser},
    {"password", required_argument, nullptr, kPassword},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"stop-at-eof", no_argument, nullptr, kStopAtEndOfInput},
    {nullptr, 0, nullptr, 0},
};

bool parsePort(const std::string& text, std::uint16_t& port)
{
    // Digits only, so no sign or space gets through to strtol, and at most five of them: 00080 is
    // port 80, 000080 is refused, and 65536 fails the range check below.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 5)
        return false;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool parseCount(const std::string& text, long& count)
{
    // Nine digits at most, so that the value fits a long of 32 bits: 999999999 is below
    // 2147483647.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    count = std::strtol(text.c_str(), nullptr, 10);
    // Zero is refused, though `count` has been set to it by then.
    return count > 0;
}

// Decimal digits with at most one point, such as 2, 0.5 or .25: strtod alone
// would also take hex (0x10), exponents, "inf" and leading spaces.
bool isDecimal(const std::string& text)
{
    const size_t point = text.find('.');
    // Takes out the first point only. A second one stays and fails the digit test: 1.2.3 becomes
    // 12.3. A lone point leaves nothing and is refused, while 5. passes as 5.
    const std::string digits = point == std::string::npos ? text : text.substr(0, point) + text.substr(point + 1);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
}

bool parseSeconds(const std::string& text, double& seconds)
{
    if (!isDecimal(text))
        return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older value would
    // look like a failure.
    errno = 0;
    seconds = std::strtod(text.c_str(), &end);
    // The whole text must have been used up, and the value must lie in the range. `seconds` is
    // already overwritten when this is false.
    return end && *end == '\0' && errno == 0 && std::isfinite(seconds) && seconds >= 0.001 && seconds <= 86400;
}

std::string longNameOf(int code)
{
    for (const option& entry : kLongOptions)
        if (entry.name && entry.val == code)
            return std::string("--") + entry.name;
    // Reached for a code that has no row in the table, which is then shown as a short option: 'x'
    // gives -x.
    return std::string("-") + static_cast<char>(code);
}

// getopt_long reports an unknown option, an ambiguous one and a value given
// to one that takes none alike.
std::string unknownOptionError(const std::string& arg, int shortOption)
{
    if (arg.rfind("--", 0) != 0)
        return "unknown option '-" + std::string(1, static_cast<char>(shortOption)) + "'";
    // The name without its dashes and value: --po=1 gives "po". Without an "=" the count is still
    // huge after the subtraction, and substr stops at the end of the text.
    const std::string typed = arg.substr(2, arg.find('=') - 2);
    int matches = 0;
    const option* match = nullptr;
    // getopt_long accepts a shortened name if it fits one option, so the prefixes are counted here
    // in the same way: "p" fits port and password and is ambiguous, "po" fits port alone.
    for (const option& entry : kLongOptions)
        if (entry.name && std::string(entry.name).rfind(typed, 0) == 0)
        {
            ++matches;
            match = &entry;
        }
    if (matches > 1)
        return "ambiguous option '" + arg + "'";
    // One match means that the name itself was good, so for a flag the "=" is the fault: --help=1
    // ends here.
    if (matches == 1 && match->has_arg == no_argument && arg.find('=') != std::string::npos)
        return std::string("option --") + match->name + " takes no value";
    return "unknown option '" + arg + "'";
}

// MinGW's getopt_long reports a value given to an option that takes none the
// same way as a missing one; the value's "=" tells them apart.
std::string missingOrExtraValueError(const std::string& arg, int code)
{
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos)
        return "option " + longNameOf(code) + " takes no value";
    return "option " + longNameOf(code) + " needs a value";
}

// Returns the error text, empty on success. Host and script name are stored before they are
// checked, so a refused value can remain in `options`.
std::string applyValue(int code, const std::string& value, ServerOptions& options)
{
    switch (code)
    {
    case kHost:
        options.host = value;
        return value.empty() ? "the host must not be empty" : "";
    case kPort:
        if (!parsePort(value, options.port))
            return "bad port '" + value + "': give a number from 0 (any free port) to 65535";
        return "";
    case kInterval:
        if (!parseSeconds(value, options.intervalSeconds))
            return "bad interval '" + value + "': give decimal seconds from 0.001 to 86400";
        return "";
    case kScript:
        options.scriptPath = value;
        return value.empty() ? "the script name must not be empty" : "";
    case kBurst:
        if (!parseCount(value, options.burstLines))
            return "bad burst size '" + value + "': give a whole number from 1";
        return "";
    case kUser:
        options.user = value;
        return "";
    case kPassword:
        options.password = value;
        return "";
    }
    return "";
}
}  // namespace

bool parseServerOptions(const std::vector<std::string>& args, ServerOptions& options, std::string& error)
{
    // getopt_long expects the program's name first and starts reading at the argument after it.
    std::vector<std::string> storage = {"brenvad-testserver"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // getopt_long takes pointers to writable text. They point into the strings of `storage`, which
    // must not grow or change from here on.
    for (std::string& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    optind = 0;  // 0, not 1: getopt_long starts afresh, as the tests call it again and again
    opterr = 0;  // the messages below say it in one line
    int code;
    // The leading colon makes getopt_long return ':' for a missing value instead of '?', which
    // gives that case its own message; h stands for a short option without a value.
    while ((code = getopt_long(argc, argv.data(), ":h", kLongOptions, nullptr)) != -1)
    {
        if (code == '?')
            error = unknownOptionError(storage[static_cast<size_t>(optind - 1)], optopt);
        else if (code == ':')
            error = missingOrExtraValueError(storage[static_cast<size_t>(optind - 1)], optopt);
        else if (code == kHelp)
            options.help = true;
        else if (code == kVersion)
            options.version = true;
        else if (code == kStopAtEndOfInput)
            options.stopAtEndOfInput = true;
        else
            error = applyValue(code, optarg, options);
        // The text itself is the sign of failure, so `error` must be empty on entry: a leftover
        // would make a flag such as --stop-at-eof fail.
        if (!error.empty())
            return false;
        // Help and version end the parsing at once, so what follows them goes unchecked: --help
        // --port x succeeds, while --port x --help fails at the port.
        if (options.help || options.version)
            return true;
    }
    if (optind < argc)
    {
        error = "unexpected argument '" + storage[static_cast<size_t>(optind)] + "'";
        return false;
    }
    // Tested after the loop, when both values are known, so the order of the two options makes no
    // difference.
    if (!options.scriptPath.empty() && options.burstLines > 0)
    {
        error = "--script and --burst exclude each other";
        return false;
    }
    return true;
}
