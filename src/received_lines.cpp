/*
 * Works off received lines in the order of their arrival. handleUntil finishes a long line in
 * progress first, then handleNext takes lines from the queue until one is long again and becomes
 * m_longLine.
 */
#include "received_lines.h"

void ReceivedLines::add(std::vector<FramedLine>& lines)
{
    for (FramedLine& line : lines)
        m_waiting.push_back(std::move(line));
}

void ReceivedLines::handleUntil(Clock::time_point until, bool showOther)
{
    while (!allHandled())
    {
        if (m_longLine && !finishLongLine(until))
            return;
        while (!m_longLine && !m_waiting.empty())
            handleNext(showOther);
    }
}

bool ReceivedLines::finishLongLine(Clock::time_point until)
{
    try
    {
        // At least one slice is handled even when `until` has already passed, so each call makes
        // progress.
        while (!m_longLine->advance(kLongLineSliceBytes))
        {
            if (Clock::now() >= until)
                return false;
        }
        m_handlers.longLine(*m_longLine);
    }
    catch (...)
    {
        m_handlers.failed(m_longLine->line());
    }
    // Also after a failure, or the same line would hold up those behind it.
    m_longLine.reset();
    return true;
}

void ReceivedLines::handleNext(bool showOther)
{
    // Taken off the queue before it is handled, so a line that throws is not tried again.
    FramedLine line = std::move(m_waiting.front());
    m_waiting.pop_front();
    try
    {
        if (line.bytes.size() >= kLongLineBytes)
            m_longLine = std::make_unique<LongLine>(std::move(line), showOther);
        else
            m_handlers.line(line);
    }
    catch (...)
    {
        m_handlers.failed(line);
    }
}
