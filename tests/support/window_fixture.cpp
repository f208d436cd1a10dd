/*
 * Opens a window for a test, runs the event loop while waiting on it, and checks what its views
 * and dialogs show. The dialogs are recorded from SetUp() until TearDown(), which closes the
 * window before it looks for unexpected ones. A second fixture puts another frame beside the
 * window, so that a test can move activation between the two.
 */
#include "window_fixture.h"

#include "hex_codec.h"

#include <wx/regex.h>

std::string hexOf(const std::string& bytes)
{
    std::string hex;
    convertStringToHex(bytes, hex);
    return hex;
}

std::string onTheWire(const std::string& lines)
{
    std::string wire;
    for (const char c : lines)
        wire += c == '\n' ? kNativeLineEnd : std::string(1, c);
    return wire;
}

LostCommandsNote lostCommandsNoteIn(const wxString& log)
{
    wxRegEx pattern("Pelvaro: (mindestens )?([0-9]+) Bytes an Befehlen nicht mehr gesendet, die Verbindung ist weg\\.\n");
    LostCommandsNote note;
    if (!pattern.Matches(log))
        return note;
    note.found = true;
    note.text = pattern.GetMatch(log, 0);
    // The group with "mindestens " is optional: with it the count is only a lower bound, so
    // "mindestens 4096 Bytes" gives `floorOnly` true and `bytes` 4096.
    note.floorOnly = !pattern.GetMatch(log, 1).empty();
    pattern.GetMatch(log, 2).ToULong(&note.bytes);
    return note;
}

void WindowTest::SetUp()
{
    dialogs.Register();
}

void WindowTest::TearDown()
{
    // Closed while the dialogs are still registered, so that one raised by closing is recorded and
    // checked below.
    closeWindow();
    dialogs.Unregister();
    for (const DialogAnswers::Shown& item : dialogs.shown)
        EXPECT_NE(item.kind, "unexpected") << "dialog " << item.caption;
}

void WindowTest::open(const wxString& host, const wxString& port)
{
    window = openWindow(dialogs, host, port);
}

void WindowTest::openAt(std::uint16_t port)
{
    window = openWindowAt(dialogs, port);
}

void WindowTest::openConnected()
{
    openAt(server.port());
    ASSERT_TRUE(waitUntil([this] { return server.clientConnected(); }));
    // The server may see the connection before the window has handled its own event for it, so
    // both sides are awaited.
    ASSERT_TRUE(waitUntil([this] { return window->isConnected(); }));
}

void WindowTest::closeWindow()
{
    if (!window)
        return;
    EXPECT_TRUE(closeAndWaitForDestruction(window)) << "the window was not destroyed";
    window = nullptr;
    // Anything still queued for the destroyed window would run now.
    runEventsFor(std::chrono::milliseconds(20));
}

void WindowTest::expectView(wxTextCtrl* view, const wxString& expected)
{
    // The result is dropped on purpose: after a timeout the comparison below fails and prints both
    // texts.
    waitUntil([&] { return view->GetValue() == expected; });
    EXPECT_EQ(view->GetValue(), expected);
}

void WindowTest::expectLossReportedOnce(const wxString& log)
{
    ASSERT_TRUE(waitUntil([this] { return dialogs.messageCount() == 1; }));
    EXPECT_EQ(dialogs.shown.back().caption, "Socket-Event");
    EXPECT_EQ(dialogs.shown.back().message, "Verbindung konnte nicht hergestellt werden oder wurde beendet!");
    expectView(window->m_logText, log);
    click(window->m_keepaliveBtn);
    expectView(window->m_logText, log + "202\n");
    // A second report might still be on its way, so the event loop gets time to deliver it before
    // the count is checked again.
    runEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(dialogs.messageCount(), 1u) << "the loss is reported once";
}

std::string WindowTest::enterLongUser()
{
    window->m_showClientCheck->SetValue(false);
    // ChangeValue() sends no text event, unlike SetValue().
    window->m_userText->ChangeValue(kLongUser);
    return kLongUser;
}

size_t WindowTest::fillTheBacklog()
{
    size_t accepted = 0;
    for (; accepted < 100 && window->m_logText->IsEmpty(); ++accepted)
        click(window->m_loginBtn);
    // The click that made the log speak was counted too but not accepted: if the fourth one does,
    // 3 is returned. The log must be empty on entry, or there is no click to take off.
    return accepted - 1;
}

void BesideAnotherProgramTest::SetUp()
{
    WindowTest::SetUp();
    beforeOpening();
    // A failed ASSERT in beforeOpening() returns from that function alone, so the failure has to
    // be asked for here.
    if (HasFatalFailure())
        return;
    openConnected();
    otherProgram = new wxFrame(nullptr, wxID_ANY, "dispatch");
    otherProgram->Show();
}

void BesideAnotherProgramTest::TearDown()
{
    // SetUp() may have returned before it made the frame.
    if (otherProgram)
        otherProgram->Destroy();
    WindowTest::TearDown();
}

void BesideAnotherProgramTest::activate(wxTopLevelWindow* frame)
{
    frame->Raise();
    ASSERT_TRUE(waitUntil([frame] { return frame->IsActive(); }));
}

void BesideAnotherProgramTest::sendAndWaitUntilShown(const std::string& lines, wxTextCtrl* view)
{
    // Taken before sending, so that a quick arrival still counts as a change. Any change ends the
    // wait, even if only some of the lines are shown yet.
    const wxString before = view->GetValue();
    server.send(lines);
    ASSERT_TRUE(waitUntil([&] { return view->GetValue() != before; }));
}
