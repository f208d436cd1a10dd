#pragma once

#include "line_framer.h"
#include "long_line.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The lines read and not yet handled, in the order they came. One of
// kLongLineBytes or more is handled in slices (LongLine) over several calls,
// so that it holds up no turn of the event loop for long; the lines after it
// wait for it.
class ReceivedLines
{
public:
    using Clock = std::chrono::steady_clock;

    // What handling a line does: `line` handles one of ordinary length,
    // `longLine` shows a long one once it is all handled, and `failed` runs
    // inside the catch when either threw, with the line.
    struct Handlers
    {
        std::function<void(const FramedLine&)> line;
        std::function<void(LongLine&)> longLine;
        std::function<void(const FramedLine&)> failed;
    };

    explicit ReceivedLines(Handlers handlers) : m_handlers(std::move(handlers)) {}

    // Queues `lines` behind those still waiting.
    void add(std::vector<FramedLine>& lines);
    bool allHandled() const { return !m_longLine && m_waiting.empty(); }
    // Handles the waiting lines in order until all are or `until` has
    // passed; `showOther` tells a long line whether a line of no alarm code
    // is shown.
    void handleUntil(Clock::time_point until, bool showOther);

private:
    // Handles the long line until it is done or `until` has passed; true
    // once it is done.
    bool finishLongLine(Clock::time_point until);
    void handleNext(bool showOther);

    Handlers m_handlers;
    std::unique_ptr<LongLine> m_longLine;
    std::deque<FramedLine> m_waiting;
};
