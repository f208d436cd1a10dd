// While a server floods the window as fast as it reads, the window stays
// usable: its timers keep firing and a click on a tab switches the page. On
// Windows the socket's notifications are posted messages, which Windows hands
// out before input, drawing and timers, so a window that read on every one of
// them took no click and fired no timer until the flood was over.

#include "window_fixture.h"

#include <wx/evtloop.h>
#include <wx/notebook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The flood: alarms of the three kinds in turn, each with a text of its own,
// then a line for the Log that says it is over, and the blocks that each page
// shows for them: all of them, or the newest only where the views will have
// cut the oldest (and all would take more memory than the views themselves).
struct Flood
{
    size_t lines = 0;
    std::string wire;
    wxString shown[3];
    bool shownWhole = true;  // false: shown holds the newest blocks only
    long end[3] = {};  // the position past each page's text, when shown whole
};

const char* const kFloodEnd = "205:flood-ende";
// Newest blocks kept of a flood not kept whole: more than a read's worth.
constexpr size_t kNewestBlocksKept = 3000;

// The position just past `text` in a view that holds it: Windows' text view
// counts each line end as two.
long endPositionOf(const wxString& text)
{
    long position = static_cast<long>(text.length());
#ifdef _WIN32
    position += static_cast<long>(std::count(text.begin(), text.end(), '\n'));
#endif
    return position;
}

Flood makeFlood(size_t lines, bool shownWhole = true)
{
    const AlarmLayout* const layouts[] = {&kZveiLayout, &kFmsLayout, &kPocsagLayout};
    Flood flood;
    flood.lines = lines;
    flood.shownWhole = shownWhole;
    for (size_t i = 0; i < lines; ++i)
    {
        const std::string number = std::to_string(i);
        const std::string text = hexOf("Meldung " + number);
        std::string line;
        switch (i % 3)
        {
        case 0:
            line = "300:12.00.00:1:" + number + ":Alarm:" + text;
            break;
        case 1:
            line = "310:12.00.00:2:" + number + ":3:2:0:1:" + text;
            break;
        default:
            line = "320:12.00.00:3:" + number + ":4:" + text;
            break;
        }
        flood.wire += line + "\n";
        if (shownWhole || i + kNewestBlocksKept >= lines)
            flood.shown[i % 3] << buildAlarmBlock(*layouts[i % 3], splitFields(convertBytesToText(line))).text;
    }
    flood.wire += std::string(kFloodEnd) + "\n";
    for (int page = 0; page < 3; ++page)
        flood.end[page] = endPositionOf(flood.shown[page]);
    return flood;
}

// Whether the Log shows the flood's last line: it looks at the Log's end
// alone, since reading a large view takes long. Notes of trims that ended
// after that line may follow it.
bool floodEndShown(FrontendProbe* window)
{
    const long end = window->m_logText->GetLastPosition();
    return window->m_logText->GetRange(std::max(0L, end - 1000), end).Contains(kFloodEnd);
}

// What each view holds: lines and characters as the view counts them.
std::string viewFills(FrontendProbe* window)
{
    std::string fills;
    const std::pair<const char*, wxTextCtrl*> views[] = {{"ZVEI", window->m_zveiText},
                                                         {"FMS", window->m_fmsText},
                                                         {"POCSAG", window->m_pocsagText},
                                                         {"Log", window->m_logText}};
    for (const auto& [name, view] : views)
        fills += wxString::Format(" %s %d/%.1fM", name, view->GetNumberOfLines(), view->GetLastPosition() / 1e6)
                     .ToStdString();
    return fills;
}

ViewLimits dividedBy(const ViewLimits& limits, size_t divisor)
{
    return {limits.maxLines / divisor, limits.maxChars / divisor, limits.keptLines / divisor,
            limits.keptChars / divisor};
}

size_t numberFromEnvironment(const char* name, size_t otherwise)
{
    const char* const value = std::getenv(name);
    return value ? std::strtoul(value, nullptr, 10) : otherwise;
}

