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
// and the blocks that each page shows for them.
struct Flood
{
    size_t lines = 0;
    std::string wire;
    wxString shown[3];
    long end[3] = {};  // the position past each page's text
};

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

Flood makeFlood(size_t lines)
{
    const AlarmLayout* const layouts[] = {&kZveiLayout, &kFmsLayout, &kPocsagLayout};
    Flood flood;
    flood.lines = lines;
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
        flood.shown[i % 3] << buildAlarmBlock(*layouts[i % 3], splitFields(convertBytesToText(line))).text;
    }
    for (int page = 0; page < 3; ++page)
        flood.end[page] = endPositionOf(flood.shown[page]);
    return flood;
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

// What a flood showed: when it began and ended, the timer ticks meanwhile
// and the longest wait between them, and when the click on the ZVEI tab was
// made and took effect, and how much of the flood was shown by then.
struct FloodFigures
{
    Clock::time_point began, ended, clickedAt, switchedAt;
    double longestGapMs = 0;
    size_t ticksDuringFlood = 0;
    long shownAtSwitch = 0;

    double floodMs() const { return millisecondsBetween(began, ended); }
    double clickMs() const { return switchedAt == Clock::time_point() ? -1 : millisecondsBetween(clickedAt, switchedAt); }
};

class FloodTest : public WindowTest
{
protected:
    // Sends `flood` and runs the operator's own event loop, watched by a 10 ms
    // timer, until every block is shown or `limit` has passed; on its first
    // block, clicks the ZVEI tab.
    FloodFigures runFlood(const Flood& flood, std::chrono::minutes limit = std::chrono::minutes(4));
    void print(const Flood& flood, const FloodFigures& figures)
    {
        std::printf("flood of %zu lines shown in %.0f ms; longest gap between timer ticks %.0f ms; "
                    "click to page switch %.0f ms; %zu ticks during the flood\n",
                    flood.lines, figures.floodMs(), figures.longestGapMs, figures.clickMs(),
                    figures.ticksDuringFlood);
    }
    void expectEveryLineShown(const Flood& flood)
    {
        // Every line arrived, in order, and the pages show what they always did.
        EXPECT_TRUE(window->m_zveiText->GetValue() == flood.shown[0]);
        EXPECT_TRUE(window->m_fmsText->GetValue() == flood.shown[1]);
        EXPECT_TRUE(window->m_pocsagText->GetValue() == flood.shown[2]);
    }
};

FloodFigures FloodTest::runFlood(const Flood& flood, std::chrono::minutes limit)
{
    FloodFigures figures;
    openConnected();
    // Above any other test's window on a shared desktop.
    window->SetWindowStyleFlag(window->GetWindowStyleFlag() | wxSTAY_ON_TOP);
    window->Raise();
    wxNotebook* const notebook = window->m_notebook;
    EXPECT_EQ(notebook->GetSelection(), 0);
    wxPoint zveiTab;
    EXPECT_TRUE(tabPoint(notebook, 1, zveiTab)) << "no point on the ZVEI tab";

    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxUIActionSimulator mouse;
    wxEvtHandler owner;
    Clock::time_point lastTick;
    // The gap from the last tick, or from the flood's start, up to `now`.
    const auto noteGap = [&](Clock::time_point now) {
        if (figures.began == Clock::time_point())
            return;
        const Clock::time_point from = std::max(lastTick, figures.began);
        figures.longestGapMs = std::max(figures.longestGapMs, millisecondsBetween(from, now));
    };

    // The flood lasts from its first block shown to its last.
    const auto onShown = [&](wxCommandEvent& event) {
        event.Skip();
        const Clock::time_point now = Clock::now();
        if (figures.began == Clock::time_point())
        {
            figures.began = now;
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
        }
        // Only the end is looked at here: reading a large view takes long.
        if (figures.ended == Clock::time_point() && window->m_zveiText->GetLastPosition() >= flood.end[0] &&
            window->m_fmsText->GetLastPosition() >= flood.end[1] &&
            window->m_pocsagText->GetLastPosition() >= flood.end[2])
        {
            figures.ended = now;
            loop.Exit();
        }
    };
    for (wxTextCtrl* view : {window->m_zveiText, window->m_fmsText, window->m_pocsagText})
        view->Bind(wxEVT_TEXT, onShown);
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
        noteGap(now);
        lastTick = now;
        if (figures.began != Clock::time_point() && figures.ended == Clock::time_point())
            ++figures.ticksDuringFlood;
    });
    wxTimer deadline(&owner);
    deadline.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    server.send(flood.wire);
    ticks.Start(10);
    deadline.StartOnce(static_cast<int>(std::chrono::milliseconds(limit).count()));
    loop.Run();
    ticks.Stop();
    deadline.Stop();
    for (wxTextCtrl* view : {window->m_zveiText, window->m_fmsText, window->m_pocsagText})
        EXPECT_TRUE(view->Unbind(wxEVT_TEXT, onShown));
    EXPECT_TRUE(notebook->Unbind(wxEVT_NOTEBOOK_PAGE_CHANGED, onSwitched));
    if (figures.ended != Clock::time_point())
        noteGap(figures.ended);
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
    const FloodFigures figures = runFlood(flood);
    ASSERT_NE(figures.ended, Clock::time_point()) << "the flood was not shown within 4 minutes";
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
// for bench/flood.sh; not a test of its own.
TEST_F(FloodTest, DISABLED_Burst)
{
    const char* const lines = std::getenv("PELVARO_FLOOD_LINES");
    const Flood flood = makeFlood(lines ? std::strtoul(lines, nullptr, 10) : 20000);
    const FloodFigures figures = runFlood(flood, std::chrono::minutes(20));
    ASSERT_NE(figures.ended, Clock::time_point()) << "the burst was not shown within 20 minutes";
    print(flood, figures);
    expectEveryLineShown(flood);
}

TEST_F(FloodTest, AFloodThatEndsInALostConnectionIsShownWholeBeforeTheLoss)
{
    // Several full reads' worth.
    const Flood flood = makeFlood(5000);
    openConnected();
    server.send(flood.wire);
    server.close();
    expectLossReportedOnce(kLostNote);
    expectEveryLineShown(flood);
}

TEST_F(FloodTest, TheWindowClosesCleanlyInTheMiddleOfAFlood)
{
    const Flood flood = makeFlood(40000);
    openConnected();
    server.send(flood.wire);
    ASSERT_TRUE(waitUntil([this] { return window->m_zveiText->GetLastPosition() > 0; }));
    EXPECT_LT(window->m_pocsagText->GetLastPosition(), flood.end[2]) << "the flood was over before the window closed";
    // What is still due for the window must not reach it once it is gone.
    closeWindow();
}
