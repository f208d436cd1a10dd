#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the test server is told on its command line.
struct ServerOptions
{
    std::string host = "127.0.0.1";
    std::uint16_t port = 9333;
    double intervalSeconds = 2.0;  // demonstration stream: one event per interval
    std::string scriptPath;        // empty: no script
    long burstLines = 0;           // > 0: this many alarm lines to each client, as fast as it takes them
    std::string user = "leitstelle";
    std::string password = "brenvad";
    // Stop cleanly once standard input ends, as on SIGINT or SIGTERM.
    bool stopAtEndOfInput = false;
    bool help = false;     // --help seen: show kServerUsage, do nothing else
    bool version = false;  // --version seen: show serverVersionText(), do nothing else
};

// Reads the arguments after the program name the GNU way (getopt_long):
// "--name value" or "--name=value", unambiguous abbreviations, "--" ends the
// options. Stops at --help or --version. False, with one line in `error`, for
// an unknown option, a missing or bad value or a stray argument.
bool parseServerOptions(const std::vector<std::string>& args, ServerOptions& options, std::string& error);

extern const char* const kServerUsage;

// What --version prints: name, version, copyright and licence.
std::string serverVersionText();