// Reads take at most 64 KiB each, and the window handles one read a turn of
// its event loop: a flood of so many bytes takes at least this many turns.
size_t leastReadsFor(const Flood& flood)
{
    return flood.wire.size() / (64 * 1024);
}

// How far a flood had got: the text shown on the three alarm pages.
long shownSoFar(FrontendProbe* window)
{
    return window->m_zveiText->GetLastPosition() + window->m_fmsText->GetLastPosition() +
           window->m_pocsagText->GetLastPosition();
}

// A point on the tab of `page`, in screen coordinates.
bool tabPoint(wxNotebook* notebook, int page, wxPoint& point)
{
    const wxSize size = notebook->GetClientSize();
    for (int y = 2; y < std::min(size.GetHeight(), 60); y += 2)
        for (int x = 2; x < size.GetWidth(); x += 2)
            if (notebook->HitTest(wxPoint(x, y)) == page)
            {
                point = notebook->ClientToScreen(wxPoint(x, y));
                return true;
            }
    return false;
}
}  // namespace

// What a flood showed: when it began and ended, and when every page held all
// of it (a hidden page may be given its text later), the timer ticks meanwhile
// and the longest wait between them, over the whole flood and once the views
// were being cut, and when the click on the ZVEI tab was made and took
// effect, and how much of the flood was shown by then.
struct FloodFigures
{
    Clock::time_point began, ended, settled, clickedAt, switchedAt;
    double longestGapMs = 0;
    double longestGapTrimmingMs = 0;  // from the first tick that found a view cut on
    size_t ticksDuringFlood = 0;
    size_t cutTicks = 0;  // ticks that found a view shorter than at the tick before
    long shownAtSwitch = 0;

    double floodMs() const { return millisecondsBetween(began, ended); }
    double settledMs() const { return millisecondsBetween(began, settled); }
    double clickMs() const { return switchedAt == Clock::time_point() ? -1 : millisecondsBetween(clickedAt, switchedAt); }
};

class FloodTest : public WindowTest
{
protected:
    // Sends `flood` from `source` and runs the operator's own event loop,
    // watched by a 10 ms timer, until its last line is shown or `limit` has
    // passed, and then until every page holds all of it; on its first block,
    // clicks the ZVEI tab. `limits` are the views'.
    FloodFigures runFlood(const Flood& flood, LoopbackServer& source,
                          std::chrono::minutes limit = std::chrono::minutes(4),
                          const ViewLimits& alarmLimits = kAlarmViewLimits,
                          const ViewLimits& logLimits = kLogViewLimits);
    void print(const Flood& flood, const FloodFigures& figures, size_t limitsDividedBy = 1)
    {
        std::printf("flood of %zu lines, limits divided by %zu, shown in %.0f ms, on every page in %.0f ms; "
                    "longest gap between timer ticks "
                    "%.0f ms, %.0f ms once the views were cut (%zu ticks found a cut); click to page switch %.0f ms; "
                    "%zu ticks during the flood; at the end:%s\n",
                    flood.lines, limitsDividedBy, figures.floodMs(), figures.settledMs(), figures.longestGapMs,
                    figures.longestGapTrimmingMs, figures.cutTicks, figures.clickMs(), figures.ticksDuringFlood,
                    viewFills(window).c_str());
        std::fflush(stdout);
    }
    // Every line arrived, in order, and the pages show what they always did:
    // all of it, or where `viewsCut` the newest of it.
    void expectEveryLineShown(const Flood& flood, bool viewsCut = false)
    {
        wxTextCtrl* const views[] = {window->m_zveiText, window->m_fmsText, window->m_pocsagText};
        for (int page = 0; page < 3; ++page)
        {
            const wxString held = views[page]->GetValue();
            if (!viewsCut)
                EXPECT_TRUE(held == flood.shown[page]) << "page " << page;
            else if (flood.shownWhole)
                EXPECT_TRUE(!held.empty() && flood.shown[page].EndsWith(held)) << "page " << page;
            else
                EXPECT_TRUE(held.EndsWith(flood.shown[page])) << "page " << page << " lacks the newest blocks";
        }
    }
};

