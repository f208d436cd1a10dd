// Views keep their newest text and drop the oldest in slices past a limit;
// the Log view says each time how many lines went. Small limits here let a few
// hundred lines show what months of traffic or an hour of flood would do.

#include "window_fixture.h"

#include "long_text_view.h"
#include "view_table.h"
#include "view_trimming.h"

#include <wx/frame.h>
#include <wx/regex.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <set>

namespace
{
size_t lineEndsIn(const wxString& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The sum of the counts in the Log's notes about `page`, and how many there are.
std::pair<size_t, size_t> trimmedFrom(const wxString& log, const wxString& page)
{
    wxRegEx note(wxString::FromUTF8("^Pelvaro: ([0-9]+) ältere Zeilen der Seite ") + page +
                     " entfernt, damit der Speicher reicht\\.$",
                 wxRE_ADVANCED | wxRE_NEWLINE);
    size_t lines = 0;
    size_t notes = 0;
    for (const wxString& line : wxStringTokenize(log, "\n", wxTOKEN_RET_EMPTY_ALL))
    {
        if (!note.Matches(line))
            continue;
        unsigned long count = 0;
        note.GetMatch(line, 1).ToULong(&count);
        lines += count;
        ++notes;
    }
    return {lines, notes};
}

wxString zveiBlockOf(size_t index)
{
    return wxString::Format("Zeit: %zu, Kanal: b, Schleife: c, Typ: d\nText: 'Kein Text'\n\n", index);
}

wxString pocsagBlockOf(size_t index)
{
    return wxString::Format("Zeit: %zu, Kanal: b, RIC: c, Subadresse: d\nText: 'Kein Text'\n\n", index);
}

// Checks that `shown` holds the newest whole blocks of `all`, within the
// limits, and that the notes of `log` about `page` count every line that went.
void expectNewestKept(const wxString& shown, const wxString& all, const wxString& log, const wxString& page,
                      const ViewLimits& limits)
{
    EXPECT_TRUE(all.EndsWith(shown)) << "the view holds the newest text";
    EXPECT_TRUE(shown.StartsWith("Zeit: ")) << "the oldest block kept is whole: " << shown.Left(40);
    EXPECT_LE(lineEndsIn(shown), limits.maxLines);
    EXPECT_LE(shown.length(), limits.maxChars);
    const auto [removed, notes] = trimmedFrom(log, page);
    EXPECT_GE(notes, 1u);
    EXPECT_EQ(removed + lineEndsIn(shown), lineEndsIn(all)) << "every removed line is counted";
}

// Alarms that overflow one page, sent in pieces of `pieceSize` bytes.
struct OverflowCase : NamedCase
{
    ViewLimits limits;
    size_t alarms;
    size_t pieceSize;
    const char* page;
    wxTextCtrl* FrontendProbe::*view;
    std::string (*line)(size_t index);
    wxString (*block)(size_t index);
};

// A loop name wider than the view, so that the view wraps every block's first line.
const std::string kWideLoop(150, 's');

// Lines "a", "b", "c", an empty one and "d", in the server's hex: the empty
// line is a block's fifth, where a mark falls due at these limits.
const std::string kTextWithEmptyLineHex = "610A620A630A0A64";

std::vector<OverflowCase> overflowCases()
{
    return {
        {"PastTheLineLimit",
         {90, 1000000, 45, 1000000},
         200,
         700,
         "ZVEI",
         &FrontendProbe::m_zveiText,
         [](size_t i) { return "300:" + std::to_string(i) + ":b:c:d:\n"; },
         zveiBlockOf},
        {"WrappedLinesCountOnceEach",
         {90, 1000000, 45, 1000000},
         200,
         700,
         "ZVEI",
         &FrontendProbe::m_zveiText,
         [](size_t i) { return "300:" + std::to_string(i) + ":b:" + kWideLoop + ":d:\n"; },
         [](size_t i) {
             return wxString::Format("Zeit: %zu, Kanal: b, Schleife: %s, Typ: d\nText: 'Kein Text'\n\n", i, kWideLoop);
         }},
        {"AlarmTextsWithEmptyLines",
         {90, 1000000, 45, 1000000},
         200,
         700,
         "ZVEI",
         &FrontendProbe::m_zveiText,
         [](size_t i) { return "300:" + std::to_string(i) + ":b:c:d:" + kTextWithEmptyLineHex + "\n"; },
         [](size_t i) {
             return wxString::Format("Zeit: %zu, Kanal: b, Schleife: c, Typ: d\nText: 'a\nb\nc\n\nd'\n\n", i);
         }},
        {"PastTheCharacterLimit",
         {1000000, 3000, 1500, 1500},
         300,
         500,
         "POCSAG",
         &FrontendProbe::m_pocsagText,
         [](size_t i) { return "320:" + std::to_string(i) + ":b:c:d\n"; },
         pocsagBlockOf},
    };
}

}  // namespace

class ViewTrimmingTest : public WindowTest
{};

class OverflowingPageTest : public WindowTest, public testing::WithParamInterface<OverflowCase>
{};

TEST_P(OverflowingPageTest, KeepsTheNewestBlocksAndTheLogCountsWhatWent)
{
    const OverflowCase& c = GetParam();
    openConnected();
    window->limitViews(c.limits);
    wxString all;
    std::string lines;
    for (size_t i = 0; i < c.alarms; ++i)
    {
        lines += c.line(i);
        all << c.block(i);
    }
    server.send(lines, c.pieceSize);
    for (size_t i = 0; i < 30; ++i)
        server.send("205:" + std::to_string(i) + "\n");
    wxTextCtrl* view = window->*c.view;
    ASSERT_TRUE(waitUntil([&] {
        return !window->trimmingViews() && view->GetValue().EndsWith(c.block(c.alarms - 1)) &&
               window->m_logText->GetValue().Contains("205:29\n");
    }));
    const wxString log = window->m_logText->GetValue();
    expectNewestKept(view->GetValue(), all, log, c.page, c.limits);
    EXPECT_EQ(trimmedFrom(log, "Communicate").second, 0u) << "the Log stayed small";
    for (wxTextCtrl* other : {window->m_zveiText, window->m_fmsText, window->m_pocsagText})
        EXPECT_TRUE(other == view || other->IsEmpty()) << "only the overflowing page has alarms";
}

INSTANTIATE_TEST_SUITE_P(Cases, OverflowingPageTest, testing::ValuesIn(overflowCases()), caseName<OverflowCase>);

// Where a hidden page's view lays out all it is given, the text that a trim
// would cut before the page is shown never reaches it.
TEST_F(ViewTrimmingTest, AFloodToAHiddenPageKeepsItsNewestBlocksAndCountsWhatWent)
{
    openConnected();
    const ViewLimits limits = {90, 1000000, 45, 1000000};
    window->limitViews(limits, kLogViewLimits);
    ASSERT_FALSE(window->m_zveiText->IsShownOnScreen());
    long reached = 0;
    long lastLength = 0;
    const auto onChange = [&](wxCommandEvent& event) {
        event.Skip();
        const long length = window->m_zveiText->GetLastPosition();
        reached += std::max(0L, length - lastLength);
        lastLength = length;
    };
    window->m_zveiText->Bind(wxEVT_TEXT, onChange);
    // Many full reads' worth.
    const size_t alarms = 20000;
    wxString all;
    std::string lines;
    for (size_t i = 0; i < alarms; ++i)
    {
        lines += "300:" + std::to_string(i) + ":b:c:d:\n";
        all << zveiBlockOf(i);
    }
    server.send(lines + "205:ende\n");
    ASSERT_TRUE(waitUntil([&] {
        return window->allTextShown() && !window->trimmingViews() &&
               window->m_logText->GetValue().Contains("205:ende\n");
    }));
    EXPECT_TRUE(window->m_zveiText->Unbind(wxEVT_TEXT, onChange));
    expectNewestKept(window->m_zveiText->GetValue(), all, window->m_logText->GetValue(), "ZVEI", limits);
    if (laysOutHiddenText())
    {
        EXPECT_LT(reached, static_cast<long>(all.length() / 10)) << "the view was given text cut before it was shown";
    }

    // Shown, it takes new blocks as ever.
    window->m_notebook->SetSelection(1);
    server.send("300:neu:b:c:d:\n");
    const wxString newest = zveiBlockOf(alarms - 1) + "Zeit: neu, Kanal: b, Schleife: c, Typ: d\nText: 'Kein Text'\n\n";
    EXPECT_TRUE(waitUntil([&] { return window->m_zveiText->GetValue().EndsWith(newest); }));
}

TEST_F(ViewTrimmingTest, ABlockPastThePagesLimitsStaysWhileTheOlderOnesGo)
{
    openConnected();
    window->limitViews({90, 1000000, 45, 1000000});
    std::string lines;
    for (size_t i = 0; i < 20; ++i)
        lines += "300:" + std::to_string(i) + ":b:c:d:\n";
    std::string feeds;
    for (size_t i = 0; i < 200; ++i)
        feeds += "0a";
    server.send(lines + "300:gross:b:c:d:" + feeds + "\n");
    const wxString large = "Zeit: gross, Kanal: b, Schleife: c, Typ: d\nText: '" + wxString('\n', 200) + "'\n\n";
    const wxString firstNote = buildTrimmedNote("ZVEI", 60);
    EXPECT_TRUE(waitUntil([&] { return !window->trimmingViews() && window->m_logText->GetValue() == firstNote; }))
        << window->m_logText->GetValue();
    EXPECT_EQ(window->m_zveiText->GetValue(), large) << "the newest block alone, past both limits";

    server.send("300:n:a:c:h:41\n");
    const wxString next = "Zeit: n, Kanal: a, Schleife: c, Typ: h\nText: 'A'\n\n";
    expectView(window->m_zveiText, next);
    EXPECT_TRUE(waitUntil([&] { return window->m_logText->GetValue() == firstNote + buildTrimmedNote("ZVEI", 203); }))
        << window->m_logText->GetValue();
}

TEST_F(ViewTrimmingTest, TheLogTrimsItselfAndSaysSoInALineOfItsOwn)
{
    openConnected();
    const ViewLimits limits = {40, 1000000, 20, 1000000};
    window->limitViews(limits);
    for (size_t i = 0; i < 200; ++i)
        server.send("205:" + std::to_string(i) + "\n");
    const wxString note = wxString::FromUTF8(
        " ältere Zeilen der Seite Communicate entfernt, damit der Speicher reicht.\n");
    ASSERT_TRUE(
        waitUntil([&] { return !window->trimmingViews() && window->m_logText->GetValue().Contains("205:199\n"); }));
    const wxString log = window->m_logText->GetValue();
    EXPECT_LE(lineEndsIn(log), limits.maxLines);
    EXPECT_NE(log.find(note), wxString::npos) << log;
    for (const wxString& line : wxStringTokenize(log, "\n"))
        EXPECT_TRUE(line.StartsWith("205:") || (line.StartsWith("Pelvaro: ") && (line + "\n").EndsWith(note)))
            << '"' << line << '"';
}

namespace
{
// An alarm block whose text runs over `textLines` lines, every `emptyEvery`th
// of them empty.
wxString multiLineBlockOf(size_t index, size_t textLines, size_t emptyEvery = 0)
{
    wxString block = wxString::Format("Zeit: %zu, Kanal: b, Schleife: c, Typ: d\nText: 'T", index);
    for (size_t line = 1; line < textLines; ++line)
    {
        const bool empty = emptyEvery > 0 && line % emptyEvery == 0;
        block << "\n" << (empty ? wxString() : wxString('t', (index * 7 + line * 13) % 40 + 1));
    }
    return block << "'\n\n";
}

// Three to seven lines, none of them empty.
wxString shortBlockOf(size_t index)
{
    return multiLineBlockOf(index, index % 3 + (index % 7 == 0 ? 2 : 0) + 1);
}

// Texts with empty lines, as a server may send them: an empty line ends no block.
wxString blockWithEmptyLinesOf(size_t index)
{
    return multiLineBlockOf(index, index % 5 + 3, 2);
}

// Every tenth block runs over 60 lines and some 1,300 characters, past twice
// the mark spacing of the limits it is tried with.
wxString sometimesLongBlockOf(size_t index)
{
    return multiLineBlockOf(index, index % 10 == 0 ? 60 : 2);
}

struct SliceCase : NamedCase
{
    ViewLimits limits;
    wxString (*block)(size_t index);
};

const SliceCase kSliceCases[] = {
    {"PastTheLineLimit", {400, 1000000, 200, 1000000}, shortBlockOf},
    {"PastTheCharacterLimit", {1000000, 3000, 1500, 1500}, shortBlockOf},
    {"TextsWithEmptyLinesPastTheLineLimit", {400, 1000000, 200, 1000000}, blockWithEmptyLinesOf},
    {"TextsWithEmptyLinesPastTheCharacterLimit", {1000000, 3000, 1500, 1500}, blockWithEmptyLinesOf},
    {"BlocksPastTwiceTheSpacingPastTheLineLimit", {400, 1000000, 200, 1000000}, sometimesLongBlockOf},
    {"BlocksPastTwiceTheSpacingPastTheCharacterLimit", {1000000, 6000, 1500, 1500}, sometimesLongBlockOf},
};
}  // namespace

class SlicedTrimTest : public testing::TestWithParam<SliceCase>
{};

// Blocks go to a view a few at a time, as reads bring them, and between two
// appends one slice of a trim is cut, as an idle turn does. After every step
// the view holds the newest text from a block's start, whatever the blocks
// hold and however long they are. (The mark spacing is an eighth of the room
// between the kept size and the limit: 25 lines here, or 187 and 812
// characters.)
TEST_P(SlicedTrimTest, EverySliceLeavesTheViewAtABlocksStart)
{
    const SliceCase& c = GetParam();
    const ViewLimits& limits = c.limits;
    wxFrame* const frame = new wxFrame(nullptr, wxID_ANY, "Slices");
    auto* const text = new wxTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                      wxTE_MULTILINE | wxTE_READONLY);
    frame->Show();
    {
        BoundedView view(*text, limits);
        wxString all;
        std::set<size_t> blockStarts;
        size_t slicesCut = 0;
        size_t longestTrim = 0;
        size_t trimSlices = 0;
        const auto expectAtABlocksStart = [&](const char* after, size_t block) {
            const wxString shown = text->GetValue();
            ASSERT_TRUE(all.EndsWith(shown)) << after << " block " << block << ": the view holds the newest text";
            ASSERT_EQ(blockStarts.count(all.length() - shown.length()), 1u)
                << after << " block " << block << ", the view starts inside a block: " << shown.Left(60);
        };
        size_t index = 0;
        for (size_t append = 0; append < 300; ++append)
        {
            BlockText blocks;
            for (size_t inAppend = 0; inAppend <= append % 4; ++inAppend, ++index)
            {
                blockStarts.insert(all.length() + blocks.text().length());
                blocks.add(c.block(index));
            }
            all << blocks.text();
            view.append(blocks);
            expectAtABlocksStart("an append of", index);
            const wxString shown = text->GetValue();
            EXPECT_LE(lineEndsIn(shown), limits.maxLines) << "an append keeps the view within its limits";
            EXPECT_LE(shown.length(), limits.maxChars) << "an append keeps the view within its limits";
            if (view.cutSlice())
            {
                ++slicesCut;
                ++trimSlices;
                expectAtABlocksStart("a slice after", index);
            }
            if (!view.trimming())
            {
                longestTrim = std::max(longestTrim, trimSlices);
                trimSlices = 0;
            }
            if (HasFatalFailure())
                break;
        }
        EXPECT_GE(longestTrim, 3u) << "trims went in several slices, with appends between them";
        EXPECT_GE(slicesCut, 10u);
    }
    frame->Destroy();
}

