// Views keep their newest text and drop the oldest in chunks past a limit;
// the Log view says each time how many lines went. Small limits here let a few
// hundred lines show what months of traffic or an hour of flood would do.

#include "window_fixture.h"

#include <wx/regex.h>
#include <wx/tokenzr.h>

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
struct OverflowCase
{
    const char* name;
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

void PrintTo(const OverflowCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string caseName(const testing::TestParamInfo<OverflowCase>& info)
{
    return info.param.name;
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

INSTANTIATE_TEST_SUITE_P(Cases, OverflowingPageTest, testing::ValuesIn(overflowCases()), caseName);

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
