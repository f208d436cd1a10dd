/*
 * Checks when an alarm notice comes due and what it says. The tests report alarms with noteShown()
 * and then ask takeDue() at times they make up from one start value, so a second passes without
 * any sleeping. The remaining tests call buildNoticeLine() directly for the text alone.
 */
#include "alarm_notice.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using namespace std::chrono_literals;
using Clock = AlarmNotice::Clock;

const wxString kZveiBlock = "Zeit: 1200, Kanal: 01, Schleife: 23456, Typ: ZVEI\nText: 'ALARM'\n\n";
const wxString kFmsBlock = "Zeit: 1201, Kanal: 02, Kennung: 6789, Status: 3, Baustufe: 1, Richtung: 0, TKI: 4\n"
                           "Text: 'Kein Text'\n\n";
}  // namespace

class AlarmNoticeTest : public ::testing::Test
{
protected:
    bool take(Clock::time_point at)
    {
        return notice.takeDue(at, shown, wait);
    }

    AlarmNotice notice;
    AlarmNotice::Notice shown;
    Clock::duration wait{};
    const Clock::time_point start = Clock::now();
};

TEST_F(AlarmNoticeTest, NothingIsDueWithoutAnAlarm)
{
    EXPECT_FALSE(take(start));
    // A zero wait means that nothing is pending, unlike the 700ms further down, where a notice is
    // held back.
    EXPECT_EQ(wait, Clock::duration::zero());
}

TEST_F(AlarmNoticeTest, AnUnseenAlarmIsDueAtOnceWithItsPageAndFirstLine)
{
    notice.noteShown(1, "ZVEI", kZveiBlock, false);
    ASSERT_TRUE(take(start));
    EXPECT_EQ(shown.title, "ZVEI");
    EXPECT_EQ(shown.text, "Zeit: 1200, Kanal: 01, Schleife: 23456, Typ: ZVEI");
    EXPECT_EQ(shown.page, 1);
    EXPECT_FALSE(take(start)) << "shown once";
}

TEST_F(AlarmNoticeTest, ASeenAlarmIsNeitherDueNorCounted)
{
    notice.noteShown(1, "ZVEI", kZveiBlock, true);
    EXPECT_FALSE(take(start));
    EXPECT_EQ(notice.unseen(), 0u);
}

TEST_F(AlarmNoticeTest, WithinASecondTheNewestWaitsAndThenCountsAll)
{
    notice.noteShown(1, "ZVEI", kZveiBlock, false);
    ASSERT_TRUE(take(start));
    notice.noteShown(2, "FMS", kFmsBlock, false);
    notice.noteShown(1, "ZVEI", kZveiBlock, false);
    EXPECT_FALSE(take(start + 300ms));
    // The last notice went out at start and the next may follow a second later: 1000ms - 300ms
    // leaves 700ms.
    EXPECT_EQ(wait, Clock::duration(700ms));
    ASSERT_TRUE(take(start + 1000ms));
    EXPECT_EQ(shown.title, "ZVEI");
    // The count is 3, not 2: it runs from the operator's last look, so the alarm already shown at
    // start is included.
    EXPECT_EQ(shown.text, "Zeit: 1200, Kanal: 01, Schleife: 23456, Typ: ZVEI\n3 neue Meldungen seit dem letzten Blick");
}

TEST_F(AlarmNoticeTest, LookingStartsTheCountAgainAndDropsWhatWaits)
{
    notice.noteShown(2, "FMS", kFmsBlock, false);
    ASSERT_TRUE(take(start));
    notice.noteShown(2, "FMS", kFmsBlock, false);
    notice.operatorLooked();
    EXPECT_FALSE(take(start + 2s));
    EXPECT_EQ(notice.unseen(), 0u);
    notice.noteShown(2, "FMS", kFmsBlock, false);
    ASSERT_TRUE(take(start + 2s));
    // Without the restart this would be the third alarm and bring the count line; a single one
    // since the look has none.
    EXPECT_FALSE(shown.text.Contains("Meldungen"));
}

TEST(NoticeLine, AFailureReportShowsItsFieldsBesideFail)
{
    // The line end after "FAIL:" becomes a blank, and the blank behind the last comma is dropped.
    EXPECT_EQ(buildNoticeLine("FAIL:\n101, kaputt, \n\n", true), "FAIL: 101, kaputt,");
}

TEST(NoticeLine, ShowsTheLineAsTheViewDoes)
{
    // A CR is a line end in the view, and a NUL a visible sign.
    EXPECT_EQ(buildNoticeLine("Zeit: a\rb, Kanal: c\nText: ''\n\n", false), "Zeit: a");
    const wxString withNul = buildNoticeLine(wxString("Zeit: a") + wxUniChar(0) + "b\n", false);
    // Seven characters of "Zeit: a", one sign in place of the NUL at index 7, and the "b" make 9.
    EXPECT_EQ(withNul.length(), 9u);
    EXPECT_TRUE(withNul.StartsWith("Zeit: a"));
    EXPECT_NE(withNul[7], wxUniChar(0));
}

TEST(NoticeLine, ALongLineIsCutWithAnEllipsis)
{
    const wxString line = buildNoticeLine("Zeit: " + wxString(1000, 'x') + "\nText: ''\n\n", false);
    // The ellipsis counts towards the limit, so the line itself keeps one character less than
    // kMaxTextLength.
    EXPECT_EQ(line.length(), AlarmNotice::kMaxTextLength);
    EXPECT_TRUE(line.EndsWith(wxString::FromUTF8("x\xE2\x80\xA6")));
}
