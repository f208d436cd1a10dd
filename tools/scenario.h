#pragma once

#include <chrono>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// A scenario replays a session to every client, one step after another:
//   send TEXT      sends TEXT and a line feed
//   sendhex HEX    sends the bytes HEX stands for, nothing added (CR, NUL, half lines ...)
//   wait MS        pauses MS milliseconds
//   close          closes the connection
// Spaces and tabs before a step are ignored, and so are blank lines and lines
// whose first other character is #. A # anywhere else is text: `send` sends
// it, since alarm and status texts may hold one.
struct ScenarioStep
{
    enum class Kind { Send, Wait, Close };
    Kind kind;
    std::string bytes;
    std::chrono::milliseconds pause{0};
};

// False, with the line number and the fault in `error`, on a line it cannot read.
bool parseScenario(std::istream& input, std::vector<ScenarioStep>& steps, std::string& error);

// A script is read whole before it is played, so it is held to this size.
constexpr std::uintmax_t kMaxScriptBytes = 16 * 1024 * 1024;
// Why a script over that size is refused.
extern const char* const kScriptTooLarge;

// Reads and parses the scenario file at `path`. False, with one line naming
// the file in `error`, for what is not a regular file (a directory, a device,
// a pipe), for a file larger than kMaxScriptBytes, for one that cannot be
// opened or read, and for a line parseScenario refuses. Bytes of the script
// in `error` are escaped as printable() does.
bool loadScenario(const std::string& path, std::vector<ScenarioStep>& steps, std::string& error);
