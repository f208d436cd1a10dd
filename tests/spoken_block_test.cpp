// What a screen reader is told of the blocks new in the view the operator is in.

#include "spoken_block.h"

#include "named_cases.h"
#include "wx_printers.h"

#include <gtest/gtest.h>

namespace
{
struct SpokenCase : NamedCase
{
    const char* block;
    const char* spoken;
};

const SpokenCase kSpokenCases[] = {
    {{"AlarmWordsThenItsFirstLine"},
     "Zeit: 10.00.05, Kanal: 1, Schleife: 25176, Typ: Alarm\nText: 'Brand Lagerhalle Nord'\n\n",
     "Brand Lagerhalle Nord. Zeit: 10.00.05, Kanal: 1, Schleife: 25176, Typ: Alarm"},
    {{"WordsEndingASentenceGetNoSecondStop"}, "Zeit: a, Kanal: b, RIC: c, Subadresse: d\nText: 'Feuer!'\n\n",
     "Feuer! Zeit: a, Kanal: b, RIC: c, Subadresse: d"},
    {{"WordsOverLinesAsOneText"}, "Zeit: a\nText: 'Brand\nHalle 3'\n\n", "Brand Halle 3. Zeit: a"},
    {{"EmptyWordsLeaveTheFirstLine"}, "Zeit: a, Kanal: b\nText: ''\n\n", "Zeit: a, Kanal: b"},
    {{"FailureReportBothLines"}, "FAIL:\n101, Leitung 3, Netzteil, \n\n", "FAIL: 101, Leitung 3, Netzteil, "},
    {{"ServerLineAsItStands"}, "205:Kanal 3 bereit\n", "205:Kanal 3 bereit"},
};

class SpokenBlockTest : public ::testing::TestWithParam<SpokenCase>
{
};

TEST_P(SpokenBlockTest, SaysWhatTheBlockSays)
{
    EXPECT_EQ(spokenBlock(wxString::FromUTF8(GetParam().block)), wxString::FromUTF8(GetParam().spoken));
}

INSTANTIATE_TEST_SUITE_P(Blocks, SpokenBlockTest, ::testing::ValuesIn(kSpokenCases), caseName<SpokenCase>);

TEST(SpokenBlocksTest, EachBlockOfAnAppendUpToTheMost)
{
    wxString text;
    std::vector<size_t> ends;
    for (size_t block = 0; block < kMostSpokenBlocks + 2; ++block)
    {
        text += wxString::Format("Zeit: %zu\nText: 'Alarm %zu'\n\n", block, block);
        ends.push_back(text.length());
    }
    wxString expected;
    for (size_t block = 0; block < kMostSpokenBlocks; ++block)
        expected += wxString::Format("%sAlarm %zu. Zeit: %zu", block ? " " : "", block, block);
    EXPECT_EQ(spokenBlocks(text, ends), expected);
}
}  // namespace
