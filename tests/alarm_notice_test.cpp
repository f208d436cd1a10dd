/*
 * Checks when a new alarm leads to a notification, what the notification says, and when a failed
 * notification service may be tried again. The fixture's tests put blocks in with noteShown() and
 * ask with takeDue() whether a notification is due at a given time, which fills in the
 * notification or the time still to wait. Times are passed in as offsets from one start, so a
 * second or a minute goes by without sleeping. operatorLooked() ends a round: what waits is
 * dropped and the count begins again. The last tests call the retry timer, the markup escaping and
 * the line building directly, without the fixture.
 */
#include "alarm_notice.h"

#include "named_cases.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using namespace std::chrono_literals;
using Clock = AlarmNotice::Clock;

// A block as a view holds it: the head line, the quoted words and an empty line. The bodies
// expected below turn the order round, words first.
const wxString kZveiBlock = "Zeit: 1200, Kanal: 01, Schleife: 23456, Typ: ZVEI\nText: 'ALARM'\n\n";
const wxString kFmsBlock = "Zeit: 1201, Kanal: 02, Kennung: 6789, Status: 3, Baustufe: 1, Richtung: 0, TKI: 4\n"
                           "Text: 'Kein Text'\n\n";
}  // namespace

class AlarmNoticeTest : public ::testing::Test
{
protected:
    // Reads `screenReader` at the call, so a test sets that first. `shown` is only worth reading
    // after a true result, `wait` after a false one.
    bool take(Clock::time_point at)
    {
        return notice.takeDue(at, screenReader, shown, wait);
    }

    AlarmNotice notice;
    AlarmNotice::Notice shown;
    // The braces make it zero; a duration left without an initialiser would hold an indeterminate
    // value.
    Clock::duration wait{};
    bool screenReader = false;
    const Clock::time_point start = Clock::now();
};

TEST_F(AlarmNoticeTest, NothingIsDueWithoutAnAlarm)
{
    EXPECT_FALSE(take(start));
    EXPECT_EQ(wait, Clock::duration::zero());
}

TEST_F(AlarmNoticeTest, AnUnseenAlarmIsDueAtOnceWithItsPageWordsAndFirstLine)
{
    notice.noteShown(View::Zvei, kZveiBlock, false);
    ASSERT_TRUE(take(start));
    EXPECT_EQ(shown.title, "ZVEI");
    EXPECT_EQ(shown.text, "ALARM\nZeit: 1200, Kanal: 01, Schleife: 23456, Typ: ZVEI");
    EXPECT_EQ(shown.page, 1);
    EXPECT_FALSE(take(start)) << "shown once";
}

TEST_F(AlarmNoticeTest, ASeenAlarmIsNeitherDueNorCounted)
{
    notice.noteShown(View::Zvei, kZveiBlock, true);
    EXPECT_FALSE(take(start));
    EXPECT_EQ(notice.unseen(), 0u);
}

TEST_F(AlarmNoticeTest, WithinASecondTheNewestWaitsAndThenCountsAll)
{
    notice.noteShown(View::Zvei, kZveiBlock, false);
    ASSERT_TRUE(take(start));
    notice.noteShown(View::Fms, kFmsBlock, false);
    notice.noteShown(View::Zvei, kZveiBlock, false);
    EXPECT_FALSE(take(start + 300ms));
    // The last notification went out at 0 ms and the next may follow 1000 ms later, so at 300 ms
    // there are 700 ms left.
    EXPECT_EQ(wait, Clock::duration(700ms));
    ASSERT_TRUE(take(start + 1000ms));
    EXPECT_EQ(shown.title, "ZVEI");
    // The count takes in the alarm already notified: one at the start and two gathered since make
    // 3. Title and words are those of the newest, the Zvei block, not of the Fms block before it.
    EXPECT_EQ(shown.text,
              "ALARM\nZeit: 1200, Kanal: 01, Schleife: 23456, Typ: ZVEI\n3 neue Meldungen seit dem letzten Blick");
}

TEST_F(AlarmNoticeTest, LookingStartsTheCountAgainAndDropsWhatWaits)
{
    notice.noteShown(View::Fms, kFmsBlock, false);
    ASSERT_TRUE(take(start));
    notice.noteShown(View::Fms, kFmsBlock, false);
    EXPECT_TRUE(notice.operatorLooked()) << "the one shown is stale";
    // Two seconds are well past the one-second spacing, so only the look can have kept the waiting
    // alarm from being due.
    EXPECT_FALSE(take(start + 2s));
    EXPECT_EQ(notice.unseen(), 0u);
    notice.noteShown(View::Fms, kFmsBlock, false);
    ASSERT_TRUE(take(start + 2s));
    EXPECT_FALSE(shown.text.Contains("Meldungen"));
}

