/*
 * Checks the bookkeeping that keeps text views bounded: when a view is due for trimming, how a
 * trim proceeds, how appended text is held as blocks, and how much text fits in a given time. The
 * checks use counts alone, with no window or text control. A ViewFill holds line ends, characters
 * and the marks where text may be cut; startIfDue sets a goal from it and the limits, and
 * takeSlice then cuts one mark at a time until underWay turns false. Only after that does
 * takeEndedTrimLines give the total, once.
 */
#include "hex_codec.h"
#include "named_cases.h"
#include "server_lines.h"
#include "view_table.h"
#include "view_trimming.h"

#include <gtest/gtest.h>

namespace
{
ViewFill fillOf(const wxString& shown)
{
    ViewFill fill;
    fill.add(makeDisplayable(shown));
    return fill;
}

// Scales the totals of one block instead of building the whole history as text. The marks stay
// empty, so the result suits needsTrimming but has nothing a trim could cut.
ViewFill timesOver(const ViewFill& fill, size_t times)
{
    ViewFill many;
    many.lineEnds = fill.lineEnds * times;
    many.chars = fill.chars * times;
    return many;
}

struct PageCase
{
    const char* page;
    const AlarmLayout* layout;
    std::string line;
};
}  // namespace

// How long each view keeps its history at one alarm a second on every page,
// with long alarms: full date and time and a 160-character text.
TEST(ViewLimits, ADayAndAHalfAtOneLongAlarmASecondOnEveryPageIsNeverTrimmed)
{
    // At one alarm a second this is 129,600 blocks for each page.
    const size_t dayAndAHalf = 36 * 60 * 60;
    std::string text;
    convertStringToHex(std::string(160, 'E'), text);
    const PageCase pages[] = {
        {"ZVEI", &kZveiLayout, "300:22.12.2026 05.33.11:12:25101:Alarm:" + text},
        {"FMS", &kFmsLayout, "310:22.12.2026 05.33.11:12:12345678:3:2:0:1:" + text},
        {"POCSAG", &kPocsagLayout, "320:22.12.2026 05.33.11:12:1234567:4:" + text},
    };
    for (const PageCase& c : pages)
    {
        const ViewFill block = fillOf(buildAlarmBlock(*c.layout, splitFields(c.line)).text);
        const ViewFill kept = timesOver(block, dayAndAHalf);
        EXPECT_FALSE(needsTrimming(kept, kAlarmViewLimits))
            << c.page << ": " << kept.lineEnds << " lines, " << kept.chars << " characters";
    }
}

TEST(ViewLimits, FiveDaysOfOneEchoedLineASecondAreNeverTrimmedFromTheLog)
{
    const size_t fiveDays = 5 * 24 * 60 * 60;
    const ViewFill echo = fillOf("205:" + wxString('e', 46) + "\n");
    // That is 432,000 lines, checked against the log's own limits, not those of the alarm views.
    EXPECT_FALSE(needsTrimming(timesOver(echo, fiveDays), kLogViewLimits));
}

namespace
{
// A view of `lines` lines of `lineLength` characters each, line end included,
// with a mark every `every` lines.
ViewFill filledView(size_t lines, size_t lineLength, size_t every)
{
    ViewFill fill;
    fill.lineEnds = lines;
    fill.chars = lines * lineLength;
    // When `every` divides `lines`, the last mark lands on the very end of the view; when `every`
    // is greater than `lines` there are no marks at all. The cases below rely on both.
    for (size_t at = every; at <= lines; at += every)
        fill.marks.push_back({at, at * lineLength, static_cast<long>(at * lineLength)});
    return fill;
}

struct TrimCase : NamedCase
{
    ViewLimits limits;
    size_t lines;
    size_t lineLength;
    size_t markEvery;
    size_t slices;        // how many slices the trim takes
    size_t linesRemoved;  // what its note counts
};

// Limits read as lines and characters that start a trim, then lines and characters to keep. With
// 101 lines and 50 to keep, 51 must go, and the first mark that covers them is at 60: six slices
// of 10. With 40 lines of 30 characters, 700 of 1200 characters must go, which takes 24 lines, or
// six marks of 4.
const TrimCase kTrimCases[] = {
    {"WithinTheLimitsNothingGoes", {100, 10000, 50, 5000}, 100, 10, 10, 0, 0},
    {"PastTheLineLimitDownToTheKeptLines", {100, 100000, 50, 50000}, 101, 10, 10, 6, 60},
    {"PastTheCharacterLimitDownToTheKeptCharacters", {1000, 1000, 500, 500}, 40, 30, 4, 6, 24},
    {"BothPastTheFartherOneDecides", {100, 1000, 90, 500}, 101, 10, 10, 6, 60},
    {"TooFewMarksTakesThemAll", {100, 100000, 50, 50000}, 119, 10, 60, 1, 60},
    {"NoMarksCutsNothing", {100, 100000, 50, 50000}, 120, 10, 500, 0, 0},
    // The last mark ends the block just appended, which no trim takes.
    {"TheMarkAtTheEndIsNeverCut", {100, 100000, 50, 50000}, 120, 10, 60, 1, 60},
    {"ABlockPastTheLimitsAloneStays", {100, 100000, 50, 50000}, 150, 10, 150, 0, 0},
};

}  // namespace

class ViewTrimTest : public testing::TestWithParam<TrimCase>
{};

