#pragma once

#include <chrono>
#include <istream>
#include <string>
#include <vector>

// A scenario replays a session to every client, one step after another:
//   send TEXT      sends TEXT and a line feed
//   sendhex HEX    sends the bytes HEX stands for, nothing added (CR, NUL, half lines ...)
//   wait MS        pauses MS milliseconds
//   close          closes the connection
// Blank lines and lines starting with # are ignored.
struct ScenarioStep
{
    enum class Kind { Send, Wait, Close };
    Kind kind;
    std::string bytes;
    std::chrono::milliseconds pause{0};
};

// False, with the line number and the fault in `error`, on a line it cannot read.
bool parseScenario(std::istream& input, std::vector<ScenarioStep>& steps, std::string& error);
