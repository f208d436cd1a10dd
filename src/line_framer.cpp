#include "line_framer.h"

#include <algorithm>
#include <cstring>

LineFramer::LineFramer(std::size_t maxLineBytes) : m_maxLineBytes(std::max<std::size_t>(maxLineBytes, 1)) {}

void LineFramer::feed(const char* data, std::size_t size, std::vector<std::string>& lines)
{
    const char* const end = data + size;
    if (m_lastWasCr && data != end && *data == '\n')
        ++data;
    m_lastWasCr = false;

    while (data != end)
    {
        const std::size_t room = m_maxLineBytes - m_partial.size();
        const std::size_t span = std::min<std::size_t>(end - data, room);
        const char* const lf = static_cast<const char*>(std::memchr(data, '\n', span));
        const char* const cr = static_cast<const char*>(std::memchr(data, '\r', lf ? lf - data : span));
        const char* const stop = cr ? cr : lf;
        if (!stop)
        {
            m_partial.append(data, span);
            data += span;
            if (m_partial.size() == m_maxLineBytes)
                endLine(lines);
            continue;
        }
        m_partial.append(data, stop);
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

bool LineFramer::takeUnfinished(std::string& line)
{
    m_lastWasCr = false;
    if (m_partial.empty())
        return false;
    line.swap(m_partial);
    m_partial.clear();
    return true;
}

void LineFramer::endLine(std::vector<std::string>& lines)
{
    lines.push_back(std::move(m_partial));
    m_partial.clear();
}
