/*
 * Pins down how text is prepared for a text view and kept within bounds there. Raw text first
 * becomes displayable, with line ends made uniform, long runs broken and excess replaced by a
 * counted note. Whole blocks then queue in a BlockText, and a ViewFill counts what a view holds
 * and marks block ends where it may later be cut. A ViewTrim, started once the fill passes its
 * limits, cuts from mark to mark in slices and reports the lines removed once. AppendPace sizes
 * each append from the time earlier ones took. No window is needed: plain counts and computed
 * durations stand in for the control and the clock.
 */
#include "view_text.h"

#include "hex_codec.h"
#include "named_cases.h"
#include "server_lines.h"
#include "wx_printers.h"

#include <gtest/gtest.h>

TEST(DisplayableText, ShowsNulAsASign)
{
    EXPECT_EQ(makeDisplayable("plain\nlines\n"), "plain\nlines\n");
    // The length is given because the NUL would otherwise end the string after "a". In the
    // expected text the literal is split before "b", since b is a hex digit and would be read into
    // the \x80 escape.
    const wxString shown = makeDisplayable(convertBytesToText(std::string("a\0b", 3)));
    EXPECT_EQ(shown, wxString::FromUTF8("a\xe2\x90\x80" "b"));
}

TEST(DisplayableText, ShowsEveryCrAsOneLineEnd)
{
    // CR LF is one line end, but LF CR is two, as the CR there starts a pair of its own. So
    // "a\n\rb" and "a\r\n\nb" both show an empty line between a and b.
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb\r", "a\nb\n"},
        {"a\r\rb", "a\n\nb"},
        {"a\n\rb", "a\n\nb"},
        {"a\r\n\nb", "a\n\nb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeDisplayable(c.text), c.shown) << c.text;

    // A CR ends a run like an LF: the run after it starts anew.
    const wxString run(wxUniChar('x'), kDisplayBreakEvery);
    // Each run is exactly as long as a paragraph may get. Had a CR not reset the count, or been
    // counted as a character, an extra break would turn up here.
    EXPECT_EQ(makeDisplayable(run + "\r\n" + run + "\r" + run), run + "\n" + run + "\n" + run);
}

TEST(DisplayableText, KeepsParagraphsShort)
{
    const wxString run(wxUniChar('x'), 2500);
    // A run of 2500 is broken into 1000, 1000 and 500. The break comes only when another character
    // follows, so a run of exactly 1000 before a line end gains no empty line.
    EXPECT_EQ(makeDisplayable(run + "\nend"),
              wxString('x', 1000) + "\n" + wxString('x', 1000) + "\n" + wxString('x', 500) + "\nend");
    EXPECT_EQ(makeDisplayable(wxString('y', 1000) + "\n"), wxString('y', 1000) + "\n");

    const wxString huge = wxString('z', kMaxDisplayRun + 1234) + "\n" + "next\n";
    const wxString shown = makeDisplayable(huge);
    wxString expected;
    // Builds the pieces with a line end between them and none after the last, because the note
    // continues that last line. The count comes out right only while kMaxDisplayRun is a multiple
    // of kDisplayBreakEvery.
    for (size_t i = 0; i < kMaxDisplayRun / kDisplayBreakEvery; ++i)
        expected << (i ? "\n" : "") << wxString('z', kDisplayBreakEvery);
    expected << " ... (1234 Zeichen nicht angezeigt)\nnext\n";
    EXPECT_EQ(shown, expected);
}

TEST(DisplayableText, KeepsItsFirstAndLastLinesAndSaysHowManyItLeftOut)
{
    const wxString lineEnds(wxUniChar('\n'), kMaxDisplayLines);
    EXPECT_EQ(makeDisplayable(lineEnds), lineEnds) << "as many line ends as a view shows of one text";

    wxString numbered;
    for (int line = 1; line <= 5000; ++line)
        numbered << line << "\r\n";
    wxString expected;
    // The note counts as a line itself: 997 first lines, the note and the last 2 make 1000. Left
    // out are 5000 - 997 - 2 = 4001.
    for (int line = 1; line <= 997; ++line)
        expected << line << "\n";
    expected << "... (4001 Zeilen nicht angezeigt)\n4999\n5000\n";
    EXPECT_EQ(makeDisplayable(numbered), expected);

    const wxString block = "Zeit: t, Kanal: k, Schleife: s, Typ: y\nText: '" + wxString('\n', 8388000) + "'\n\n";
    // The block has 8388003 line ends: one after "Typ: y", 8388000 in the text, one after the
    // closing quote and one for the empty line. The first 997 kept are the Zeit line, the Text
    // line and 995 empty ones; the last 2 are the quote and the empty line, which leaves 8387004
    // out.
    EXPECT_EQ(makeDisplayable(block), "Zeit: t, Kanal: k, Schleife: s, Typ: y\nText: '\n" + wxString('\n', 995) +
                                          "... (8387004 Zeilen nicht angezeigt)\n'\n\n");

    // Lines made by breaking long runs count too, so that the lines bound
    // the characters.
    wxString longLines;
    for (int line = 0; line < 1500; ++line)
        longLines << wxString('x', 1500) << "\n";
    // Each line of 1500 characters is broken into 1000 and 500, so 1500 lines become 3000 and 3000
    // - 997 - 2 = 2001 are left out. The 997th is a piece of 1000, of which the check below looks
    // at the last 500 characters.
    const wxString shown = makeDisplayable(longLines);
    EXPECT_EQ(static_cast<size_t>(shown.Freq('\n')), kMaxDisplayLines);
    EXPECT_LE(shown.length(), kMaxDisplayLines * kMostDisplayLineChars);
    EXPECT_TRUE(shown.EndsWith(wxString('x', 500) + "\n... (2001 Zeilen nicht angezeigt)\n" + wxString('x', 1000) +
                               "\n" + wxString('x', 500) + "\n"))
        << shown.Right(200);
}

TEST(DisplayableText, CountsWhatNeverArrived)
{
    EXPECT_EQ(makeDisplayable("kurz", 14), "kurz ... (14 Zeichen nicht angezeigt)");
    // Before the line end that closes the text, of whichever kind.
    EXPECT_EQ(makeDisplayable("kurz\n", 14), "kurz ... (14 Zeichen nicht angezeigt)\n");
    EXPECT_EQ(makeDisplayable("kurz\r\n", 14), "kurz ... (14 Zeichen nicht angezeigt)\n");
    EXPECT_EQ(makeDisplayable("kurz\r", 14), "kurz ... (14 Zeichen nicht angezeigt)\n");
    // LF CR is two line ends, so the note goes before the second one, on the empty line between
    // them. With CR LF it goes before the pair.
    EXPECT_EQ(makeDisplayable("a\nkurz\n\r", 14), "a\nkurz\n ... (14 Zeichen nicht angezeigt)\n");
    EXPECT_EQ(makeDisplayable("\n", 14), " ... (14 Zeichen nicht angezeigt)\n");
    // Characters cut from an overlong run and characters that never arrived share one note: 6 + 14
    // = 20.
    const wxString shown = makeDisplayable(wxString('z', kMaxDisplayRun + 6), 14);
    EXPECT_TRUE(shown.EndsWith(wxString('z', kDisplayBreakEvery) + " ... (20 Zeichen nicht angezeigt)")) << shown.Right(80);
    EXPECT_EQ(makeDisplayable(wxString('z', kMaxDisplayRun + 6) + "\n", 14), shown + "\n");
}

TEST(DisplayableText, ShowsATextThatComesInPiecesAsIfItCameWhole)
{
    wxString numbered;
    // Every third line ends in a lone CR, the others in CR LF, and 1500 lines are enough to bring
    // in the note on lines left out. Some pieces therefore end between a CR and its LF, and that
    // pair must still count as one line end.
    for (int line = 1; line <= 1500; ++line)
        numbered << line << (line % 3 ? "\r\n" : "\r");
    const wxString texts[] = {
        "a\r\nb\r\n",
        "a\n\rb\r",
        wxString(wxUniChar('\n'), kMaxDisplayLines + 1),
        wxString(wxUniChar('\n'), kMaxDisplayLines) + "x",
        numbered,
        wxString('z', kMaxDisplayRun + 1234) + "\r\nnext\n",
        convertBytesToText(std::string("a\0b\r\xe4\xff", 7)) + wxString('y', 2500),
        "Zeit: t\nText: '" + wxString('\n', 20000) + "'\n\n",
    };
    for (const wxString& text : texts)
    {
        for (const size_t leftOut : {size_t(0), size_t(14)})
        {
            const wxString whole = makeDisplayable(text, leftOut);
            for (const size_t piece : {size_t(1), size_t(7), size_t(1000), size_t(4096)})
            {
                // The pieces as text and as wire bytes by turns.
                DisplayableText shown;
                for (size_t at = 0, count = 0; at < text.length(); at += piece, ++count)
                {
                    const wxString part = text.substr(at, piece);
                    std::string bytes;
                    // Odd pieces go in as bytes. One that cannot be converted falls back to text,
                    // so no piece is lost from the comparison.
                    if (count % 2 && convertTextToBytes(part, bytes))
                        shown.addBytes(bytes.data(), bytes.size());
                    else
                        shown.add(part);
                }
                // The number of characters that never arrived is known only at the end, so it is
                // given to take() and not with a piece.
                EXPECT_EQ(shown.take(leftOut), whole) << text.Left(40) << " in pieces of " << piece;
            }
        }
    }
}

namespace
{
ViewFill fillOf(const wxString& shown)
{
    // Counts the text as displayed, not as received, because breaks and notes add characters and
    // lines that the view has to hold.
    ViewFill fill;
    fill.add(makeDisplayable(shown));
    return fill;
}

// Scales the two counts instead of adding the same block over and over, 129600 times for a day and
// a half of seconds. The marks stay empty.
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
    const size_t dayAndAHalf = 36 * 60 * 60;
    std::string text;
    // The alarm lines carry their text in hex, so 160 characters take 320 on the wire;
    // buildAlarmBlock gets the line in that form.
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
    // The line is 4 + 46 + 1 = 51 characters long, so five days come to 432000 lines and 22032000
    // characters. Both must stay within the log's limits.
    const ViewFill echo = fillOf("205:" + wxString('e', 46) + "\n");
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
    // A mark holds the lines and characters before it and the control's position there. Where
    // `every` divides `lines`, the last mark falls on the very end of the text, as it does after a
    // block just appended.
    for (size_t at = every; at <= lines; at += every)
        fill.marks.push_back({at, at * lineLength, static_cast<long>(at * lineLength)});
    return fill;
}

struct TrimCase : NamedCase
{
    // In order: the lines and characters past which a trim starts, then the lines and characters
    // it cuts down to.
    ViewLimits limits;
    size_t lines;
    size_t lineLength;
    size_t markEvery;
    size_t slices;        // how many slices the trim takes
    size_t linesRemoved;  // what its note counts
};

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
        // takeSlice cuts the oldest stretch out of the fill and returns its mark, counted from the
        // start of the text as it stood before that slice. The marks left must shift each time:
        // six slices of 10 lines each give position 100, not 100, 200, 300, and the sum of 600 is
        // what a caller's own positions move by.
        const ViewMark cut = trim.takeSlice(fill);
        cutPositions += cut.position;
        EXPECT_EQ(cut.position, static_cast<long>(cut.lineEnds * c.lineLength)) << "cut at a line start";
        ASSERT_LE(slices, c.lines) << "the trim ends";
    }
    EXPECT_EQ(slices, c.slices);
    EXPECT_EQ(trim.takeEndedTrimLines(), c.linesRemoved);
    EXPECT_EQ(trim.takeEndedTrimLines(), 0u) << "each trim is counted once";
    EXPECT_EQ(fill.lineEnds, c.lines - c.linesRemoved);
    EXPECT_EQ(fill.chars, (c.lines - c.linesRemoved) * c.lineLength);
    EXPECT_EQ(cutPositions, static_cast<long>(c.linesRemoved * c.lineLength)) << "the view's positions shift with it";
    // Asked only where something was cut. A view without a usable mark stays past its limits, such
    // as 120 lines against a limit of 100.
    EXPECT_FALSE(c.slices > 0 && needsTrimming(fill, c.limits)) << "a trim leaves the view within its limits";
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewTrimTest, testing::ValuesIn(kTrimCases),
                         caseName<TrimCase>);

