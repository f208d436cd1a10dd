#include "window_fixture.h"

#include <wx/notebook.h>

// On Windows the toolkit shows a notification as a balloon from a
// notification-area icon of its own, which is a hidden top-level window of
// the toolkit's besides the icon itself.
namespace
{
const std::string kZveiAlarm = "300:1200:01:23456:ZVEI:414c41524d\n";
constexpr int kFmsPage = 2;

size_t hiddenTopLevelWindows()
{
    size_t count = 0;
    for (wxWindow* window : wxTopLevelWindows)
        if (!window->IsShown() && !window->IsBeingDeleted())
            ++count;
    return count;
}
}  // namespace

class BalloonTest : public BesideAnotherProgramTest
{
};

TEST_F(BalloonTest, AnAlarmInTheBackgroundShowsTheIconWhichGoesWithTheWindow)
{
    activate(otherProgram);
    ASSERT_EQ(hiddenTopLevelWindows(), 0u);
    server.send(kZveiAlarm);
    ASSERT_TRUE(waitUntil([this] { return !window->m_zveiText->IsEmpty(); }));
    EXPECT_TRUE(waitUntil([] { return hiddenTopLevelWindows() == 1; })) << "no notification-area icon";
    EXPECT_TRUE(otherProgram->IsActive()) << "the window is never pushed in front";
    closeWindow();
    EXPECT_TRUE(waitUntil([] { return hiddenTopLevelWindows() == 0; })) << "the icon outlived the window";
    EXPECT_EQ(dialogs.messageCount(), 0u);
}

TEST_F(BalloonTest, AClickOnTheBalloonBringsTheWindowForwardOnTheAlarmsPage)
{
    activate(otherProgram);
    server.send("310:1201:02:6789:3:1:0:4:\n");
    ASSERT_TRUE(waitUntil([this] { return !window->m_fmsText->IsEmpty(); }));
    ASSERT_TRUE(waitUntil([] { return hiddenTopLevelWindows() == 1; })) << "no notification-area icon";
    // As the toolkit passes on a click on the balloon.
    wxCommandEvent click(wxEVT_NOTIFICATION_MESSAGE_CLICK);
    window->notification().ProcessEvent(click);
    EXPECT_EQ(window->m_notebook->GetSelection(), kFmsPage);
    EXPECT_TRUE(waitUntil([this] { return window->IsActive(); }));
}
