#include "scenario.h"

#include "hex_codec.h"
#include "printable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// The line without its indentation and without the CR of a CR LF end.
// A script's lines may be as long as the script: each is cut in place.
void stepText(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    line.erase(0, std::min(line.size(), line.find_first_not_of(" \t")));
}

// The step as the script has it, for a message: escaped, and cut short if long.
std::string quoted(const std::string& line)
{
    const size_t kShown = 40;
    const std::string shown = printable(line.substr(0, kShown));
    return "'" + shown + (line.size() > kShown ? "...'" : "'");
}

bool parseSendHex(const std::string& hex, ScenarioStep& step, std::string& fault)
{
    if (hex.size() % 2 != 0)
    {
        fault = "sendhex needs an even number of hex digits";
        return false;
    }
    std::string bytes;
    try
    {
        convertHexToString(hex, bytes);
    }
    catch (const BadConversion&)
    {
        fault = "sendhex needs hex digits only";
        return false;
    }
    step = {ScenarioStep::Kind::Send, bytes};
    return true;
}

bool parseWait(const std::string& milliseconds, ScenarioStep& step, std::string& fault)
{
    if (milliseconds.empty() || milliseconds.size() > 9 ||
        milliseconds.find_first_not_of("0123456789") != std::string::npos)
    {
        fault = "wait needs milliseconds as a whole number";
        return false;
    }
    step = {ScenarioStep::Kind::Wait, "", std::chrono::milliseconds(std::stol(milliseconds))};
    return true;
}

bool parseKnownStep(const std::string& word, const std::string& rest, ScenarioStep& step, std::string& fault)
{
    if (word == "send")
    {
        step = {ScenarioStep::Kind::Send, rest + "\n"};
        return true;
    }
    if (word == "sendhex")
        return parseSendHex(rest, step, fault);
    if (word == "wait")
        return parseWait(rest, step, fault);
    if (word == "close")
    {
        step = {ScenarioStep::Kind::Close, ""};
        if (rest.empty())
            return true;
        fault = "close takes nothing after it";
        return false;
    }
    fault = "unknown step " + quoted(word) + " (send, sendhex, wait, close)";
    return false;
}

// A fault names the step as written, so that "close extra" is not taken for
// an unknown step "close".
bool parseStep(const std::string& line, ScenarioStep& step, std::string& fault)
{
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (parseKnownStep(word, rest, step, fault))
        return true;
    fault += ": " + quoted(line);
    return false;
}

// Reads at most kMaxScriptBytes + 1 bytes of `file` into `text`.
bool readBounded(std::istream& file, std::string& text)
{
    text.resize(static_cast<size_t>(kMaxScriptBytes) + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    return text.size() <= kMaxScriptBytes;
}

// Only a regular file has an end and a size: a device such as /dev/zero, or
// a pipe, could go on for ever.
bool checkScriptFile(const std::string& path, std::string& fault)
{
    std::error_code status;
    const std::filesystem::file_status type = std::filesystem::status(path, status);
    if (status)
        return true;  // opening it says why
    if (std::filesystem::is_directory(type))
        fault = "it is a directory";
    else if (!std::filesystem::is_regular_file(type))
        fault = "it is not a regular file";
    else if (std::filesystem::file_size(path, status) > kMaxScriptBytes && !status)
        fault = kScriptTooLarge;
    return fault.empty();
}
}  // namespace

const char* const kScriptTooLarge = "it is larger than 16 MiB, the limit for a script";

bool parseScenario(std::istream& input, std::vector<ScenarioStep>& steps, std::string& error)
{
    std::string raw;
    for (int number = 1; std::getline(input, raw); ++number)
    {
        stepText(raw);
        const std::string& line = raw;
        if (line.empty() || line[0] == '#')
            continue;
        ScenarioStep step{ScenarioStep::Kind::Send, ""};
        std::string fault;
        if (!parseStep(line, step, fault))
        {
            error = "line " + std::to_string(number) + ": " + fault;
            return false;
        }
        steps.push_back(std::move(step));
    }
    return true;
}

bool loadScenario(const std::string& path, std::vector<ScenarioStep>& steps, std::string& error)
{
    // The path is the operator's own, given on the command line.
    const std::string what = "cannot read script '" + path + "': ";
    std::string fault;
    if (!checkScriptFile(path, fault))
    {
        error = what + fault;
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = what + std::strerror(errno);
        return false;
    }
    std::string text;
    const bool small = readBounded(file, text);
    if (file.bad())
    {
        error = what + "read error";
        return false;
    }
    if (!small)
    {
        error = what + kScriptTooLarge;
        return false;
    }
    std::istringstream input(text);
    text = std::string();  // the stream holds a copy
    std::vector<ScenarioStep> read;
    if (!parseScenario(input, read, error))
    {
        error = "script '" + path + "', " + error;
        return false;
    }
    steps = std::move(read);
    return true;
}
