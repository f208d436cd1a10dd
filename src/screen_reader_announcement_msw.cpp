#include "screen_reader_announcement.h"

#include <windows.h>

namespace
{
// UI Automation's notification event (Windows 10 1709 and later), which
// Narrator and NVDA speak; an edit control has no live region of its own.
// Looked up at run time: older Windows and Wine 8 have no such call, and
// MinGW-w64 declares neither it nor its types.
enum NotificationKind
{
    NotificationKind_ItemAdded = 0
};
enum NotificationProcessing
{
    // Each in turn, none cut short by the next.
    NotificationProcessing_ImportantAll = 0
};
using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IUnknown**);
using RaiseNotificationEvent = HRESULT(WINAPI*)(IUnknown*, NotificationKind, NotificationProcessing, BSTR, BSTR);

struct UiAutomation
{
    HostProviderFromHwnd hostProviderFromHwnd = nullptr;
    RaiseNotificationEvent raiseNotificationEvent = nullptr;
};

// GetProcAddress gives every call one type; `void (*)()` stands for any.
template <typename Call>
Call lookUp(HMODULE module, const char* name)
{
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

const UiAutomation& uiAutomation()
{
    static const UiAutomation found = [] {
        UiAutomation calls;
        if (const HMODULE core = ::LoadLibraryW(L"UIAutomationCore.dll"))
        {
            calls.hostProviderFromHwnd = lookUp<HostProviderFromHwnd>(core, "UiaHostProviderFromHwnd");
            calls.raiseNotificationEvent = lookUp<RaiseNotificationEvent>(core, "UiaRaiseNotificationEvent");
        }
        return calls;
    }();
    return found;
}
}  // namespace

void announceToScreenReaders(wxTextCtrl& view, const wxString& text)
{
    const UiAutomation& calls = uiAutomation();
    if (!calls.hostProviderFromHwnd || !calls.raiseNotificationEvent)
        return;
    IUnknown* provider = nullptr;
    if (FAILED(calls.hostProviderFromHwnd(static_cast<HWND>(view.GetHWND()), &provider)) || !provider)
        return;
    BSTR const said = ::SysAllocString(text.wc_str());
    BSTR const activity = ::SysAllocString(L"pelvaro-new-block");
    calls.raiseNotificationEvent(provider, NotificationKind_ItemAdded, NotificationProcessing_ImportantAll, said,
                                 activity);
    ::SysFreeString(activity);
    ::SysFreeString(said);
    provider->Release();
}
