#include "server_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

const char* const kServerUsage =
    "usage: brenvad-testserver [--host ADDR] [--port N] [--interval SECONDS]\n"
    "                          [--script FILE | --burst N] [--user NAME] [--password WORD]\n"
    "\n"
    "A stand-in brenvad server for trying and testing Pelvaro.\n"
    "  --host ADDR         address to listen on (default 127.0.0.1)\n"
    "  --port N            port to listen on, 0 for any free one (default 9333)\n"
    "  --interval SECONDS  pause between events of the demonstration stream (default 2)\n"
    "  --script FILE       play FILE to every client instead of the demonstration stream\n"
    "  --burst N           send N alarm lines to every client as fast as it reads them\n"
    "  --user NAME         user name that a login must bring (default leitstelle)\n"
    "  --password WORD     password that a login must bring (default brenvad)\n";

namespace
{
bool parsePort(const std::string& text, std::uint16_t& port)
{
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
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    count = std::strtol(text.c_str(), nullptr, 10);
    return count > 0;
}

bool parseSeconds(const std::string& text, double& seconds)
{
    char* end = nullptr;
    errno = 0;
    seconds = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && errno == 0 && std::isfinite(seconds) && seconds >= 0.001 &&
           seconds <= 86400;
}
}  // namespace

bool parseServerOptions(const std::vector<std::string>& args, ServerOptions& options, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i)
    {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        const size_t equals = name.find('=');
        if (name.rfind("--", 0) == 0 && equals != std::string::npos)
        {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        if (name == "--help" || name == "-h")
        {
            options.help = true;
            continue;
        }
        const bool takesValue = name == "--host" || name == "--port" || name == "--interval" ||
                                name == "--script" || name == "--burst" || name == "--user" ||
                                name == "--password";
        if (!takesValue)
        {
            error = "unknown option '" + args[i] + "'";
            return false;
        }
        if (!hasValue)
        {
            if (i + 1 == args.size())
            {
                error = "option " + name + " needs a value";
                return false;
            }
            value = args[++i];
        }

        if (name == "--host")
            options.host = value;
        else if (name == "--port" && !parsePort(value, options.port))
            error = "bad port '" + value + "': give a number from 0 (any free port) to 65535";
        else if (name == "--interval" && !parseSeconds(value, options.intervalSeconds))
            error = "bad interval '" + value + "': give seconds from 0.001 to 86400";
        else if (name == "--script")
            options.scriptPath = value;
        else if (name == "--burst" && !parseCount(value, options.burstLines))
            error = "bad burst size '" + value + "': give a whole number from 1";
        else if (name == "--user")
            options.user = value;
        else if (name == "--password")
            options.password = value;
        if (!error.empty())
            return false;
    }
    if (options.host.empty())
    {
        error = "the host must not be empty";
        return false;
    }
    if (!options.scriptPath.empty() && options.burstLines > 0)
    {
        error = "--script and --burst exclude each other";
        return false;
    }
    return true;
}
