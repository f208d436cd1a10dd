#pragma once

#include <wx/msw/wrapwin.h>

// The hidden message-only window behind Pelvaro's notification-area icon,
// owned by a thread of its own (alarm_notifier_msw.cpp): found by its class,
// it takes the icon's callback message as the shell sends it.
constexpr wchar_t kNotificationAreaWindowClass[] = L"PelvaroNotificationArea";
constexpr UINT kNotificationAreaIconId = 1;
constexpr UINT kNotificationAreaCallback = WM_APP + 1;
