/*
 * Feeds byte streams to LineFramer and checks the lines it gives, the bytes it counts as cut from
 * an overlong line, and the line still unfinished at the end. A table of streams is cut at each
 * position, and random streams are fed in random chunks and compared with the same stream fed
 * whole. CR, LF and CR LF each end one line, wherever the chunks fall. A framer carries state from
 * one feed to the next, so each comparison starts with new ones.
 */
#include "line_framer.h"

#include <gtest/gtest.h>

#include <random>

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// FramedLine's own namespace, outside the unnamed one below.
void PrintTo(const FramedLine& line, std::ostream* out)
{
    *out << '"' << line.bytes << "\" + " << line.bytesCut << " cut";
}

namespace
{
using Lines = std::vector<FramedLine>;

Lines uncut(std::initializer_list<std::string> texts)
{
    Lines lines;
    for (const std::string& text : texts)
        lines.push_back({text, 0});
    return lines;
}

Lines frameWhole(const std::string& stream, LineFramer& framer)
{
    Lines lines;
    framer.feed(stream.data(), stream.size(), lines);
    return lines;
}

// A cut of 0 or of the stream's full size makes one of the two feeds empty, which must change
// nothing.
Lines frameInPieces(const std::string& stream, size_t cut, LineFramer& framer)
{
    Lines lines;
    framer.feed(stream.data(), cut, lines);
    framer.feed(stream.data() + cut, stream.size() - cut, lines);
    return lines;
}

struct FramingCase
{
    size_t maxLine;
    std::string stream;
    Lines lines;
    FramedLine unfinished;
};

// With a limit of 4, "205:xxxxxxxx300:alarm" has 21 bytes: "205:" is kept and 17 are counted as
// cut. "\n\r\n\r" gives three lines, so a final CR ends its line at once, and an LF that arrives
// with the next feed must not end another.
const FramingCase kCases[] = {
    {LineFramer::kMaxLineBytes, "", {}, {}},
    {LineFramer::kMaxLineBytes, "300:a\n", uncut({"300:a"}), {}},
    {LineFramer::kMaxLineBytes, "300:a\r\n", uncut({"300:a"}), {}},
    {LineFramer::kMaxLineBytes, "205:a\r206:b\n", uncut({"205:a", "206:b"}), {}},
    {LineFramer::kMaxLineBytes, "a\nb\r\nc\rd", uncut({"a", "b", "c"}), {"d", 0}},
    {LineFramer::kMaxLineBytes, "\n\r\n\r", uncut({"", "", ""}), {}},
    {LineFramer::kMaxLineBytes, "a\r\r\nb\n", uncut({"a", "", "b"}), {}},
    {LineFramer::kMaxLineBytes, "no end", {}, {"no end", 0}},
    {LineFramer::kMaxLineBytes, std::string("x\0y\n", 4), uncut({std::string("x\0y", 3)}), {}},
    {LineFramer::kMaxLineBytes, "\xff\xfe" "300\n", uncut({"\xff\xfe" "300"}), {}},
    // Past the limit the rest of the line is counted, never made a line.
    {4, "abcd\nefgh\r\n", uncut({"abcd", "efgh"}), {}},
    {4, "abcdefghij\nk\n", {{"abcd", 6}, {"k", 0}}, {}},
    {4, "205:xxxxxxxx300:alarm\r\n300:b\n", {{"205:", 17}, {"300:", 1}}, {}},
    {4, "abcdef\rg\n", {{"abcd", 2}, {"g", 0}}, {}},
    {4, "abcdef\r\n\n", {{"abcd", 2}, {"", 0}}, {}},
    {4, "abcdefgh", {}, {"abcd", 4}},
    {1, "xyz\n\n", {{"x", 2}, {"", 0}}, {}},
};
}  // namespace

TEST(LineFramer, LinesDoNotDependOnHowTheStreamIsCut)
{
    for (const FramingCase& c : kCases)
    {
        for (size_t cut = 0; cut <= c.stream.size(); ++cut)
        {
            LineFramer framer(c.maxLine);
            EXPECT_EQ(frameInPieces(c.stream, cut, framer), c.lines) << '"' << c.stream << "\" cut at " << cut;
            FramedLine unfinished;
            // The result is not checked here: where nothing is unfinished, the row expects the
            // empty line just as it was passed in.
            framer.takeUnfinished(unfinished);
            EXPECT_EQ(unfinished, c.unfinished) << '"' << c.stream << "\" cut at " << cut;
        }
        LineFramer byteByByte(c.maxLine);
        Lines lines;
        for (const char byte : c.stream)
            byteByByte.feed(&byte, 1, lines);
        EXPECT_EQ(lines, c.lines) << '"' << c.stream << '"';
    }
}

