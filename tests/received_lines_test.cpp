#include "received_lines.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// What the handlers saw, in order: a line's first bytes, "long:" and the
// long line's code, or "failed:" and the line's first bytes.
struct Seen
{
    std::vector<std::string> events;

    ReceivedLines::Handlers handlers()
    {
        return {[this](const FramedLine& line) {
                    if (line.bytes == "throws")
                        throw std::runtime_error("kaputt");
                    events.push_back(line.bytes);
                },
                [this](LongLine& line) { events.push_back("long:" + line.code().ToStdString()); },
                [this](const FramedLine& line) { events.push_back("failed:" + line.bytes.substr(0, 6)); }};
    }
};

std::vector<FramedLine> linesOf(std::initializer_list<std::string> texts)
{
    std::vector<FramedLine> lines;
    for (const std::string& text : texts)
        lines.push_back({text, 0});
    return lines;
}

// Shown in the Log, it is handled slice by slice.
const std::string kLongLine = "205:" + std::string(3 * kLongLineBytes, 'x');
}  // namespace

TEST(ReceivedLines, ALongLineTakesSeveralTurnsAndTheLinesAfterItWaitForIt)
{
    Seen seen;
    ReceivedLines received(seen.handlers());
    std::vector<FramedLine> lines = linesOf({"first", kLongLine, "after"});
    received.add(lines);
    // A turn whose time is up handles the long line's first slice only.
    received.handleUntil(ReceivedLines::Clock::now(), true);
    EXPECT_EQ(seen.events, std::vector<std::string>({"first"}));
    EXPECT_FALSE(received.allHandled());
    std::vector<FramedLine> more = linesOf({"later"});
    received.add(more);
    received.handleUntil(ReceivedLines::Clock::time_point::max(), true);
    EXPECT_EQ(seen.events, std::vector<std::string>({"first", "long:205", "after", "later"}));
    EXPECT_TRUE(received.allHandled());
}

TEST(ReceivedLines, ALineThatThrowsIsReportedAndTheRestAreHandled)
{
    Seen seen;
    ReceivedLines received(seen.handlers());
    std::vector<FramedLine> lines = linesOf({"throws", "next"});
    received.add(lines);
    received.handleUntil(ReceivedLines::Clock::time_point::max(), false);
    EXPECT_EQ(seen.events, std::vector<std::string>({"failed:throws", "next"}));
}
