#pragma once

#include "alarm_attention.h"
#include "alarm_notifier.h"
#include "client_commands.h"
#include "connection_life.h"
#include "input_pacing.h"
#include "line_framer.h"
#include "long_line.h"
#include "operator_notes.h"
#include "pelvaro_base.h"
#include "server_lines.h"
#include "socket_command_link.h"
#include "view_table.h"

#include <wx/socket.h>
#include <wx/timer.h>

#include <chrono>
#include <deque>
#include <memory>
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
    // A connection attempt that gets no answer is given up after this long.
    static constexpr int kConnectTimeoutMs = 30000;
    // About how long one idle turn shows what was read, so that a timer, a
    // click or a drawing waits no longer (see ViewTable::showGatheredUntil).
    static constexpr std::chrono::milliseconds kTurnTime{100};

    void OnSocketEvent(wxSocketEvent& event);
    void OnSocketInput(wxSocketEvent& event);
    void OnIdle(wxIdleEvent& event);
    void readInput();
    // Whether every line read so far has been handled (and its text gathered).
    bool inputHandled() const { return !m_longLine && m_waitingLines.empty(); }
    // Handles the lines read, in order, a long one in slices, until all are
    // or `until` has passed.
    void handleWaitingLines(std::chrono::steady_clock::time_point until);
    void showLongLine(LongLine& line);
    void OnSocketConnection(wxSocketEvent& event);
    void OnSocketLost(wxSocketEvent& event);
    void OnConnectTimeout(wxTimerEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);

    void startConnection();
    // Shows what the server still sent and reports the connection lost.
    void endConnection();

    size_t readAvailable(std::vector<FramedLine>& lines);
    void handleLines(std::vector<FramedLine>& lines);
    void handleLine(const FramedLine& framed);
    void appendAlarm(Page page, const AlarmLayout& layout, const wxArrayString* fields);
    // Asks for the operator's attention if an alarm or a failure report was
    // shown while another window is active.
    void drawAttentionToAlarms();
    // Notes for the notification a block shown on `page`.
    void noteShown(Page page, const wxString& block);
    // Whether the operator sees what `page` shows: the window active, the
    // page shown and, for one who listens, the focus in its view.
    bool operatorSees(Page page, int notebookPage);
    // Brings the window forward on the notebook page `page`, as the operator
    // asked by clicking a notification.
    void showPageAsked(int page);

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
    // Lines read and not handled yet, after the long line being handled.
    std::unique_ptr<LongLine> m_longLine;
    std::deque<FramedLine> m_waitingLines;
    // Whether the window was active when the lines being handled came.
    bool m_activeWhileHandling = false;
    ViewTable m_views{*this, *m_zveiText, *m_fmsText, *m_pocsagText, *m_logText};
    wxTimer m_connectTimeout;
    AlarmAttention m_attention;
    AlarmNotifier m_notifier{*this, [this](int page) { showPageAsked(page); },
                             [this] { m_views.append(Page::Log, buildNotificationsUnavailableNote()); }};
};