namespace
{
// A stream mostly of line ends, so that CR, LF and CR LF meet chunk
// boundaries often.
std::string randomStream(std::mt19937& random)
{
    // Single characters, not a string literal: no terminator is added, so the size is 4 and pick
    // draws 0 to 3, each byte equally likely.
    static const char kAlphabet[] = {'\r', '\n', 'a', '\0'};
    std::uniform_int_distribution<size_t> length(0, 40);
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 1);
    std::string stream(length(random), ' ');
    for (char& byte : stream)
        byte = kAlphabet[pick(random)];
    return stream;
}

// The stream fed in random chunks, empty ones among them.
Lines frameInRandomChunks(const std::string& stream, std::mt19937& random, LineFramer& framer)
{
    std::uniform_int_distribution<size_t> chunk(0, 4);
    Lines lines;
    // A chunk of 0 leaves the offset where it is; the loop goes on until later draws have used up
    // the stream.
    for (size_t offset = 0; offset < stream.size();)
    {
        const size_t size = std::min(chunk(random), stream.size() - offset);
        framer.feed(stream.data() + offset, size, lines);
        offset += size;
    }
    framer.feed(stream.data(), 0, lines);
    return lines;
}
}  // namespace

TEST(LineFramer, RandomChunksGiveTheLinesOfTheWholeStream)
{
    std::mt19937 random(20);  // fixed, so that a failure can be run again
    for (int run = 0; run < 20000; ++run)
    {
        const std::string stream = randomStream(random);
        // Limits this small are passed even by the short runs between line ends, so cut lines are
        // compared too.
        const size_t maxLine = std::uniform_int_distribution<size_t>(1, 4)(random);
        LineFramer whole(maxLine);
        LineFramer chunked(maxLine);
        const Lines expected = frameWhole(stream, whole);
        ASSERT_EQ(frameInRandomChunks(stream, random, chunked), expected) << "run " << run;
        FramedLine wholeRest;
        FramedLine chunkedRest;
        EXPECT_EQ(whole.takeUnfinished(wholeRest), chunked.takeUnfinished(chunkedRest)) << "run " << run;
        EXPECT_EQ(chunkedRest, wholeRest) << "run " << run;
    }
}

TEST(LineFramer, UnfinishedLineIsTakenOnce)
{
    LineFramer framer;
    EXPECT_EQ(frameWhole("300:a:b", framer), Lines{});
    FramedLine line;
    ASSERT_TRUE(framer.takeUnfinished(line));
    EXPECT_EQ(line, (FramedLine{"300:a:b", 0}));
    EXPECT_FALSE(framer.takeUnfinished(line));
}

TEST(LineFramer, CountsWhatALineOfManyMegabytesLeavesOut)
{
    LineFramer framer;
    const std::string chunk(1024 * 1024, 'x');
    Lines lines;
    const std::string head = "205:";
    framer.feed(head.data(), head.size(), lines);
    for (int i = 0; i < 40; ++i)
        framer.feed(chunk.data(), chunk.size(), lines);
    const std::string tail = "\n300:a\n";
    framer.feed(tail.data(), tail.size(), lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].bytes.size(), LineFramer::kMaxLineBytes);
    // The line has 4 + 40 * 1048576 = 41943044 bytes before its LF, and what is not kept must be
    // counted.
    EXPECT_EQ(lines[0].bytesCut, head.size() + 40 * chunk.size() - LineFramer::kMaxLineBytes);
    EXPECT_EQ(lines[1], (FramedLine{"300:a", 0}));
}

TEST(LineFramer, CountsTheUnfinishedLinePastItsLimitToo)
{
    LineFramer framer(3);
    std::vector<FramedLine> lines;
    EXPECT_EQ(framer.unfinishedBytes(), 0u);
    framer.feed("ab\ncdef", 7, lines);
    // The 4 bytes of "cdef" count in full, though the limit of 3 keeps "cde"; the LF then gives
    // that line with 1 cut.
    EXPECT_EQ(framer.unfinishedBytes(), 4u);
    framer.feed("\n", 1, lines);
    EXPECT_EQ(framer.unfinishedBytes(), 0u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (FramedLine{"cde", 1}));
}
