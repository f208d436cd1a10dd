// Balloons from a notification-area icon of Pelvaro's own. Every call to the
// shell's notification area (Shell_NotifyIcon) may take long (about 2 s each
// under Wine), so a thread of its own makes them, with a hidden message-only
// window for the icon's clicks, and touches no window of the toolkit's. What
// the GUI thread asks waits in one slot, the newest replacing what is not yet
// shown; clicks go back to the GUI thread as queued calls.

#include "alarm_notifier.h"

#include "alarm_notifier_msw.h"

#include <wx/app.h>

#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#ifndef NIN_BALLOONUSERCLICK
#define NIN_BALLOONUSERCLICK (WM_USER + 5)
#endif

namespace
{
// Asks the thread to look at what waits, and to end.
constexpr UINT kWorkWaits = WM_APP + 2;
constexpr UINT kEnd = WM_APP + 3;
using Clock = std::chrono::steady_clock;

struct Balloon
{
    std::wstring title;
    std::wstring text;
};
}  // namespace

struct DesktopNotifications::Link : std::enable_shared_from_this<Link>
{
    Events events;
    wxTopLevelWindow& owner;  // read on the GUI thread only
    HICON icon = nullptr;
    std::wstring tip;

    std::mutex mutex;  // guards what follows
    std::optional<Balloon> pending;
    bool withdrawPending = false;
    bool gone = false;  // the owner went: nothing goes back to the GUI thread
    HWND window = nullptr;

    // The thread's own.
    bool iconAdded = false;
    NoticeRetry retry;

    Link(wxTopLevelWindow& window, Events e) : events(std::move(e)), owner(window) {}
    ~Link()
    {
        if (icon)
            DestroyIcon(icon);
    }

    void run();
    // The icon and its tip, from the window, on the GUI thread.
    void takeIcon();
    void doWork();
    bool addIcon();
    void showBalloon(const Balloon& balloon);
    void withdrawBalloon();
    void removeIcon();
    void fail();
    // Runs `what` on the GUI thread, unless the owner has gone.
    void backToGui(void (*what)(Link& link));

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

namespace
{
void copyInto(wchar_t* target, size_t size, const std::wstring& text)
{
    lstrcpynW(target, text.c_str(), static_cast<int>(size));
}

NOTIFYICONDATAW iconData(HWND window)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kNotificationAreaIconId;
    return data;
}

std::wstring wide(const wxString& text)
{
    return text.ToStdWstring();
}
}  // namespace

void DesktopNotifications::Link::takeIcon()
{
    if (icon)
        return;
    const wxIcon shown = owner.GetIcon();
    if (shown.IsOk())
        icon = CopyIcon(static_cast<HICON>(shown.GetHICON()));
    tip = wide(owner.GetTitle());
}

void DesktopNotifications::Link::run()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kNotificationAreaWindowClass;
    RegisterClassExW(&windowClass);  // fails harmlessly when a window before registered it
    HWND made = CreateWindowExW(0, kNotificationAreaWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                instance, nullptr);
    if (!made)
    {
        fail();
        return;
    }
    SetWindowLongPtrW(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    {
        std::lock_guard<std::mutex> lock(mutex);
        window = made;
        if (gone)
            PostMessageW(made, kEnd, 0, 0);
        else if (pending || withdrawPending)
            PostMessageW(made, kWorkWaits, 0, 0);
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    DestroyWindow(made);
}

LRESULT CALLBACK DesktopNotifications::Link::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* link = reinterpret_cast<Link*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!link)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message)
    {
    case kWorkWaits:
        link->doWork();
        return 0;
    case kEnd:
        link->removeIcon();
        PostQuitMessage(0);
        return 0;
    case kNotificationAreaCallback:
        // A click on the balloon, or later on the icon it came from.
        if (LOWORD(lParam) == NIN_BALLOONUSERCLICK || LOWORD(lParam) == WM_LBUTTONUP)
            link->backToGui([](Link& gui) { gui.events.clicked(); });
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void DesktopNotifications::Link::doWork()
{
    std::optional<Balloon> balloon;
    bool withdraw = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        balloon.swap(pending);
        withdraw = std::exchange(withdrawPending, false);
    }
    if (withdraw && iconAdded)
        withdrawBalloon();
    if (!balloon)
        return;
    if (!retry.mayTry(Clock::now()))
        return;
    if (!iconAdded && !addIcon())
    {
        fail();
        return;
    }
    showBalloon(*balloon);
}

