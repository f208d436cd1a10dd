// A line handled in slices shows exactly what the same line handled whole
// shows: the block for its view, the note on an undecodable text, the code
// and the cut bytes, however the slices fall.

#include "long_line.h"

#include "hex_codec.h"
#include "named_cases.h"
#include "operator_notes.h"
#include "repeated.h"
#include "wx_printers.h"

#include <gtest/gtest.h>

namespace
{
// One line without its line end. The flag showOther set to false stands for a window that does not
// show lines of other codes; such a line must then give no block.
struct LongLineCase : NamedCase
{
    std::string bytes;
    // How many bytes were dropped from the end of the line for its length; they are not part of
    // the bytes above.
    size_t bytesCut = 0;
    bool showOther = true;
};

std::string hexOf(const std::string& plain)
{
    std::string hex;
    convertStringToHex(plain, hex);
    return hex;
}

// What handling the line whole shows, as the window does it.
struct Shown
{
    LineKind kind = LineKind::Other;
    wxString code;
    wxString block;
    wxString note;
};

// The yardstick for LongLine: bytes to text, text to fields, fields to kind, kind to block, with
// makeDisplayable last. It uses only the functions for whole lines, so LongLine is not compared
// with itself.
Shown shownWhole(const LongLineCase& c)
{
    const wxString text = convertBytesToText(c.bytes);
    const wxArrayString fields = splitFields(text);
    Shown shown;
    shown.kind = classifyLine(fields);
    shown.code = fields.empty() ? wxString() : fields[0];
    // Indexed by the value of LineKind, so the order must match that of Zvei, Fms and Pocsag in
    // the enumeration.
    const AlarmLayout* const layouts[] = {&kZveiLayout, &kFmsLayout, &kPocsagLayout};
    switch (shown.kind)
    {
    case LineKind::Zvei:
    case LineKind::Fms:
    case LineKind::Pocsag:
    {
        const AlarmBlock block = buildAlarmBlock(*layouts[static_cast<int>(shown.kind)], fields);
        shown.block = makeDisplayable(block.text);
        if (!block.textDecoded)
            shown.note = makeDisplayable(buildUndecodableNote(fields));
        break;
    }
    case LineKind::Failure:
        shown.block = makeDisplayable(buildFailureBlock(fields));
        break;
    case LineKind::Other:
        // Only here does the number of cut bytes reach the block. For alarms and failures it
        // leaves no trace, as in the row FailureCut.
        if (c.showOther)
            shown.block = makeDisplayable(text + "\n", c.bytesCut);
        break;
    }
    return shown;
}

// 1.2 million hex digits. One row adds "zz" at the very end, so the text proves undecodable only
// after all of it has been read. Must stay above the table, which is initialised from it.
const std::string kFeeds = hexOf(std::string(600000, '\n'));

// A row with a NUL needs its length given, like the 20 in PocsagWithNulAndCrInFields; without it
// the string would end at the NUL.
const LongLineCase kCases[] = {
    {{"Zvei"}, "300:12.00.00:1:2:Alarm:" + hexOf("Brand Lagerhalle"), 0},
    {{"ZveiWithTrailingColons"}, "300:a:b:c:d:" + hexOf("x") + ":::", 0},
    {{"ZveiWithoutText"}, "300:a:b", 0},
    {{"ZveiCodeOnly"}, "300", 0},
    {{"ZveiOfColons"}, "300::::::::", 0},
    {{"ZveiWithEmptyText"}, "300:a:b:c:d::e", 0},
    {{"ZveiUndecodable"}, "300:a:b:c:d:4g41:rest", 0},
    {{"ZveiOddHex"}, "300:a:b:c:d:414", 0},
    {{"ZveiUpToZero"}, "300:a:b:c:d:41004242", 0},
    {{"ZveiStartingWithZero"}, "300:a:b:c:d:0041", 0},
    {{"ZveiUpperCaseHexAndLineEnds"}, "300:a:b:c:d:" + hexOf("eins\r\nzwei\rdrei\n\0vier") + "ABCD", 0},
    {{"ZveiCutAtTheLimit"}, "300:a:b:c:d:" + hexOf("abc"), 1234},
    {{"FmsWithFieldsAfterText"}, "310:a:b:c:d:e:f:g:" + hexOf("Text") + ":mehr:noch", 0},
    {{"FmsMissingLabels"}, "310:a", 0},
    {{"Pocsag"}, "320:a:b:c:d:" + hexOf("Einsatz"), 0},
    {{"PocsagWithNulAndCrInFields"}, std::string("320:a\0b:c\rd:e:f:4142", 20), 0},
    {{"Failure"}, "101:Kanal 3:gestört:", 0},
    {{"FailureOfEmptyFields"}, "101::a::b", 0},
    {{"FailureCut"}, "101:x", 77},
    {{"Other"}, "205:status:bereit", 0},
    {{"OtherWithoutColon"}, "hallo", 0},
    {{"OtherOfColons"}, ":::", 0},
    {{"Empty"}, "", 0},
    {{"OtherCut"}, "205:" + std::string(70000, 'x'), 5000},
    {{"OtherNotShown"}, "205:status", 0, false},
    {{"ZveiOfLineFeeds"}, "300:a:b:c:d:" + kFeeds, 0},
    {{"ZveiOfLineFeedsUndecodable"}, "300:a:b:c:d:" + kFeeds + "zz", 0},
    {{"FmsOfALongRun"}, "310:a:b:c:d:e:f:g:" + hexOf(std::string(300000, 'y')), 0},
    {{"FailureOfManyColons"}, "101:" + repeated("a:", 200000), 0},
    {{"ZveiOfALongLabel"}, "300:" + std::string(300000, 't') + ":b:c:d:" + hexOf("x"), 0},
};

class LongLineTest : public testing::TestWithParam<LongLineCase>
{
};
}  // namespace