TEST_F(AlarmNoticeTest, OnlyANotificationShownSinceTheLastLookIsToBeWithdrawn)
{
    EXPECT_FALSE(notice.operatorLooked()) << "nothing was shown";
    notice.noteShown(View::Zvei, kZveiBlock, false);
    EXPECT_FALSE(notice.operatorLooked()) << "the alarm was not yet shown";
    // The look above dropped the first alarm unshown, so a second is needed for anything to be
    // due.
    notice.noteShown(View::Zvei, kZveiBlock, false);
    ASSERT_TRUE(take(start));
    EXPECT_TRUE(notice.operatorLooked());
    EXPECT_FALSE(notice.operatorLooked()) << "withdrawn once";
}

// Without a screen reader each notification replaces the one before; with
// one, each after the first since the last look is a new one, for the
// screen reader speaks only a new one. The first after a look is new anyway,
// the one before being withdrawn.
struct SeparateCase : NamedCase
{
    bool screenReader;
    bool secondSeparate;
};

// WithParamInterface adds only the parameter: TestWithParam would bring in a second
// ::testing::Test beside the fixture's own.
class SeparateNoticeTest : public AlarmNoticeTest, public ::testing::WithParamInterface<SeparateCase>
{
};

TEST_P(SeparateNoticeTest, TheSecondSinceTheLastLookIsNewOnlyWithAScreenReader)
{
    screenReader = GetParam().screenReader;
    notice.noteShown(View::Zvei, kZveiBlock, false);
    ASSERT_TRUE(take(start));
    EXPECT_FALSE(shown.separate) << "the first since the last look";
    notice.noteShown(View::Fms, kFmsBlock, false);
    notice.noteShown(View::Zvei, kZveiBlock, false);
    EXPECT_FALSE(take(start + 500ms)) << "still at most one a second";
    ASSERT_TRUE(take(start + 1s));
    EXPECT_EQ(shown.separate, GetParam().secondSeparate);
    EXPECT_TRUE(shown.text.EndsWith("\n3 neue Meldungen seit dem letzten Blick")) << "the later ones gathered";
    notice.operatorLooked();
    notice.noteShown(View::Zvei, kZveiBlock, false);
    // Two seconds after the last notification, so the spacing does not hold this one back.
    ASSERT_TRUE(take(start + 3s));
    EXPECT_FALSE(shown.separate) << "the first after a look";
}

const SeparateCase kSeparateCases[] = {
    {{"WithoutScreenReader"}, false, false},
    {{"WithScreenReader"}, true, true},
};
INSTANTIATE_TEST_SUITE_P(Readers, SeparateNoticeTest, ::testing::ValuesIn(kSeparateCases), caseName<SeparateCase>);

// What a notification's body says for a block: the alarm's words on the
// first line, then the block's first line as the view shows it.
struct BodyCase : NamedCase
{
    wxString block;
    bool failure;
    wxString body;
};

class NoticeBodyTest : public ::testing::TestWithParam<BodyCase>
{
};

TEST_P(NoticeBodyTest, SaysTheWordsThenTheFirstLine)
{
    const BodyCase& row = GetParam();
    // A new notice for each row, so no earlier notification delays this one or adds a count to its
    // body.
    AlarmNotice notice;
    notice.noteShown(View::Zvei, row.block, false, row.failure);
    AlarmNotice::Notice shown;
    Clock::duration wait{};
    ASSERT_TRUE(notice.takeDue(Clock::now(), false, shown, wait));
    EXPECT_EQ(shown.text, row.body);
}

