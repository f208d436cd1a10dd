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
}  // namespace

class ViewTrimmingTest : public WindowTest
{
protected:
    // Checks that `view` holds the newest whole blocks of `all`, within the
    // limits, and that the Log's notes about `page` count every line that went.
    void expectNewestKept(wxTextCtrl* view, const wxString& all, const wxString& page, const ViewLimits& limits)
    {
        const wxString shown = view->GetValue();
        EXPECT_TRUE(all.EndsWith(shown)) << "the view holds the newest text";
        EXPECT_TRUE(shown.StartsWith("Zeit: ")) << "the oldest block kept is whole: " << shown.Left(40);
        EXPECT_LE(lineEndsIn(shown), limits.maxLines);
        EXPECT_LE(shown.length(), limits.maxChars);
        const auto [removed, notes] = trimmedFrom(window->m_logText->GetValue(), page);
        EXPECT_GE(notes, 1u);
        EXPECT_EQ(removed + lineEndsIn(shown), lineEndsIn(all)) << "every removed line is counted";
    }
};

TEST_F(ViewTrimmingTest, PastTheLineLimitTheOldestLinesGoAndTheLogCountsThem)
{
    openConnected();
    const ViewLimits limits = {90, 1000000, 45, 1000000};
    window->limitViews(limits);
    wxString all;
    std::string lines;
    for (size_t i = 0; i < 200; ++i)
    {
        lines += "300:" + std::to_string(i) + ":b:c:d:\n";
        all << zveiBlockOf(i);
    }
    server.send(lines, 700);
    for (size_t i = 0; i < 30; ++i)
        server.send("205:" + std::to_string(i) + "\n");
    ASSERT_TRUE(waitUntil([&] { return window->m_zveiText->GetValue().EndsWith(zveiBlockOf(199)) &&
                                       window->m_logText->GetValue().EndsWith("205:29\n"); }));
    expectNewestKept(window->m_zveiText, all, "ZVEI", limits);
    EXPECT_EQ(trimmedFrom(window->m_logText->GetValue(), "Communicate").second, 0u) << "the Log stayed small";
    EXPECT_EQ(window->m_fmsText->GetValue(), "");
}

TEST_F(ViewTrimmingTest, LinesWiderThanTheViewCountOnceEach)
{
    openConnected();
    const ViewLimits limits = {90, 1000000, 45, 1000000};
    window->limitViews(limits);
    const std::string loop(150, 's');
    wxString all;
    std::string lines;
    for (size_t i = 0; i < 200; ++i)
    {
        lines += "300:" + std::to_string(i) + ":b:" + loop + ":d:\n";
        all << wxString::Format("Zeit: %zu, Kanal: b, Schleife: %s, Typ: d\nText: 'Kein Text'\n\n", i, loop);
    }
    server.send(lines, 700);
    ASSERT_TRUE(waitUntil([&] { return window->m_zveiText->GetValue().EndsWith(all.Right(300)); }));
    expectNewestKept(window->m_zveiText, all, "ZVEI", limits);
}

TEST_F(ViewTrimmingTest, PastTheCharacterLimitTheOldestLinesGo)
{
    openConnected();
    const ViewLimits limits = {1000000, 3000, 1500, 1500};
    window->limitViews(limits);
    wxString all;
    std::string lines;
    for (size_t i = 0; i < 300; ++i)
    {
        lines += "320:" + std::to_string(i) + ":b:c:d\n";
        all << pocsagBlockOf(i);
    }
    server.send(lines, 500);
    ASSERT_TRUE(waitUntil([&] { return window->m_pocsagText->GetValue().EndsWith(pocsagBlockOf(299)); }));
    expectNewestKept(window->m_pocsagText, all, "POCSAG", limits);
}

TEST_F(ViewTrimmingTest, TheLogTrimsItselfAndSaysSoInALineOfItsOwn)
{
    openConnected();
    const ViewLimits limits = {40, 1000000, 20, 1000000};
    window->limitViews(limits);
    for (size_t i = 0; i < 200; ++i)
        server.send("205:" + std::to_string(i) + "\n");
    const wxString note = wxString::FromUTF8(" ältere Zeilen der Seite Communicate entfernt, damit der Speicher reicht.\n");
    ASSERT_TRUE(waitUntil([&] { return window->m_logText->GetValue().Contains("205:199\n"); }));
    const wxString log = window->m_logText->GetValue();
    EXPECT_LE(lineEndsIn(log), limits.maxLines);
    EXPECT_NE(log.find(note), wxString::npos) << log;
    for (const wxString& line : wxStringTokenize(log, "\n"))
        EXPECT_TRUE(line.StartsWith("205:") || (line.StartsWith("Pelvaro: ") && (line + "\n").EndsWith(note)))
            << '"' << line << '"';
}
