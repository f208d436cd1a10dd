#include "line_framer.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* firstLineEnd(const char* data, size_t size)
{
    const char* const lf = static_cast<const char*>(std::memchr(data, '\n', size));
    // Searching for a CR only in front of the LF found finds the earlier of the two and scans no
    // further than needed.
    const char* const cr = static_cast<const char*>(std::memchr(data, '\r', lf ? lf - data : size));
    return cr ? cr : lf;
}
}  // namespace

// With a limit of at least 1, empty bytes mean that nothing was cut either, which takeUnfinished
// relies on.
LineFramer::LineFramer(size_t maxLineBytes) : m_maxLineBytes(std::max<size_t>(maxLineBytes, 1)) {}

void LineFramer::feed(const char* data, size_t size, std::vector<FramedLine>& lines)
{
    const char* const end = data + size;
    // Nothing read yet says whether a pending CR is followed by its LF.
    if (data == end)
        return;
    if (m_lastWasCr && *data == '\n')
        ++data;
    m_lastWasCr = false;

    while (data != end)
    {
        const size_t room = m_maxLineBytes - m_partial.bytes.size();
        const bool full = room == 0;
        const size_t span = full ? end - data : std::min<size_t>(end - data, room);
        const char* const stop = firstLineEnd(data, span);
        const char* const taken = stop ? stop : data + span;
        if (full)
            m_partial.bytesCut += taken - data;
        else
            appendToPartial(data, taken);
        data = taken;
        if (!stop)
            continue;
        endLine(lines);
        data = stop + 1;
        if (*stop == '\r')
        {
            if (data == end)
                m_lastWasCr = true;
            else if (*data == '\n')
                ++data;
        }
    }
}

void LineFramer::appendToPartial(const char* begin, const char* end)
{
    // Grown as a string grows, by doubling, but never past the limit: a
    // line at the limit would otherwise hold twice its room.
    std::string& bytes = m_partial.bytes;
    const size_t needed = bytes.size() + static_cast<size_t>(end - begin);
    if (needed > bytes.capacity())
        bytes.reserve(std::min(std::max(needed, 2 * bytes.capacity()), m_maxLineBytes));
    bytes.append(begin, end);
}

bool LineFramer::takeUnfinished(FramedLine& line)
{
    m_lastWasCr = false;
    if (m_partial.bytes.empty())
        return false;
    line = std::move(m_partial);
    m_partial = FramedLine();
    return true;
}

void LineFramer::endLine(std::vector<FramedLine>& lines)
{
    lines.push_back(std::move(m_partial));
    // Moving leaves bytesCut as it was, so the next line needs a fresh FramedLine.
    m_partial = FramedLine();
}