// A view one line past its limit of 100 lines, and a trim of it one slice in.
struct TrimUnderWay : testing::Test
{
    const ViewLimits limits = {100, 100000, 50, 50000};
    ViewFill fill = filledView(101, 10, 10);
    ViewTrim trim;

    void SetUp() override
    {
        trim.startIfDue(fill, limits);
        trim.takeSlice(fill);
    }
};

TEST_F(TrimUnderWay, IsNotStartedAfresh)
{
    // More text comes before the next slice, past the limit again.
    fill = filledView(fill.lineEnds + 30, 10, 10);
    trim.startIfDue(fill, limits);
    size_t slices = 1;
    while (trim.underWay())
    {
        trim.takeSlice(fill);
        ++slices;
    }
    EXPECT_EQ(slices, 6u) << "the trim goes on to the mark it started for";
}

namespace
{
// Adds `shown` to `fill` piece by piece as a view appends it, its control
// counting one position a character.
void addInPieces(ViewFill& fill, const BlockText& shown, const ViewLimits& limits)
{
    // The loop moves on only by what endOfPiece returns, so each piece must end beyond its
    // beginning. The mark is set after the piece is added, since it stands for the end of the text
    // so far.
    for (size_t begin = 0; begin < shown.text().length();)
    {
        const size_t end = fill.endOfPiece(shown, begin, limits);
        EXPECT_GT(end, begin);
        fill.add(shown.text().substr(begin, end - begin));
        if (fill.markIsDue(limits))
            fill.mark(static_cast<long>(fill.chars));
        begin = end;
    }
}
}  // namespace

