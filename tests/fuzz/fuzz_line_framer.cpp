// The lines do not depend on how the stream is cut, and no byte goes
// unaccounted: every byte is in a line, in the unfinished rest, counted as cut
// from an over-long line, or is a line end (CR or LF).

#include "line_framer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
struct Framed
{
    std::vector<FramedLine> lines;
    FramedLine unfinished;
};

Framed frame(const char* data, size_t size, size_t maxLine, const std::vector<size_t>& cuts)
{
    LineFramer framer(maxLine);
    Framed framed;
    size_t start = 0;
    for (const size_t cut : cuts)
    {
        framer.feed(data + start, cut - start, framed.lines);
        start = cut;
    }
    framer.feed(data + start, size - start, framed.lines);
    framer.takeUnfinished(framed.unfinished);
    return framed;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks a line limit (0: the real one), the second how to cut.
    const size_t maxLine = input[0] == 0 ? LineFramer::kMaxLineBytes : input[0];
    const unsigned step = input[1] | 1;
    const char* data = reinterpret_cast<const char*>(input + 2);
    size -= 2;

    // The input's own bytes pick where it is cut, some points twice, so
    // that empty pieces are fed too.
    std::vector<size_t> cuts;
    for (size_t i = 0; i < size; ++i)
    {
        const unsigned mark = (static_cast<unsigned char>(data[i]) * step) % 11;
        if (mark < 3)
            cuts.push_back(i);
        if (mark == 0)
            cuts.push_back(i);
    }

    const Framed whole = frame(data, size, maxLine, {});
    const Framed pieces = frame(data, size, maxLine, cuts);
    check(whole.lines == pieces.lines);
    check(whole.unfinished == pieces.unfinished);

    size_t lineEnds = 0;
    for (size_t i = 0; i < size; ++i)
        lineEnds += data[i] == '\n' || data[i] == '\r';
    size_t carried = whole.unfinished.bytes.size() + whole.unfinished.bytesCut;
    for (const FramedLine& line : whole.lines)
    {
        check(line.bytes.size() <= maxLine);
        check(line.bytesCut == 0 || line.bytes.size() == maxLine);
        check(line.bytes.find_first_of("\r\n") == std::string::npos);
        carried += line.bytes.size() + line.bytesCut;
    }
    check(carried + lineEnds == size);
    return 0;
}
