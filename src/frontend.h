#pragma once

#include "alarm_announcer.h"
#include "client_commands.h"
#include "connection_life.h"
#include "input_pacing.h"
#include "line_framer.h"
#include "received_lines.h"
#include "operator_notes.h"
#include "pelvaro_base.h"
#include "server_lines.h"
#include "socket_command_link.h"
#include "view_table.h"

#include <wx/socket.h>

#include <chrono>
#include <vector>

// The main window: connects to the brenvad server, shows what it sends and
// sends the operator's commands.
//
// The socket never waits: every read takes what has arrived and every write
// sends what fits, the rest going out from a retry timer. A waiting read or
// write would run a nested event loop in which the window can be closed under
// the running handler. Input is read in the window's idle turns, one read a
// turn (see InputPacing), a line of megabytes is handled in slices over turns
// (see LongLine), and a turn shows no more of what was read than fits in
// kTurnTime, so that a flood never keeps input, drawing and timers waiting.
class frontend : public Pelvaro
{
public:
    frontend();
    ~frontend() override;

protected:
    void OnLoginBtn(wxCommandEvent& event) override;
    void OnInquiryBtn(wxCommandEvent& event) override;
    void OnChannelInfoBtn(wxCommandEvent& event) override;
    void OnKeepaliveBtn(wxCommandEvent& event) override;
    void OnLogoffBtn(wxCommandEvent& event) override;

    void OnZVEI(const wxArrayString* fields);
    void OnFMS(const wxArrayString* fields);
    void OnPOCSAG(const wxArrayString* fields);
    void OnFailure(const wxArrayString* fields);

private:
    static constexpr size_t kReadChunk = 64 * 1024;
    // About how long one idle turn shows what was read, so that a timer, a
    // click or a drawing waits no longer (see ViewTable::showGatheredUntil).
    static constexpr std::chrono::milliseconds kTurnTime{100};

    void OnSocketEvent(wxSocketEvent& event);
    void OnSocketInput(wxSocketEvent& event);
    void OnIdle(wxIdleEvent& event);
    void readInput();
    // Handles the lines read, in order, a long one in slices, until all are
    // or `until` has passed.
    void handleReceived(ReceivedLines::Clock::time_point until);
    void showLongLine(LongLine& line);
    void OnSocketConnection(wxSocketEvent& event);
    void OnSocketLost(wxSocketEvent& event);

    // Shows what the server still sent and reports the connection lost.
    void endConnection();

    size_t readAvailable(std::vector<FramedLine>& lines);
    void handleLine(const FramedLine& framed);
    void appendAlarm(View view, const AlarmLayout& layout, const wxArrayString* fields);
    // Notes in the Log the exception being handled, with `line` if it was
    // being handled: an exception that left a socket or idle handler would
    // end the program, and one line must not stop the rest.
    void noteInternalError(const FramedLine* line = nullptr);

    void sendCommand(const Command& command);

protected:
    // The members are constructed in this order, after the controls of
    // Pelvaro, and the constructor relies on it: m_link is given m_socket and
    // m_connection, and m_views the controls. Tests open them as they open the
    // controls (tests/support/window_probe.h).
    wxSocketClient* m_socket;
    wxIPV4address m_address;
    ConnectionLife m_connection;
    SocketCommandLink m_link;
    LineFramer m_framer;
    InputPacing m_inputPacing;
    ReceivedLines m_received;
    ViewTable m_views{*this, *m_zveiText, *m_fmsText, *m_pocsagText, *m_logText};
    AlarmAnnouncer m_announcer{*this, *m_notebook, m_views,
                               [this] { m_views.append(View::Log, buildNotificationsUnavailableNote()); }};
};