TEST(ViewFill, MarksTheFirstBlockEndAfterAnEighthOfTheRoomBetweenKeptSizeAndLimit)
{
    // The room is 100 - 50 = 50 lines, and an eighth of it, rounded down, is 6. The room for
    // characters is too large to matter here.
    const ViewLimits limits = {100, 100000, 50, 50000};  // a mark every 6 lines
    BlockText shown;
    for (int block = 0; block < 4; ++block)
        shown.add("205:x\n");
    shown.add("a\nb\nc\n");
    for (int block = 0; block < 16; ++block)
        shown.add("205:x\n");
    ViewFill fill;
    addInPieces(fill, shown, limits);
    EXPECT_EQ(fill.lineEnds, 23u);
    EXPECT_EQ(fill.chars, shown.text().length());
    std::vector<size_t> markedLines;
    for (const ViewMark& mark : fill.marks)
    {
        markedLines.push_back(mark.lineEnds);
        EXPECT_EQ(mark.position, static_cast<long>(mark.chars));
    }
    // Four blocks of one line make 4, and the block of three takes the count past 6 to 7, where
    // the first mark goes. The next ones follow 6 lines apart at 13 and 19; the 23 lines end
    // before 25.
    EXPECT_EQ(markedLines, (std::vector<size_t>{7, 13, 19})) << "a block of three lines is not split";
}