// Words and head line are cut separately, each to kMaxTextLength characters with the ellipsis as
// the last. So 400 'w' leave kMaxTextLength - 1 of them, and "Zeit: " with its 6 characters leaves
// room for kMaxTextLength - 7 'z'. The rows need a limit below 400. Where the quotes are empty,
// the body has no blank first line.
const BodyCase kBodyCases[] = {
    {{"Words"},
     "Zeit: 1, Kanal: 2, Schleife: 3, Typ: 4\nText: 'Brand Lagerhalle Nord'\n\n",
     false,
     "Brand Lagerhalle Nord\nZeit: 1, Kanal: 2, Schleife: 3, Typ: 4"},
    {{"QuotesAndLineEndsInTheWords"},
     "Zeit: 1, Kanal: 2\nText: 'it's\nhere'\n\n",
     false,
     "it's here\nZeit: 1, Kanal: 2"},
    {{"NoWords"}, "Zeit: 1, Kanal: 2\nText: ''\n\n", false, "Zeit: 1, Kanal: 2"},
    {{"KeinText"}, "Zeit: 1, Kanal: 2\nText: 'Kein Text'\n\n", false, "Kein Text\nZeit: 1, Kanal: 2"},
    {{"AFailureReportsTwoLines"}, "FAIL:\n101, Text: 'x', \n\n", true, "FAIL: 101, Text: 'x',"},
    {{"LongWordsCut"},
     "Zeit: 1\nText: '" + wxString(400, 'w') + "'\n\n",
     false,
     wxString(AlarmNotice::kMaxTextLength - 1, 'w') + wxString::FromUTF8("\xE2\x80\xA6") + "\nZeit: 1"},
    {{"LongLineAndWordsBothCut"},
     "Zeit: " + wxString(400, 'z') + "\nText: '" + wxString(400, 'w') + "'\n\n",
     false,
     wxString(AlarmNotice::kMaxTextLength - 1, 'w') + wxString::FromUTF8("\xE2\x80\xA6") + "\nZeit: " +
         wxString(AlarmNotice::kMaxTextLength - 7, 'z') + wxString::FromUTF8("\xE2\x80\xA6")},
};
INSTANTIATE_TEST_SUITE_P(Blocks, NoticeBodyTest, ::testing::ValuesIn(kBodyCases), caseName<BodyCase>);

TEST(NoticeRetry, AFailedServiceIsTriedAgainOnlyAMinuteLater)
{
    NoticeRetry retry;
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(retry.mayTry(start)) << "nothing failed yet";
    retry.failed(start);
    EXPECT_FALSE(retry.mayTry(start + 59s));
    EXPECT_TRUE(retry.mayTry(start + 60s));
    retry.failed(start + 60s);
    // Only one second after the second failure: a wait still counted from the first one would be
    // over by now.
    EXPECT_FALSE(retry.mayTry(start + 61s)) << "a failed try waits a minute again";
    retry.succeeded();
    EXPECT_TRUE(retry.mayTry(start + 61s));
}

TEST(NoticeMarkup, EscapesWhatAServiceWouldTakeForMarkup)
{
    // Quotes stay as they are, and an "&amp;" already in the text is escaped once more, so that it
    // is displayed as it was written.
    EXPECT_EQ(escapeMarkup("<b>Brand</b> & \"Rauch\" 'x' &amp;"),
              "&lt;b&gt;Brand&lt;/b&gt; &amp; \"Rauch\" 'x' &amp;amp;");
    // The literal is split before the "d" because a hex escape takes in every hex digit that
    // follows, and "d" is one.
    EXPECT_EQ(escapeMarkup(wxString::FromUTF8("Grundschule S\xC3\xBC" "d")), wxString::FromUTF8("Grundschule S\xC3\xBC" "d"));
}

TEST(NoticeLine, AFailureReportShowsItsFieldsBesideFail)
{
    EXPECT_EQ(buildNoticeLine("FAIL:\n101, kaputt, \n\n", true), "FAIL: 101, kaputt,");
}

TEST(NoticeLine, ShowsTheLineAsTheViewDoes)
{
    // A CR is a line end in the view, and a NUL a visible sign.
    EXPECT_EQ(buildNoticeLine("Zeit: a\rb, Kanal: c\nText: ''\n\n", false), "Zeit: a");
    const wxString withNul = buildNoticeLine(wxString("Zeit: a") + wxUniChar(0) + "b\n", false);
    // Seven characters of "Zeit: a", the sign for the NUL at index 7 and the "b" make 9; the line
    // end is not part of the line.
    EXPECT_EQ(withNul.length(), 9u);
    EXPECT_TRUE(withNul.StartsWith("Zeit: a"));
    EXPECT_NE(withNul[7], wxUniChar(0));
}

TEST(NoticeLine, ALongLineIsCutWithAnEllipsis)
{
    const wxString line = buildNoticeLine("Zeit: " + wxString(1000, 'x') + "\nText: ''\n\n", false);
    EXPECT_EQ(line.length(), AlarmNotice::kMaxTextLength);
    EXPECT_TRUE(line.EndsWith(wxString::FromUTF8("x\xE2\x80\xA6")));
}
