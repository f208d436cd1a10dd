/*
 * Passes queued command bytes to the link in order and records what the link still holds
 * unacknowledged, so that a drop can add up both.
 */
#include "command_backlog.h"

#include <algorithm>

bool CommandBacklog::queue(const std::string& wire)
{
    // An empty queue takes a command of any size. With 524,280 bytes waiting, 8 more fit and 9 are
    // refused.
    if (!m_unsent.empty() && m_unsent.size() + wire.size() > kMaxUnsentBytes)
        return false;
    m_unsent += wire;
    return true;
}

bool CommandBacklog::flush()
{
    sendWhatFits();
    // Asked after the writes, so that the bytes just handed over are counted.
    countUnacknowledged();
    return !m_unsent.empty() || m_unacknowledged != 0;
}

LostCommands CommandBacklog::drop()
{
    LostCommands lost;
    lost.bytes = m_unsent.size() + m_unacknowledged;
    lost.exact = m_unacknowledgedKnown;
    m_unsent.clear();
    m_unacknowledged = 0;
    return lost;
}

void CommandBacklog::sendWhatFits()
{
    while (!m_unsent.empty())
    {
        const size_t room = m_link.roomForSending(m_largestWrite);
        if (room == 0)
            return;
        const size_t written = m_link.write(m_unsent.data(), std::min(m_unsent.size(), room));
        if (written == 0)
            return;
        // After a partial write the rest stays in front, keeping the byte order.
        m_unsent.erase(0, written);
    }
}

void CommandBacklog::countUnacknowledged()
{
    // Once the connection is closing the system can no longer say; the last
    // answer stands.
    size_t unacknowledged = 0;
    if (!m_link.countUnacknowledged(unacknowledged))
        return;
    m_unacknowledged = unacknowledged;
    m_unacknowledgedKnown = true;
}
