#include "named_cases.h"
#include "window_fixture.h"

#include "alarm_notifier_msw.h"

#include <wx/notebook.h>
#include <wx/weakref.h>

#include <shellapi.h>

#ifndef NIN_BALLOONUSERCLICK
#define NIN_BALLOONUSERCLICK (WM_USER + 5)
#endif

// On Windows a notification is a balloon from Pelvaro's notification-area
// icon, whose hidden window a thread of its own owns. Each call to the
// notification area takes about 2 s under Wine.
namespace
{
const std::string kZveiAlarm = "300:1200:01:23456:ZVEI:414c41524d\n";
const int kFmsPage = pageIndexOf(View::Fms);

size_t hiddenTopLevelWindows()
{
    size_t count = 0;
    for (wxWindow* window : wxTopLevelWindows)
        if (!window->IsShown() && !window->IsBeingDeleted())
            ++count;
    return count;
}

// This process's window behind the icon, or none.
HWND notificationAreaWindow()
{
    for (HWND found = FindWindowExW(HWND_MESSAGE, nullptr, kNotificationAreaWindowClass, nullptr); found;
         found = FindWindowExW(HWND_MESSAGE, found, kNotificationAreaWindowClass, nullptr))
    {
        DWORD process = 0;
        GetWindowThreadProcessId(found, &process);
        if (process == GetCurrentProcessId())
            return found;
    }
    return nullptr;
}

// The shell changes only an icon that it shows.
bool iconShown()
{
    const HWND window = notificationAreaWindow();
    if (!window)
        return false;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kNotificationAreaIconId;
    return Shell_NotifyIconW(NIM_MODIFY, &data);
}
}  // namespace

class BalloonTest : public BesideAnotherProgramTest
{
protected:
    // Closes the window and expects it gone within a second.
    void expectClosedAtOnce()
    {
        wxWeakRef<wxWindow> alive(window);
        window->Close(true);
        EXPECT_TRUE(waitUntil([&] { return !alive; }, std::chrono::milliseconds(1000)))
            << "the window was not gone within a second";
        window = nullptr;
    }
};

TEST_F(BalloonTest, AnAlarmInTheBackgroundShowsTheIconFromAThreadOfItsOwn)
{
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    EXPECT_TRUE(waitUntil([] { return iconShown(); })) << "no notification-area icon";
    EXPECT_TRUE(otherProgram->IsActive()) << "the window is never pushed in front";
    EXPECT_NE(GetWindowThreadProcessId(notificationAreaWindow(), nullptr), GetCurrentThreadId())
        << "the icon belongs to the GUI thread";
    EXPECT_EQ(hiddenTopLevelWindows(), 0u) << "no window of the toolkit's";

    // The operator looks and the balloon goes; the icon stays for the next.
    activate(window);
    window->m_notebook->SetSelection(pageIndexOf(View::Zvei));
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    EXPECT_TRUE(iconShown());

    expectClosedAtOnce();
    EXPECT_TRUE(waitUntil([] { return notificationAreaWindow() == nullptr; })) << "the icon outlived the window";
    EXPECT_EQ(dialogs.messageCount(), 0u);
}

TEST_F(BalloonTest, TheWindowClosesAtOnceWhileTheIconIsBeingMade)
{
    activate(otherProgram);
    sendAndWaitUntilShown(kZveiAlarm, window->m_zveiText);
    expectClosedAtOnce();
}

// A click on the balloon, or later on the icon it came from, as the shell
// reports each to the icon's window.
struct NotificationClick : NamedCase
{
    LPARAM event;
};

const NotificationClick kNotificationClicks[] = {
    {{"OnTheBalloon"}, NIN_BALLOONUSERCLICK},
    {{"OnTheIcon"}, WM_LBUTTONUP},
};

class BalloonClickTest : public BalloonTest, public ::testing::WithParamInterface<NotificationClick>
{
};

TEST_P(BalloonClickTest, BringsTheWindowForwardOnTheAlarmsPage)
{
    activate(otherProgram);
    sendAndWaitUntilShown("310:1201:02:6789:3:1:0:4:\n", window->m_fmsText);
    ASSERT_TRUE(waitUntil([] { return iconShown(); })) << "no notification-area icon";
    ASSERT_TRUE(PostMessageW(notificationAreaWindow(), kNotificationAreaCallback, kNotificationAreaIconId,
                             GetParam().event));
    EXPECT_TRUE(waitUntil([this] { return window->m_notebook->GetSelection() == kFmsPage; }));
    EXPECT_TRUE(waitUntil([this] { return window->IsActive(); }));
}

INSTANTIATE_TEST_SUITE_P(Clicks, BalloonClickTest, ::testing::ValuesIn(kNotificationClicks),
                         caseName<NotificationClick>);
