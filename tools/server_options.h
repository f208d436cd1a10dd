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
    bool help = false;
};

// False, with one line in `error`, for an unknown option or a bad value.
bool parseServerOptions(const std::vector<std::string>& args, ServerOptions& options, std::string& error);

extern const char* const kServerUsage;
