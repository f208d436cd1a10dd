#include "scenario.h"

#include "hex_codec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
// The line without its indentation and without the CR of a CR LF end.
std::string stepText(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line.substr(std::min(line.size(), line.find_first_not_of(" \t")));
}

bool parseStep(const std::string& line, ScenarioStep& step, std::string& fault)
{
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (word == "send")
    {
        step = {ScenarioStep::Kind::Send, rest + "\n"};
        return true;
    }
    if (word == "sendhex")
    {
        if (rest.size() % 2 != 0)
        {
            fault = "sendhex needs an even number of hex digits";
            return false;
        }
        std::string bytes;
        try
        {
            convertHexToString(rest, bytes);
        }
        catch (const BadConversion&)
        {
            fault = "sendhex needs hex digits only";
            return false;
        }
        step = {ScenarioStep::Kind::Send, bytes};
        return true;
    }
    if (word == "wait")
    {
        if (rest.empty() || rest.size() > 9 || rest.find_first_not_of("0123456789") != std::string::npos)
        {
            fault = "wait needs milliseconds as a whole number";
            return false;
        }
        step = {ScenarioStep::Kind::Wait, "", std::chrono::milliseconds(std::stol(rest))};
        return true;
    }
    if (word == "close" && rest.empty())
    {
        step = {ScenarioStep::Kind::Close, ""};
        return true;
    }
    fault = "unknown step '" + word + "' (send, sendhex, wait, close)";
    return false;
}
}  // namespace

bool parseScenario(std::istream& input, std::vector<ScenarioStep>& steps, std::string& error)
{
    std::string raw;
    for (int number = 1; std::getline(input, raw); ++number)
    {
        const std::string line = stepText(raw);
        if (line.empty() || line[0] == '#')
            continue;
        ScenarioStep step{ScenarioStep::Kind::Send, ""};
        std::string fault;
        if (!parseStep(line, step, fault))
        {
            error = "line " + std::to_string(number) + ": " + fault;
            return false;
        }
        steps.push_back(step);
    }
    return true;
}

bool loadScenario(const std::string& path, std::vector<ScenarioStep>& steps, std::string& error)
{
    const std::string what = "cannot read script '" + path + "': ";
    std::error_code status;
    if (std::filesystem::is_directory(path, status))
    {
        error = what + "it is a directory";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = what + std::strerror(errno);
        return false;
    }
    std::vector<ScenarioStep> read;
    if (!parseScenario(file, read, error))
    {
        error = "script '" + path + "', " + error;
        return false;
    }
    if (file.bad())
    {
        error = what + "read error";
        return false;
    }
    steps = std::move(read);
    return true;
}