TEST(ViewFill, MarksOnlyWhereALineStarts)
{
    // The characters decide here: an eighth of 16 - 8 is 1. Only the missing line end can then
    // hold a mark back.
    const ViewLimits limits = {100, 16, 50, 8};  // a mark every character
    ViewFill fill;
    fill.add("abc");
    EXPECT_FALSE(fill.markIsDue(limits)) << "the text goes on on this line";
    fill.add("\n");
    EXPECT_TRUE(fill.markIsDue(limits));
    fill.mark(4);
    EXPECT_FALSE(fill.markIsDue(limits)) << "nothing since the last mark";
}

TEST(BlockText, KnowsWhereEachBlockEndsEvenWhenItsTextHoldsEmptyLines)
{
    BlockText blocks;
    blocks.add("Zeit: 1\nText: 'a\n\nb'\n\n");
    blocks.add(wxString());
    blocks.add("205:x\n");
    EXPECT_EQ(blocks.text(), "Zeit: 1\nText: 'a\n\nb'\n\n205:x\n");
    // The first block is 22 characters long including the empty line within its text, and the
    // second adds 6. The ends are recorded as blocks are added, because an empty line in the text
    // looks just like the one that closes an alarm.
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
    // Blocks of 5 and 3 characters fit into 9; the third would make 15. Its end, 15 in the whole
    // text, becomes 7 once the first 8 characters are gone.
    BlockText front = blocks.takeFront(9);
    EXPECT_EQ(front.text(), "aaaa\nbb\n");
    EXPECT_EQ(front.blockEnds(), (std::vector<size_t>{5, 8}));
    EXPECT_EQ(blocks.text(), "cccccc\n");
    EXPECT_EQ(blocks.blockEnds(), (std::vector<size_t>{7})) << "the rest counts from its own start";
    // At least one block is handed over even when there is no room, so that a caller emptying the
    // queue always gets on.
    front = blocks.takeFront(0);
    EXPECT_EQ(front.text(), "cccccc\n") << "a block longer than the room goes whole";
    EXPECT_TRUE(blocks.empty());
    EXPECT_TRUE(blocks.blockEnds().empty());
    EXPECT_TRUE(blocks.takeFront(100).empty());
}

