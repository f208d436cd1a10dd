#pragma once

#include "dialog_answers.h"
#include "frontend.h"

#include <cstdint>

// frontend with its controls and its parts open to tests and benchmarks.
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

    // For tests that watch the connection or tune its socket.
    bool isConnected() const { return m_connection.connected(); }
    wxSocketBase& socket() { return *m_socket; }
    // For tests that fill the views past small limits.
    void limitViews(const ViewLimits& limits) { limitViews(limits, limits); }
    void limitViews(const ViewLimits& alarmLimits, const ViewLimits& logLimits)
    {
        m_views.limit(alarmLimits, logLimits);
    }
    // For tests that wait until the views have been cut to their kept size.
    bool trimmingViews() const { return m_views.trimming(); }
    // For tests that wait until every view holds all it was given.
    bool allTextShown() const { return m_views.allShown(); }
    // For tests that wait until the window knows that a screen reader runs.
    bool screenReaderRunning() const { return m_announcer.screenReaderRunning(); }
};

// Opens and shows the window, `dialogs` answering its prompts with `host` and `port`.
FrontendProbe* openWindow(DialogAnswers& dialogs, const wxString& host, const wxString& port);
// The same for a server on 127.0.0.1 at `port`.
FrontendProbe* openWindowAt(DialogAnswers& dialogs, std::uint16_t port);

// Closes `window` as its close button does and runs the event loop until it
// is destroyed; false if it was not within 30 s.
bool closeAndWaitForDestruction(wxWindow* window);

// Presses a button as a click would: the event goes to the button itself.
void click(wxButton* button);

// Presses a key as the operator would, with the focus in `control`: through
// the system's own input, so that the control sees the key before any
// handler of the program's. False if the focus did not reach the control.
bool pressKey(wxWindow* control, int keyCode, int modifiers = wxMOD_NONE);
