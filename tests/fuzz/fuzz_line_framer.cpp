// The lines do not depend on how the stream is cut, and no byte is lost: every
// byte is in a line, in the unfinished rest, or is a line end (CR or LF).

#include "line_framer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
struct Framed
{
    std::vector<std::string> lines;
    std::string unfinished;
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

    std::vector<size_t> cuts;
    for (size_t cut = step % 7; cut < size; cut += 1 + (cut * step) % 13)
        cuts.push_back(cut);

    const Framed whole = frame(data, size, maxLine, {});
    const Framed pieces = frame(data, size, maxLine, cuts);
    check(whole.lines == pieces.lines);
    check(whole.unfinished == pieces.unfinished);

    size_t lineEnds = 0;
    for (size_t i = 0; i < size; ++i)
        lineEnds += data[i] == '\n' || data[i] == '\r';
    size_t carried = whole.unfinished.size();
    for (const std::string& line : whole.lines)
    {
        check(line.size() <= maxLine);
        check(line.find_first_of("\r\n") == std::string::npos);
        carried += line.size();
    }
    check(carried + lineEnds == size);
    return 0;
}