namespace
{
// Blocks of 2, 3 and 1 lines (5, 8 and 4 characters), kept within limits.
struct DropCase : NamedCase
{
    size_t lineEnds;
    size_t chars;
    const char* kept;
    // Counted in lines, not in blocks or characters.
    size_t dropped;
};

// All three blocks make 6 lines and 17 characters. Without the oldest, 4 lines and 12 characters
// are left: enough for a limit of 4 lines, but past one of 11 characters or 3 lines, so the second
// block goes too, 5 lines in all.
const DropCase kDropCases[] = {
    {"AllFit", 6, 20, "a\nbb\nc\ndd\nee\nfff\n", 0},
    {"TheLineLimitCutsTheOldest", 4, 20, "c\ndd\nee\nfff\n", 2},
    {"TheCharacterLimitCutsTheOldest", 6, 11, "fff\n", 5},
    {"ABlockIsNeverSplit", 3, 20, "fff\n", 5},
    {"TheNewestStaysPastBothLimits", 0, 0, "fff\n", 5},
};
}  // namespace

class BlockDropTest : public testing::TestWithParam<DropCase>
{};

TEST_P(BlockDropTest, DropsTheOldestWholeBlocksBeyondTheKeptSize)
{
    const DropCase& c = GetParam();
    BlockText blocks;
    blocks.add("a\nbb\n");
    blocks.add("c\ndd\nee\n");
    blocks.add("fff\n");
    EXPECT_EQ(blocks.lineEnds(), 6u);
    EXPECT_EQ(blocks.dropOldestBeyond(c.lineEnds, c.chars), c.dropped);
    EXPECT_EQ(blocks.text(), c.kept);
    EXPECT_EQ(blocks.lineEnds(), 6 - c.dropped);
    // Catches ends still counted from the old start: after the first block is dropped, the last
    // end must be 12, not 17.
    EXPECT_EQ(blocks.blockEnds().back(), blocks.text().length()) << "the block ends count from the new start";
    // What is left still gives up whole blocks.
    EXPECT_EQ(blocks.takeFront(0).lineEnds() + blocks.lineEnds(), 6 - c.dropped);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockDropTest, testing::ValuesIn(kDropCases), caseName<DropCase>);

TEST_F(TrimUnderWay, TakingAllCountsItAndTheTextThatNeverCame)
{
    ASSERT_TRUE(trim.underWay());
    trim.takeAll(fill, 7);
    EXPECT_FALSE(trim.underWay());
    // The 10 lines already cut by the fixture's slice, the 91 still in the view and the 7 that
    // never reached it.
    EXPECT_EQ(trim.takeEndedTrimLines(), 101u + 7u) << "every line that went, in one count";
    EXPECT_EQ(fill.lineEnds, 0u);
    EXPECT_EQ(fill.chars, 0u);
    EXPECT_TRUE(fill.marks.empty());
    EXPECT_TRUE(fill.endsWithLineEnd);
    trim.takeAll(fill, 0);
    EXPECT_EQ(trim.takeEndedTrimLines(), 0u) << "an empty view loses nothing";
}