FloodFigures FloodTest::runFlood(const Flood& flood, LoopbackServer& source, std::chrono::minutes limit,
                                 const ViewLimits& alarmLimits, const ViewLimits& logLimits)
{
    FloodFigures figures;
    openAt(source.port());
    EXPECT_TRUE(waitUntil([&] { return source.clientConnected(); }));
    EXPECT_TRUE(waitUntil([this] { return window->isConnected(); }));
    window->limitViews(alarmLimits, logLimits);
    // Above any other test's window on a shared desktop.
    window->SetWindowStyleFlag(window->GetWindowStyleFlag() | wxSTAY_ON_TOP);
    window->Raise();
    wxNotebook* const notebook = window->m_notebook;
    EXPECT_EQ(notebook->GetSelection(), 0);
    wxPoint zveiTab;
    EXPECT_TRUE(tabPoint(notebook, 1, zveiTab)) << "no point on the ZVEI tab";
    wxTextCtrl* const alarmViews[] = {window->m_zveiText, window->m_fmsText, window->m_pocsagText};

    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxUIActionSimulator mouse;
    wxEvtHandler owner;
    Clock::time_point lastTick;
    long lengths[3] = {};
    // The gap from the last tick, or from the flood's start, up to `now`.
    const auto noteGap = [&](Clock::time_point now) {
        if (figures.began == Clock::time_point())
            return;
        const Clock::time_point from = std::max(lastTick, figures.began);
        const double gap = millisecondsBetween(from, now);
        figures.longestGapMs = std::max(figures.longestGapMs, gap);
        if (figures.cutTicks > 0)
            figures.longestGapTrimmingMs = std::max(figures.longestGapTrimmingMs, gap);
    };

    // The flood lasts from its first block shown to its last line.
    const auto onShown = [&](wxCommandEvent& event) {
        event.Skip();
        if (figures.began != Clock::time_point())
            return;
        figures.began = Clock::now();
        // Not from inside a view's handler: on X the simulator runs the
        // event loop until the pointer has moved.
        owner.CallAfter([&] {
            figures.clickedAt = Clock::now();
            mouse.MouseMove(zveiTab);
            mouse.MouseClick();
            // The simulator's own wait is no gap of the window's.
            noteGap(figures.clickedAt);
            lastTick = Clock::now();
        });
    };
    for (wxTextCtrl* view : alarmViews)
        view->Bind(wxEVT_TEXT, onShown);
    const auto noteEnd = [&] {
        if (figures.began == Clock::time_point() || figures.settled != Clock::time_point())
            return;
        if (figures.ended == Clock::time_point() && floodEndShown(window))
            figures.ended = Clock::now();
        if (figures.ended == Clock::time_point() || !window->allTextShown())
            return;
        figures.settled = Clock::now();
        loop.Exit();
    };
    const auto onLogShown = [&](wxCommandEvent& event) {
        event.Skip();
        noteEnd();
    };
    window->m_logText->Bind(wxEVT_TEXT, onLogShown);
    const auto onSwitched = [&](wxBookCtrlEvent& event) {
        event.Skip();
        if (event.GetSelection() == 1 && figures.switchedAt == Clock::time_point())
        {
            figures.switchedAt = Clock::now();
            figures.shownAtSwitch = shownSoFar(window);
        }
    };
    notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, onSwitched);

    wxTimer ticks(&owner);
    owner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Clock::time_point now = Clock::now();
        bool cut = false;
        for (int page = 0; page < 3; ++page)
        {
            const long length = alarmViews[page]->GetLastPosition();
            cut = cut || length < lengths[page];
            lengths[page] = length;
        }
        if (cut)
            ++figures.cutTicks;
        noteGap(now);
        lastTick = now;
        if (figures.began != Clock::time_point() && figures.ended == Clock::time_point())
            ++figures.ticksDuringFlood;
        noteEnd();
    });
    wxTimer deadline(&owner);
    deadline.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    source.send(flood.wire);
    ticks.Start(10);
    deadline.StartOnce(static_cast<int>(std::chrono::milliseconds(limit).count()));
    loop.Run();
    ticks.Stop();
    deadline.Stop();
    for (wxTextCtrl* view : alarmViews)
        EXPECT_TRUE(view->Unbind(wxEVT_TEXT, onShown));
    EXPECT_TRUE(window->m_logText->Unbind(wxEVT_TEXT, onLogShown));
    EXPECT_TRUE(notebook->Unbind(wxEVT_NOTEBOOK_PAGE_CHANGED, onSwitched));
    if (figures.settled != Clock::time_point())
        noteGap(figures.settled);
    return figures;
}