TEST_P(LongLineTest, ShowsWhatTheLineHandledWholeShowsInSlicesOfAnySize)
{
    const LongLineCase& c = GetParam();
    const Shown whole = shownWhole(c);
    // Slices of 1 and 3 bytes end in the middle of hex pairs and of CR LF, so a state not carried
    // over to the next slice shows up.
    for (const size_t slice : {size_t(1), size_t(3), size_t(4096), kLongLineSliceBytes})
    {
        // Slices of one byte take long over a line of megabytes.
        if (slice < 4096 && c.bytes.size() > 100000)
            continue;
        // A new object for each size, as advance() uses the line up. Kind and code must be known
        // before the first slice.
        LongLine line({c.bytes, c.bytesCut}, c.showOther);
        EXPECT_EQ(line.kind(), whole.kind);
        EXPECT_EQ(line.code(), whole.code);
        // Starts at 1 because the call that returns true is a slice too. A line of 20 bytes in
        // slices of 1 may take up to 2 * 20 + 64 = 104.
        size_t slices = 1;
        while (!line.advance(slice))
            ++slices;
        // The block and the note on an undecodable text each read the line.
        EXPECT_LE(slices, 2 * c.bytes.size() / slice + 64) << "slices of " << slice;
        EXPECT_EQ(line.takeBlock(), whole.block) << "slices of " << slice;
        EXPECT_EQ(line.takeNote(), whole.note) << "slices of " << slice;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LongLineTest, testing::ValuesIn(kCases), caseName<LongLineCase>);

TEST(LongLine, HandlesAFewHundredKilobytesASlice)
{
    // A text of 8 million line feeds, as a hostile server sends it.
    LongLine line({"300:a:b:c:d:" + repeated("0a", 8000000), 0}, true);
    size_t slices = 1;
    while (!line.advance(kLongLineSliceBytes))
        ++slices;
    // The text alone is 16000000 digits, so fewer slices would mean that one of them handled more
    // than its share and held up the window.
    EXPECT_GE(slices, 16000000 / kLongLineSliceBytes);
    const wxString block = line.takeBlock();
    // 996 feeds of the text are kept. With the ends of the "Zeit" line and of the note, and the
    // two that close the block, that makes 1000.
    EXPECT_EQ(static_cast<size_t>(block.Freq('\n')), kMaxDisplayLines);
    EXPECT_TRUE(block.Contains(buildLeftOutLinesNote(8000000 - 996))) << block.Right(100);
}
