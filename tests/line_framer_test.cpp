#include "line_framer.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

Lines frameWhole(const std::string& stream, LineFramer& framer)
{
    Lines lines;
    framer.feed(stream.data(), stream.size(), lines);
    return lines;
}

Lines frameInPieces(const std::string& stream, size_t cut, LineFramer& framer)
{
    Lines lines;
    framer.feed(stream.data(), cut, lines);
    framer.feed(stream.data() + cut, stream.size() - cut, lines);
    return lines;
}

struct FramingCase
{
    std::string stream;
    Lines lines;
    std::string unfinished;
};

const FramingCase kCases[] = {
    {"", {}, ""},
    {"300:a\n", {"300:a"}, ""},
    {"300:a\r\n", {"300:a"}, ""},
    {"205:a\r206:b\n", {"205:a", "206:b"}, ""},
    {"a\nb\r\nc\rd", {"a", "b", "c"}, "d"},
    {"\n\r\n\r", {"", "", ""}, ""},
    {"a\r\r\nb\n", {"a", "", "b"}, ""},
    {"no end", {}, "no end"},
    {std::string("x\0y\n", 4), {std::string("x\0y", 3)}, ""},
    {"\xff\xfe" "300\n", {"\xff\xfe" "300"}, ""},
};
}  // namespace

TEST(LineFramer, LinesDoNotDependOnHowTheStreamIsCut)
{
    for (const FramingCase& c : kCases)
    {
        for (size_t cut = 0; cut <= c.stream.size(); ++cut)
        {
            LineFramer framer;
            EXPECT_EQ(frameInPieces(c.stream, cut, framer), c.lines) << "cut at " << cut;
            std::string unfinished;
            framer.takeUnfinished(unfinished);
            EXPECT_EQ(unfinished, c.unfinished) << "cut at " << cut;
        }
        LineFramer byteByByte;
        Lines lines;
        for (const char byte : c.stream)
            byteByByte.feed(&byte, 1, lines);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(LineFramer, UnfinishedLineIsTakenOnce)
{
    LineFramer framer;
    EXPECT_EQ(frameWhole("300:a:b", framer), Lines{});
    std::string line;
    ASSERT_TRUE(framer.takeUnfinished(line));
    EXPECT_EQ(line, "300:a:b");
    EXPECT_FALSE(framer.takeUnfinished(line));
}

TEST(LineFramer, OverlongLineIsHandedOnInPiecesWithoutLoss)
{
    LineFramer framer(4);
    EXPECT_EQ(frameWhole("abcdefghij\nk\n", framer), (Lines{"abcd", "efgh", "ij", "k"}));
}
