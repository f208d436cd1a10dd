#include "window_fixture.h"

#include <wx/checkbox.h>
#include <wx/display.h>

#include <algorithm>
#include <cstdlib>
#include <set>

// The same window at the display or text scaling the run was started with:
// the scripts and CTest start these tests at several, setting the desktop's
// scaling (GDK_DPI_SCALE, Wine's LogPixels) and PELVARO_TEST_SCALE together,
// and on screens of several sizes (PELVARO_TEST_SCREEN).
namespace
{
double scalingOfThisRun()
{
    const char* const scale = std::getenv("PELVARO_TEST_SCALE");
    return scale ? std::atof(scale) : 1.0;
}

// How much of the size it asks for a control is shown inside its frame: 1
// when whole.
double wholeness(wxWindow* control, wxWindow* frame)
{
    const wxRect inside(frame->ClientToScreen(wxPoint(0, 0)), frame->GetClientSize());
    const wxSize shown = control->GetScreenRect().Intersect(inside).GetSize();
    const wxSize best = control->GetBestSize();
    return std::min({1.0, double(shown.x) / best.x, double(shown.y) / best.y});
}

// The pages whose tabs a click can reach, found along the tab row.
std::set<int> reachableTabs(wxNotebook* notebook)
{
    std::set<int> pages;
    const int row = notebook->GetCharHeight();
    for (int x = 0; x < notebook->GetClientSize().x; ++x)
    {
        const int page = notebook->HitTest(wxPoint(x, row));
        if (page != wxNOT_FOUND)
            pages.insert(page);
    }
    return pages;
}

// The window is laid out for the size it has once the notebook fills the
// frame inside its border, the page shown fills the notebook below the tab
// row, and the system has put the tab row where a click finds its tabs (GTK
// places the controls in a pass of its own after the window is shown).
bool laidOut(FrontendProbe* window)
{
    wxNotebook* const notebook = window->m_notebook;
    const wxRect inside = wxRect(window->GetClientSize()).Deflate(window->FromDIP(1));
    const wxSize page = notebook->GetCurrentPage()->GetSize();
    return window->IsShownOnScreen() && notebook->GetRect() == inside && page.x > 0 &&
           notebook->CalcSizeFromPage(page) == notebook->GetSize() && !reachableTabs(notebook).empty();
}

// At 100 % the fixed frame leaves some controls short of the room they ask
// for: this much of it, on Debian's default font and on Windows' as Wine
// draws it.
double wholenessAtDefault(FrontendProbe* window, wxWindow* control)
{
#ifdef _WIN32
    if (control == window->m_loginBtn)
        return 0.66;
    if (control == window->m_showClientCheck)
        return 0.78;
#else
    if (control == window->m_showClientCheck)
        return 0.61;
#endif
    return 1.0;
}
// Rounding to whole pixels at another scaling may take this much more off.
constexpr double kRoundingLoss = 0.02;
// Characters of the default font that the user and password entries show at 100 %.
constexpr double kEntryCharactersAtDefault = 11.5;
}  // namespace

class ScalingTest : public WindowTest
{
protected:
    void openLaidOut()
    {
        openAt(server.port());
        ASSERT_TRUE(waitUntil([this] { return laidOut(window); })) << "the window was never laid out";
    }
};

TEST_F(ScalingTest, FrameGrowsWithTheScalingWithinTheScreen)
{
    openLaidOut();
    // Smaller text leaves the controls as large as they are at the default.
    const double scale = std::max(1.0, scalingOfThisRun());
    const wxRect workArea = wxDisplay(window).GetClientArea();
    EXPECT_NEAR(window->GetSize().x, std::min(408 * scale, double(workArea.width)), 1.0);
    EXPECT_NEAR(window->GetSize().y, std::min(300 * scale, double(workArea.height)), 1.0);
    EXPECT_TRUE(workArea.Contains(window->GetScreenRect())) << "the frame opens inside the screen";
}

TEST_F(ScalingTest, EveryTabCanBeReached)
{
    openLaidOut();
    EXPECT_EQ(reachableTabs(window->m_notebook), (std::set<int>{0, 1, 2, 3}));
}

TEST_F(ScalingTest, ControlsAreAsWholeAsAtTheDefaultSize)
{
    openLaidOut();
    const wxRect workArea = wxDisplay(window).GetClientArea();
    for (wxWindow* control : window->m_communicatePanel->GetChildren())
    {
        if (dynamic_cast<wxTextCtrl*>(control))
            continue;
        // A screen too small for the scaled layout cannot hold what lies past its edge.
        if (!workArea.Contains(wxRect(control->GetScreenPosition(), control->GetBestSize())))
            continue;
        SCOPED_TRACE(control->GetClassInfo()->GetClassName() + wxString(" ") + control->GetLabel());
        EXPECT_GE(wholeness(control, window), wholenessAtDefault(window, control) - kRoundingLoss);
    }
}

TEST_F(ScalingTest, EntriesKeepRoomForTheirText)
{
    // An entry's best size is no measure here: wxGTK's shrinks as its text grows.
    openLaidOut();
    for (wxTextCtrl* entry : {window->m_userText, window->m_passText})
    {
        const wxSize size = entry->GetSize();
        EXPECT_GE(size.y, entry->GetCharHeight() + 2) << "a line of text and its frame";
        EXPECT_GE(double(size.x) / entry->GetCharWidth(), kEntryCharactersAtDefault - 1);
    }
    EXPECT_GE(window->m_logText->GetSize().y, 4 * window->m_logText->GetCharHeight()) << "four lines of the Log";
}