bool DesktopNotifications::Link::addIcon()
{
    NOTIFYICONDATAW data = iconData(window);
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    data.uCallbackMessage = kNotificationAreaCallback;
    data.hIcon = icon;
    copyInto(data.szTip, ARRAYSIZE(data.szTip), tip);
    if (!Shell_NotifyIconW(NIM_ADD, &data))
        return false;
    // The version that reports clicks on the balloon itself.
    data.uVersion = NOTIFYICON_VERSION;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
    iconAdded = true;
    return true;
}

void DesktopNotifications::Link::showBalloon(const Balloon& balloon)
{
    NOTIFYICONDATAW data = iconData(window);
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_WARNING;
    copyInto(data.szInfoTitle, ARRAYSIZE(data.szInfoTitle), balloon.title);
    copyInto(data.szInfo, ARRAYSIZE(data.szInfo), balloon.text);
    if (!Shell_NotifyIconW(NIM_MODIFY, &data))
    {
        // The notification area went away (the shell restarted): the icon
        // is added again with the next balloon.
        iconAdded = false;
        fail();
        return;
    }
    retry.succeeded();
}

void DesktopNotifications::Link::withdrawBalloon()
{
    // A balloon without text is taken down.
    NOTIFYICONDATAW data = iconData(window);
    data.uFlags = NIF_INFO;
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void DesktopNotifications::Link::removeIcon()
{
    if (!iconAdded)
        return;
    NOTIFYICONDATAW data = iconData(window);
    Shell_NotifyIconW(NIM_DELETE, &data);
    iconAdded = false;
}

void DesktopNotifications::Link::fail()
{
    retry.failed(Clock::now());
    backToGui([](Link& gui) { gui.events.unavailable(); });
}

void DesktopNotifications::Link::backToGui(void (*what)(Link& link))
{
    // Under the lock, so that the owner cannot go, and the application with
    // it, between the look and the call.
    std::lock_guard<std::mutex> lock(mutex);
    if (gone || !wxTheApp)
        return;
    wxTheApp->CallAfter([link = shared_from_this(), what] {
        // On the GUI thread, where the owner goes: it is there or not.
        bool there = false;
        {
            std::lock_guard<std::mutex> again(link->mutex);
            there = !link->gone;
        }
        if (there)
            what(*link);
    });
}

DesktopNotifications::DesktopNotifications(wxTopLevelWindow& window, Events events)
    : m_link(std::make_shared<Link>(window, std::move(events)))
{
    // Not joined: the thread may be in a shell call that takes seconds, and
    // the window must close at once. It ends by itself once it has removed
    // the icon, or with the process.
    std::thread([link = m_link] { link->run(); }).detach();
}

DesktopNotifications::~DesktopNotifications()
{
    std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->gone = true;
    if (m_link->window)
        PostMessageW(m_link->window, kEnd, 0, 0);
}

void DesktopNotifications::show(const AlarmNotice::Notice& notice)
{
    std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->takeIcon();
    m_link->pending = Balloon{wide(notice.title), wide(notice.text)};
    m_link->withdrawPending = false;
    if (m_link->window)
        PostMessageW(m_link->window, kWorkWaits, 0, 0);
}

void DesktopNotifications::withdraw()
{
    std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->pending.reset();
    m_link->withdrawPending = true;
    if (m_link->window)
        PostMessageW(m_link->window, kWorkWaits, 0, 0);
}