TEST_F(FloodTest, TimersTickAndATabClickSwitchesThePageWhileLinesPourIn)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers slow the handling of each line many times over: the flood's turns tell nothing";
#endif
    // Seconds long on either system, however fast the machine. How long a
    // timer or a click waits depends on the machine and its load, and
    // bench/flood.sh measures it; what this test holds to is that they get
    // their turns between the reads, whatever the machine.
    const Flood flood = makeFlood(40000);
    const FloodFigures figures = runFlood(flood, server);
    ASSERT_NE(figures.settled, Clock::time_point()) << "the flood was not shown within 4 minutes";
    print(flood, figures);
    // Handling one read's some 1,300 alarms takes longer than the timer's
    // 10 ms, so a timer that keeps its turn ticks after nearly every read.
    EXPECT_GE(figures.ticksDuringFlood, leastReadsFor(flood) / 2)
        << "timer ticks during a flood of at least " << leastReadsFor(flood) << " reads";
    ASSERT_NE(figures.clickedAt, Clock::time_point()) << "no click was made";
    ASSERT_NE(figures.switchedAt, Clock::time_point()) << "the click on the ZVEI tab never switched the page";
    // The click came with the first block; it takes effect a read or two later.
    EXPECT_LT(figures.shownAtSwitch, shownSoFar(window) / 2) << "the click waited for most of the flood";
    EXPECT_EQ(window->m_notebook->GetSelection(), 1);
    expectEveryLineShown(flood);
}

// The figures of a burst of PELVARO_FLOOD_LINES lines (20,000 by default),
// with every view limit divided by PELVARO_FLOOD_LIMITS_DIVIDED_BY (1 by
// default), for bench/flood.sh; not a test of its own.
TEST_F(FloodTest, DISABLED_Burst)
{
    const size_t lines = numberFromEnvironment("PELVARO_FLOOD_LINES", 20000);
    const size_t divisor = std::max<size_t>(1, numberFromEnvironment("PELVARO_FLOOD_LIMITS_DIVIDED_BY", 1));
    const Flood flood = makeFlood(lines, lines <= 300000);
    const std::chrono::minutes limit(60);
    LoopbackServer source(0, limit + std::chrono::minutes(1));
    const FloodFigures figures = runFlood(flood, source, limit, dividedBy(kAlarmViewLimits, divisor),
                                          dividedBy(kLogViewLimits, divisor));
    ASSERT_NE(figures.settled, Clock::time_point()) << "the burst was not shown within an hour";
    print(flood, figures, divisor);
    expectEveryLineShown(flood, figures.cutTicks > 0);
}

TEST_F(FloodTest, AFloodThatEndsInALostConnectionIsShownWholeBeforeTheLoss)
{
    // Several full reads' worth.
    const Flood flood = makeFlood(5000);
    openConnected();
    server.send(flood.wire);
    server.close();
    expectLossReportedOnce(wxString(kFloodEnd) + "\n" + kLostNote);
    ASSERT_TRUE(waitUntil([this] { return window->allTextShown(); }));
    expectEveryLineShown(flood);
}

TEST_F(FloodTest, TheWindowClosesCleanlyInTheMiddleOfAFlood)
{
    const Flood flood = makeFlood(40000);
    openConnected();
    server.send(flood.wire);
    // Text the window holds for a hidden page is on its way too.
    ASSERT_TRUE(
        waitUntil([this] { return window->m_zveiText->GetLastPosition() > 0 || !window->allTextShown(); }));
    EXPECT_LT(window->m_pocsagText->GetLastPosition(), flood.end[2]) << "the flood was over before the window closed";
    // What is still due for the window must not reach it once it is gone.
    closeWindow();
}