INSTANTIATE_TEST_SUITE_P(Cases, SlicedTrimTest, testing::ValuesIn(kSliceCases),
                         caseName<SliceCase>);

// Views that get what was gathered over several turns show it as if it came
// at once: every block, in order, and what is appended directly comes after
// all that was gathered before it for the same view.
TEST_F(ViewTrimmingTest, GatheredTextShownOverManyTurnsComesInOrderAndDirectTextAfterIt)
{
    wxFrame* const frame = new wxFrame(nullptr, wxID_ANY, "views");
    wxTextCtrl* views[kViewCount];
    for (wxTextCtrl*& view : views)
        view = new wxTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY);
    // Shown, as the text of a hidden page may wait for its page.
    frame->Show();
    wxTextCtrl& zvei = *views[0];
    wxTextCtrl& log = *views[3];
    {
        ViewTable table(*frame, zvei, *views[1], *views[2], log);
        wxString zveiAll;
        // The Log's pace is known from then on.
        const wxString first = "205:first\n";
        table.append(View::Log, first);
        wxString logAll = first;
        // More than the first piece of a view whose pace is not known yet.
        for (size_t i = 0; zveiAll.length() <= 2 * AppendPace::kFirstChars; ++i)
        {
            table.gather(View::Zvei, zveiBlockOf(i));
            zveiAll << zveiBlockOf(i);
        }
        for (size_t i = 0; i < 20; ++i)
        {
            const wxString line = wxString::Format("205:%zu\n", i);
            table.gather(View::Log, line);
            logAll << line;
        }
        EXPECT_TRUE(zvei.IsEmpty()) << "gathering shows nothing yet";
        // Each turn past its time: it shows one piece and leaves the rest.
        const auto past = AppendPace::Clock::now() - std::chrono::seconds(1);
        size_t turns = 1;
        size_t shown = 0;
        bool appendedDirectly = false;
        while (!table.showGatheredUntil(past) && turns < 1000)
        {
            ++turns;
            EXPECT_FALSE(table.allShown());
            EXPECT_TRUE(zveiAll.StartsWith(zvei.GetValue()));
            EXPECT_TRUE(logAll.StartsWith(log.GetValue()));
            const size_t now = zvei.GetValue().length() + log.GetValue().length();
            EXPECT_GT(now, shown) << "every turn shows something";
            shown = now;
            if (!appendedDirectly && log.GetValue() != first)
            {
                appendedDirectly = true;
                EXPECT_EQ(zvei.GetValue(), zveiAll) << "the alarm pages go first";
                table.append(View::Log, "210\n");
                logAll << "210\n";
                EXPECT_EQ(log.GetValue(), logAll) << "after all that was gathered for the Log";
            }
        }
        EXPECT_TRUE(table.allShown());
        EXPECT_TRUE(appendedDirectly);
        EXPECT_GE(turns, 5u);
        EXPECT_LT(turns, 1000u);
        EXPECT_EQ(zvei.GetValue(), zveiAll);
        EXPECT_EQ(log.GetValue(), logAll);
        EXPECT_TRUE(views[1]->IsEmpty());
        EXPECT_TRUE(views[2]->IsEmpty());

        // With time enough, all of it at once.
        table.gather(View::Zvei, zveiBlockOf(1000));
        table.gather(View::Log, "205:1000\n");
        EXPECT_TRUE(table.showGatheredUntil(AppendPace::Clock::now() + std::chrono::seconds(60)));
        EXPECT_EQ(zvei.GetValue(), zveiAll + zveiBlockOf(1000));
        EXPECT_EQ(log.GetValue(), logAll + "205:1000\n");
    }
    frame->Destroy();
}
