/*
 * Lets a test drive a real window without a user. While the dialog hook is registered, each prompt
 * or message is recorded and answered at once, and waitUntil runs the event loop until a condition
 * holds or time is up. The prompt answers must be in place before the window is created, and the
 * window must be gone before the hook is taken away.
 */
#include "window_fixture.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>

size_t DialogAnswers::messageCount() const
{
    size_t count = 0;
    for (const Shown& item : shown)
        count += item.kind == "message";
    return count;
}

namespace
{
bool otherWindowShown(wxDialog* dialog)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (window != dialog && window->IsShown())
            return true;
    return false;
}

// A prompt shows its message in static texts of its own.
wxString messageOf(wxWindow* window)
{
    wxString message;
    for (wxWindow* child : window->GetChildren())
    {
        if (dynamic_cast<wxStaticText*>(child))
            message << child->GetLabel();
        message << messageOf(child);
    }
    return message;
}
}  // namespace

// Any result but wxID_NONE makes wxWidgets skip showing the dialog and hand that result to the
// caller of ShowModal.
int DialogAnswers::Enter(wxDialog* dialog)
{
    if (auto* prompt = dynamic_cast<wxTextEntryDialog*>(dialog))
    {
        shown.push_back({"prompt", prompt->GetTitle(), messageOf(prompt), prompt->GetValue(),
                         otherWindowShown(dialog)});
        if (promptAnswers.empty())
            return wxID_CANCEL;
        const wxString answer = promptAnswers.front();
        promptAnswers.erase(promptAnswers.begin());
        // An empty answer stands for pressing Cancel and is used up like any other.
        if (answer.empty())
            return wxID_CANCEL;
        prompt->SetValue(answer);
        return wxID_OK;
    }
    if (auto* message = dynamic_cast<wxMessageDialog*>(dialog))
    {
        shown.push_back({"message", message->GetTitle(), message->GetMessage(), "",
                         otherWindowShown(dialog)});
        // Runs after the message is recorded, so the callback already finds it in `shown`.
        if (whileMessageShown)
            whileMessageShown();
        return wxID_OK;
    }
    ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle().utf8_str().data();
    return wxID_CANCEL;
}

void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// The condition is checked at least once, even with a timeout of zero.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    // Reading a large view costs time of its own, so look only now and then.
    const auto checkEvery = std::chrono::milliseconds(5);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto nextCheck = std::chrono::steady_clock::now();
    for (;;)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextCheck)
        {
            if (condition())
                return true;
            nextCheck = now + checkEvery;
        }
        if (now >= deadline)
            return false;
        // With true, a call from within another Yield returns quietly instead of raising an
        // assertion.
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
}

void runEventsFor(std::chrono::milliseconds duration)
{
    waitUntil([] { return false; }, duration);
}

void WindowTest::SetUp()
{
    dialogs.Register();
}

void WindowTest::TearDown()
{
    // Closed first, so that a dialog raised on closing still gets its answer.
    closeWindow();
    dialogs.Unregister();
}

void WindowTest::open(const wxString& host, const wxString& port)
{
    dialogs.promptAnswers = {host, port};
    window = new FrontendProbe();
    window->Show(true);
}

void WindowTest::openConnected()
{
    // A failed assertion in here ends only this function; the calling test goes on.
    open("127.0.0.1", wxString::Format("%u", server.port()));
    ASSERT_TRUE(waitUntil([this] { return server.clientConnected(); }));
    ASSERT_TRUE(waitUntil([this] { return window->isConnected(); }));
}

void WindowTest::closeWindow()
{
    if (!window)
        return;
    // Turns null when the window is destroyed, which for a top-level window happens only later, in
    // the event loop.
    wxWeakRef<wxWindow> alive(window);
    window->Close(true);
    window = nullptr;
    EXPECT_TRUE(waitUntil([&alive] { return !alive; })) << "the window was not destroyed";
    // Anything still queued for the destroyed window would run now.
    runEventsFor(std::chrono::milliseconds(20));
}

void WindowTest::expectView(wxTextCtrl* view, const wxString& expected)
{
    // The result is ignored because the comparison below reports both texts on a timeout.
    waitUntil([&] { return view->GetValue() == expected; });
    EXPECT_EQ(view->GetValue(), expected);
}
