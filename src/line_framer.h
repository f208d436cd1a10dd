#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One line as framed: its bytes and how many bytes past the length limit,
// up to the line end, were left out.
struct FramedLine
{
    std::string bytes;
    size_t bytesCut = 0;

    bool operator==(const FramedLine& other) const { return bytes == other.bytes && bytesCut == other.bytesCut; }
};

// Cuts a byte stream into lines. LF, CR LF and a lone CR all end a line; the
// line end is not part of the line. State carries across chunks, so the lines
// never depend on how the stream was cut into reads.
class LineFramer
{
public:
    // A line keeps at most this many bytes, so a server that never ends its
    // line cannot exhaust memory; the rest, up to the line end, is counted.
    static constexpr size_t kMaxLineBytes = 16 * 1024 * 1024;

    explicit LineFramer(size_t maxLineBytes = kMaxLineBytes);

    // Appends every line that `data` completes to `lines`.
    void feed(const char* data, size_t size, std::vector<FramedLine>& lines);

    // Hands out the unfinished line, if any, when the stream has ended.
    bool takeUnfinished(FramedLine& line);

    // The bytes of the line not ended yet, those past the limit included.
    size_t unfinishedBytes() const { return m_partial.bytes.size() + m_partial.bytesCut; }

private:
    void appendToPartial(const char* begin, const char* end);
    void endLine(std::vector<FramedLine>& lines);

    size_t m_maxLineBytes;
    FramedLine m_partial;
    bool m_lastWasCr = false;
};
