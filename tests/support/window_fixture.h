#pragma once

#include "dialog_answers.h"
#include "loopback_server.h"
#include "named_cases.h"
#include "wait.h"
#include "window_probe.h"
#include "wx_printers.h"

#include "native_line_end.h"
#include "operator_notes.h"
#include "server_lines.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <chrono>
#include <cstdint>
#include <string>

// What the Log view shows when the connection fails or ends.
inline const wxString kLostNote = kConnectionLostNote;

// `lines`, ended by "\n" as the Log view shows them, as they go on the wire.
std::string onTheWire(const std::string& lines);

// `bytes` as the protocol's hex text.
std::string hexOf(const std::string& bytes);

// A user name as long as an entry takes.
inline const std::string kLongUser(60000, 'u');

// The Log view's note on the commands lost with the connection.
struct LostCommandsNote
{
    bool found = false;
    wxString text;           // the note's line, with its line end
    bool floorOnly = false;  // "mindestens": the system could not say what it held
    unsigned long bytes = 0;
};
// The first such note in `log`.
LostCommandsNote lostCommandsNoteIn(const wxString& log);

// Every window test: a loopback server of its own, answers to the dialogs,
// and the window, closed and checked for destruction at the end.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window, answering the prompts with `host` and `port`.
    void open(const wxString& host, const wxString& port);
    // Opens it against a server on 127.0.0.1 at `port`.
    void openAt(std::uint16_t port);
    // Opens it against the fixture's server and waits for the connection.
    void openConnected();
    void closeWindow();

    // Waits until `view` holds exactly `expected`.
    void expectView(wxTextCtrl* view, const wxString& expected);
    // Waits for the box that says the connection is lost and for `log` in the
    // Log view; then a command still echoes and no second box follows.
    void expectLossReportedOnce(const wxString& log);

    // Enters kLongUser as the user name, with the echo off: one line of that
    // length would only slow the text view down.
    std::string enterLongUser();
    // Logs in until a command is refused; the number of logins taken.
    size_t fillTheBacklog();

    // Small enough that a server which stops reading backs the client up soon.
    static constexpr int kServerReceiveBuffer = 4096;

    LoopbackServer server{kServerReceiveBuffer};
    DialogAnswers dialogs;
    FrontendProbe* window = nullptr;
};

// The operator works in another program beside Pelvaro: here a frame of the
// test's own, which can take the activation from the window, as the dispatch
// system would.
class BesideAnotherProgramTest : public WindowTest
{
protected:
    // Opens the window connected, then the other program's frame.
    void SetUp() override;
    void TearDown() override;
    // What must be done before the window opens.
    virtual void beforeOpening() {}

    // Brings `frame` to the front and waits until it is the active window.
    void activate(wxTopLevelWindow* frame);
    // Sends `lines` and waits until `view` shows something new: whatever the
    // window does about them it has done in the handler that shows them.
    void sendAndWaitUntilShown(const std::string& lines, wxTextCtrl* view);

    wxFrame* otherProgram = nullptr;
};
