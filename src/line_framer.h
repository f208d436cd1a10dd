#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Cuts a byte stream into lines. LF, CR LF and a lone CR all end a line; the
// line end is not part of the line. State carries across chunks, so the lines
// never depend on how the stream was cut into reads.
class LineFramer
{
public:
    // A line longer than this is handed on in pieces of this size, so a server
    // that never ends its line cannot exhaust memory; no byte is dropped.
    static constexpr std::size_t kMaxLineBytes = 16 * 1024 * 1024;

    explicit LineFramer(std::size_t maxLineBytes = kMaxLineBytes);

    // Appends every line that `data` completes to `lines`.
    void feed(const char* data, std::size_t size, std::vector<std::string>& lines);

    // Hands out the unfinished line, if any, when the stream has ended.
    bool takeUnfinished(std::string& line);

private:
    void endLine(std::vector<std::string>& lines);

    std::size_t m_maxLineBytes;
    std::string m_partial;
    bool m_lastWasCr = false;
};