TEST_P(ViewTrimTest, CutsMarkByMarkToTheKeptSizeAndCountsTheLines)
{
    const TrimCase& c = GetParam();
    ViewFill fill = filledView(c.lines, c.lineLength, c.markEvery);
    ViewTrim trim;
    trim.startIfDue(fill, c.limits);
    size_t slices = 0;
    long cutPositions = 0;
    while (trim.underWay())
    {
        ++slices;
        const ViewMark cut = trim.takeSlice(fill);
        // Each cut counts from the start of the text still left, since earlier slices have moved
        // it, so the sum of the cuts is the whole length removed.
        cutPositions += cut.position;
        EXPECT_EQ(cut.position, static_cast<long>(cut.lineEnds * c.lineLength)) << "cut at a line start";
        // A slice that removes at least one line can't come more often than there are lines, so a
        // trim that makes no progress fails here instead of looping forever.
        ASSERT_LE(slices, c.lines) << "the trim ends";
    }
    EXPECT_EQ(slices, c.slices);
    EXPECT_EQ(trim.takeEndedTrimLines(), c.linesRemoved);
    EXPECT_EQ(trim.takeEndedTrimLines(), 0u) << "each trim is counted once";
    EXPECT_EQ(fill.lineEnds, c.lines - c.linesRemoved);
    EXPECT_EQ(fill.chars, (c.lines - c.linesRemoved) * c.lineLength);
    EXPECT_EQ(cutPositions, static_cast<long>(c.linesRemoved * c.lineLength)) << "the view's positions shift with it";
    // Cases without a slice are exempt: a lone block of 150 lines stays over its limit of 100
    // because it has no mark that may be cut.
    EXPECT_FALSE(c.slices > 0 && needsTrimming(fill, c.limits)) << "a trim leaves the view within its limits";
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewTrimTest, testing::ValuesIn(kTrimCases),
                         caseName<TrimCase>);

TEST(ViewTrim, ATrimThatIsUnderWayIsNotStartedAfresh)
{
    const ViewLimits limits = {100, 100000, 50, 50000};
    ViewFill fill = filledView(101, 10, 10);
    ViewTrim trim;
    trim.startIfDue(fill, limits);
    trim.takeSlice(fill);
    // More text comes before the next slice, past the limit again.
    fill = filledView(fill.lineEnds + 30, 10, 10);
    // The first slice left 91 lines, and the view now has 121. A fresh start would have to remove
    // 71, up to the mark at 80, for nine slices in all; the goal of 60 set at first gives six.
    trim.startIfDue(fill, limits);
    size_t slices = 1;
    while (trim.underWay())
    {
        trim.takeSlice(fill);
        ++slices;
    }
    EXPECT_EQ(slices, 6u) << "the trim goes on to the mark it started for";
}

TEST(BlockText, KnowsWhereEachBlockEndsEvenWhenItsTextHoldsEmptyLines)
{
    BlockText blocks;
    blocks.add("Zeit: 1\nText: 'a\n\nb'\n\n");
    blocks.add(wxString());
    blocks.add("205:x\n");
    EXPECT_EQ(blocks.text(), "Zeit: 1\nText: 'a\n\nb'\n\n205:x\n");
    EXPECT_EQ(blocks.blockEnds(), (std::vector<size_t>{22, 28})) << "an empty block is none";
    blocks.clear();
    EXPECT_TRUE(blocks.empty());
    EXPECT_TRUE(blocks.blockEnds().empty());
}

TEST(BlockText, GivesUpItsOldestWholeBlocksThatFitAndAtLeastOne)
{
    BlockText blocks;
    blocks.add("aaaa\n");
    blocks.add("bb\n");
    blocks.add("cccccc\n");
    // The first two blocks take 5 + 3 = 8 characters; the third would make 15, past the room of 9.
    BlockText front = blocks.takeFront(9);
    EXPECT_EQ(front.text(), "aaaa\nbb\n");
    EXPECT_EQ(front.blockEnds(), (std::vector<size_t>{5, 8}));
    EXPECT_EQ(blocks.text(), "cccccc\n");
    EXPECT_EQ(blocks.blockEnds(), (std::vector<size_t>{7})) << "the rest counts from its own start";
    // Even with no room one block comes out, so a caller that keeps taking from a filled store
    // always gets on.
    front = blocks.takeFront(0);
    EXPECT_EQ(front.text(), "cccccc\n") << "a block longer than the room goes whole";
    EXPECT_TRUE(blocks.empty());
    EXPECT_TRUE(blocks.blockEnds().empty());
    EXPECT_TRUE(blocks.takeFront(100).empty());
}

TEST(AppendPace, FitsAsMuchTextAsTheLastAppendTookInTheTimeGiven)
{
    using std::chrono::milliseconds;
    AppendPace pace;
    EXPECT_EQ(pace.charsFitting(milliseconds(100)), AppendPace::kFirstChars) << "before the first append";
    EXPECT_EQ(pace.charsFitting(milliseconds(-5)), AppendPace::kFirstChars);
    pace.appended(2000, milliseconds(10));
    // 2000 characters in 10 ms is 200 a millisecond, hence 20,000 in 100 ms.
    EXPECT_EQ(pace.charsFitting(milliseconds(100)), 20000u);
    EXPECT_EQ(pace.charsFitting(milliseconds(0)), 0u);
    EXPECT_EQ(pace.charsFitting(milliseconds(-5)), 0u) << "a turn past its time";
    pace.appended(0, milliseconds(50));
    EXPECT_EQ(pace.charsFitting(milliseconds(100)), 20000u) << "nothing appended tells nothing";
    pace.appended(100, milliseconds(100));
    EXPECT_EQ(pace.charsFitting(milliseconds(100)), 100u) << "the last append's pace counts";
    pace.appended(100, AppendPace::Clock::duration::zero());
    // No time measured gives no finite pace, so only a lower bound is checked: more than the 100
    // that the append before it allowed.
    EXPECT_GT(pace.charsFitting(milliseconds(100)), 100u) << "an append too fast for the clock";
}
