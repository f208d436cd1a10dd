#pragma once

#include "frontend.h"
#include "loopback_server.h"
#include "wx_printers.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Answers the start-up prompts and the message boxes without showing them,
// and remembers what each asked.
class DialogAnswers : public wxModalDialogHook
{
public:
    struct Shown
    {
        wxString kind;  // "prompt" or "message"
        wxString caption;
        wxString message;
        wxString proposed;  // a prompt's default text
        bool otherWindowShown;  // whether another top-level window was on screen
    };

    std::vector<wxString> promptAnswers;  // a cancelled prompt is an empty answer
    std::vector<Shown> shown;
    // Runs while a message box is up, as the operator could act meanwhile.
    std::function<void()> whileMessageShown;

    size_t messageCount() const;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};

// frontend with its controls and handlers open to the tests.
struct FrontendProbe : frontend
{
    using Pelvaro::m_channelInfoBtn;
    using Pelvaro::m_communicatePanel;
    using Pelvaro::m_fmsText;
    using Pelvaro::m_inquiryBtn;
    using Pelvaro::m_keepaliveBtn;
    using Pelvaro::m_loginBtn;
    using Pelvaro::m_logoffBtn;
    using Pelvaro::m_logText;
    using Pelvaro::m_notebook;
    using Pelvaro::m_passText;
    using Pelvaro::m_pocsagText;
    using Pelvaro::m_showClientCheck;
    using Pelvaro::m_showServerCheck;
    using Pelvaro::m_userText;
    using Pelvaro::m_zveiText;
};

// Presses a button as a click would: the event goes to the button itself.
void click(wxButton* button);

// Runs the event loop until `condition` holds or `timeout` passes.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));

// Runs the event loop for a while, to show that something does not happen.
void runEventsFor(std::chrono::milliseconds duration);

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window, answering the prompts with `host` and `port`.
    void open(const wxString& host, const wxString& port);
    // Opens it against the fixture's server and waits for the connection.
    void openConnected();
    void closeWindow();

    // Waits until `view` holds exactly `expected`.
    void expectView(wxTextCtrl* view, const wxString& expected);

    // Small enough that a server which stops reading backs the client up soon.
    static constexpr int kServerReceiveBuffer = 4096;

    LoopbackServer server{kServerReceiveBuffer};
    DialogAnswers dialogs;
    FrontendProbe* window = nullptr;
};
