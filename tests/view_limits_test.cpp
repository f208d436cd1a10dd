#include "hex_codec.h"
#include "server_lines.h"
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

TEST(ViewLimits, AWeekAtOneAlarmASecondOnEveryPageIsNeverTrimmed)
{
    const size_t week = 7 * 24 * 60 * 60;
    // Long alarms, with full date and time and a long message text.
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
        const ViewFill aWeek = timesOver(block, week);
        EXPECT_FALSE(needsTrimming(aWeek, kAlarmViewLimits)) << c.page << ": " << aWeek.lineEnds << " lines, "
                                                        << aWeek.chars << " characters";
    }
    // The Log, with the server echo on: one line a second that is no alarm.
    const ViewFill echo = fillOf("205:" + wxString('e', 180) + "\n");
    EXPECT_FALSE(needsTrimming(timesOver(echo, week), kLogViewLimits));
}
