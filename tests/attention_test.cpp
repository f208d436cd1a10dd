#include "window_fixture.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xutil.h>

namespace
{
const std::string kZveiAlarm = "300:1200:01:23456:ZVEI:414c41524d\n";
const std::string kFailure = "101:kaputt\n";
const std::string kStatusLine = "205:bereit\n";

// Whether the window manager is asked to draw the eye to `window`: the
// urgency flag of its WM_HINTS, as a taskbar or pager reads it.
bool urgencyHintSet(wxWindow* window)
{
    GdkWindow* const gdkWindow = gtk_widget_get_window(window->GetHandle());
    Display* const display = GDK_WINDOW_XDISPLAY(gdkWindow);
    XWMHints* const hints = XGetWMHints(display, GDK_WINDOW_XID(gdkWindow));
    const bool urgent = hints && (hints->flags & XUrgencyHint);
    if (hints)
        XFree(hints);
    return urgent;
}
}  // namespace

// Any request for attention goes out in the handler that shows the line,
// and reading the hints goes through the same X connection after it.
class AttentionTest : public BesideAnotherProgramTest
{
};

TEST_F(AttentionTest, AnAlarmInTheBackgroundAsksUntilTheWindowIsActivated)
{
    activate(otherProgram);
    ASSERT_FALSE(window->IsActive());
    EXPECT_FALSE(urgencyHintSet(window));

    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    EXPECT_TRUE(urgencyHintSet(window));
    EXPECT_TRUE(otherProgram->IsActive()) << "the window is never pushed in front";

    activate(window);
    EXPECT_TRUE(waitUntil([this] { return !urgencyHintSet(window); }));

    activate(otherProgram);
    sendAndWaitUntilShown(kFailure, window->m_logText);
    EXPECT_TRUE(urgencyHintSet(window)) << "a failure report asks again once the window was seen";
}

TEST_F(AttentionTest, OtherLinesAskForNothing)
{
    activate(otherProgram);
    sendAndWaitUntilShown(kStatusLine, window->m_logText);
    EXPECT_FALSE(urgencyHintSet(window));
}

TEST_F(AttentionTest, AnActiveWindowIsLeftAlone)
{
    activate(window);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    EXPECT_FALSE(urgencyHintSet(window));
    EXPECT_TRUE(window->IsActive());
}
