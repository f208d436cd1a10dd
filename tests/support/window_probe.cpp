/*
 * Opens, operates and closes the window for tests: a click is an event handed straight to the
 * button, a key press goes through the system's input, and both focus and destruction are waited
 * for.
 */
#include "window_probe.h"

#include "wait.h"

#include <wx/uiaction.h>
#include <wx/weakref.h>

FrontendProbe* openWindow(DialogAnswers& dialogs, const wxString& host, const wxString& port)
{
    dialogs.promptAnswers = {host, port};
    auto* window = new FrontendProbe();
    window->Show(true);
    return window;
}

FrontendProbe* openWindowAt(DialogAnswers& dialogs, std::uint16_t port)
{
    return openWindow(dialogs, "127.0.0.1", wxString::Format("%u", port));
}

bool closeAndWaitForDestruction(wxWindow* window)
{
    // The weak reference turns null once the window is destroyed, so it can still be polled when
    // `window` itself no longer points to anything.
    wxWeakRef<wxWindow> alive(window);
    window->Close(true);
    return waitUntil([&alive] { return !alive; });
}

void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

bool pressKey(wxWindow* control, int keyCode, int modifiers)
{
    control->SetFocus();
    if (!waitUntil([&] { return wxWindow::FindFocus() == control; }))
        return false;
    wxUIActionSimulator keyboard;
    return keyboard.Char(keyCode, modifiers);
}
