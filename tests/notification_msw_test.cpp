#include "named_cases.h"
#include "window_fixture.h"

#include <wx/notebook.h>
#include <wx/taskbar.h>

#include <functional>

// On Windows a notification is a balloon from Pelvaro's notification-area
// icon, behind which the toolkit keeps a hidden top-level window.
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
protected:
    bool iconShown() { return window->notificationIcon() && window->notificationIcon()->IsIconInstalled(); }
};

TEST_F(BalloonTest, AnAlarmInTheBackgroundShowsTheIconWhichStaysUntilTheWindowGoes)
{
    activate(otherProgram);
    ASSERT_EQ(hiddenTopLevelWindows(), 0u);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    EXPECT_TRUE(waitUntil([this] { return iconShown(); })) << "no notification-area icon";
    EXPECT_TRUE(otherProgram->IsActive()) << "the window is never pushed in front";

    // The operator looks: removing the icon would hold the window (two
    // seconds each time under Wine), and the next balloon needs it again.
    activate(window);
    window->m_notebook->SetSelection(1);
    EXPECT_TRUE(iconShown()) << "the icon went when the operator looked";
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    EXPECT_TRUE(iconShown());
    EXPECT_EQ(hiddenTopLevelWindows(), 1u) << "one icon serves every balloon";

    closeWindow();
    EXPECT_TRUE(waitUntil([] { return hiddenTopLevelWindows() == 0; })) << "the icon outlived the window";
    EXPECT_EQ(dialogs.messageCount(), 0u);
}

// A click on the balloon, or later on the icon it came from, as the toolkit
// passes each on.
struct NotificationClick : NamedCase
{
    std::function<void(FrontendProbe&)> click;
};

const NotificationClick kNotificationClicks[] = {
    {{"OnTheBalloon"},
     [](FrontendProbe& window) {
         wxCommandEvent click(wxEVT_NOTIFICATION_MESSAGE_CLICK);
         window.notification().ProcessEvent(click);
     }},
    {{"OnTheIcon"},
     [](FrontendProbe& window) {
         wxTaskBarIconEvent click(wxEVT_TASKBAR_LEFT_UP, window.notificationIcon());
         window.notificationIcon()->ProcessEvent(click);
     }},
};

class BalloonClickTest : public BalloonTest, public ::testing::WithParamInterface<NotificationClick>
{
};

TEST_P(BalloonClickTest, BringsTheWindowForwardOnTheAlarmsPage)
{
    activate(otherProgram);
    sendAndWaitUntilShown("310:1201:02:6789:3:1:0:4:\n", window->m_fmsText);
    ASSERT_TRUE(waitUntil([this] { return iconShown(); })) << "no notification-area icon";
    GetParam().click(*window);
    EXPECT_EQ(window->m_notebook->GetSelection(), kFmsPage);
    EXPECT_TRUE(waitUntil([this] { return window->IsActive(); }));
}

INSTANTIATE_TEST_SUITE_P(Clicks, BalloonClickTest, ::testing::ValuesIn(kNotificationClicks),
                         caseName<NotificationClick>);