TEST(AppendPace, FitsAsMuchTextAsTheLastAppendTookInTheTimeGiven)
{
    using std::chrono::milliseconds;
    AppendPace pace;
    EXPECT_EQ(pace.charsFitting(milliseconds(100)), AppendPace::kFirstChars) << "before the first append";
    EXPECT_EQ(pace.charsFitting(milliseconds(-5)), AppendPace::kFirstChars);
    // 2000 characters in 10 ms are 200 a millisecond, hence 20000 in 100 ms. Until an append has
    // been measured, the time given makes no difference.
    pace.appended(2000, milliseconds(10));
    EXPECT_EQ(pace.charsFitting(milliseconds(100)), 20000u);
    EXPECT_EQ(pace.charsFitting(milliseconds(0)), 0u);
    EXPECT_EQ(pace.charsFitting(milliseconds(-5)), 0u) << "a turn past its time";
    pace.appended(0, milliseconds(50));
    EXPECT_EQ(pace.charsFitting(milliseconds(100)), 20000u) << "nothing appended tells nothing";
    pace.appended(100, milliseconds(100));
    EXPECT_EQ(pace.charsFitting(milliseconds(100)), 100u) << "the last append's pace counts";
    // A duration of zero gives no pace to divide by, yet the estimate must still rise above the
    // 100 of the slower append before it.
    pace.appended(100, AppendPace::Clock::duration::zero());
    EXPECT_GT(pace.charsFitting(milliseconds(100)), 100u) << "an append too fast for the clock";
}

// Reads of 200,000 characters for a view whose appends take a time of their
// own besides 1 µs a character, each shown as the event loop's turns show
// them: a turn's first append, in blocks of 250 characters, and the next turn
// only after it. The times stray by a tenth either way.
TEST(AppendPace, ShowsAReadInAFewPiecesWhateverAnAppendCosts)
{
    using Micros = std::chrono::duration<double, std::micro>;
    constexpr double kTurnMicros = 100000;
    constexpr size_t kBlockChars = 250;
    constexpr size_t kReadChars = 200000;
    // At 300 ms of its own, an append overruns the turn of 100 ms however small it is. Sizing by
    // time alone would then shrink the pieces and add that cost many times over, so the number of
    // pieces has to be bounded instead.
    for (const double ownMicros : {0.0, 10000.0, 90000.0, 300000.0})
    {
        SCOPED_TRACE(testing::Message() << "each append's own cost " << ownMicros / 1000 << " ms");
        AppendPace pace;
        size_t appends = 0;
        double longestMicros = 0;
        for (int read = 0; read < 20; ++read)
        {
            size_t waiting = kReadChars;
            // Told once a read, before its first piece, how much has piled up; the bound on the
            // number of pieces refers to this amount.
            pace.waiting(waiting);
            size_t pieces = 0;
            while (waiting > 0)
            {
                const size_t asked = pace.charsOfFirstPiece(std::chrono::duration_cast<AppendPace::Clock::duration>(
                    Micros(kTurnMicros)));
                // Rounds down to whole blocks but takes at least one: 1100 asked gives 1000, and
                // 100 asked gives 250. This keeps the loop going and can leave a rest over, for
                // which the check below allows one piece more.
                const size_t piece = std::min(waiting, std::max(kBlockChars, asked / kBlockChars * kBlockChars));
                const double took = (ownMicros + static_cast<double>(piece)) * (++appends % 2 ? 1.1 : 0.9);
                pace.appended(piece, std::chrono::duration_cast<AppendPace::Clock::duration>(Micros(took)));
                waiting -= piece;
                ++pieces;
                // The first read is left out, as it starts before any append has been measured.
                if (read > 0)
                    longestMicros = std::max(longestMicros, took);
            }
            EXPECT_LE(pieces, AppendPace::kMostPiecesAtOnce + 1) << "read " << read;
        }
        // Where the view's pace holds, a piece is what takes about a turn.
        if (ownMicros == 0)
        {
            // A piece sized after an append that ran at 0.9 and itself running at 1.1 takes 1.1 /
            // 0.9, about 1.22 turns, which 1.3 leaves room for.
            EXPECT_LE(longestMicros, 1.3 * kTurnMicros);
        }
    }
}
