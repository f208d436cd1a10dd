#pragma once

#include "client_commands.h"
#include "line_framer.h"
#include "pelvaro_base.h"
#include "server_lines.h"
#include "view_trimming.h"

#include <wx/socket.h>
#include <wx/timer.h>

#include <limits>
#include <string>
#include <vector>

// The main window: connects to the brenvad server, shows what it sends and
// sends the operator's commands.
//
// The socket never waits: every read takes what has arrived and every write
// sends what fits, the rest going out from a retry timer. A waiting read or
// write would run a nested event loop in which the window can be closed under
// the running handler.
class frontend : public Pelvaro
{
public:
    frontend();
    ~frontend() override;

    // For tests that watch the connection or tune its socket.
    bool isConnected() const { return m_connected; }
    wxSocketBase& socket() { return *m_socket; }
    // For tests that fill the views past small limits.
    void limitViews(const ViewLimits& limits) { m_alarmViewLimits = m_logViewLimits = limits; }

    // Commands that the server does not take are held back up to this size,
    // room for a few of the longest logins (two fields of up to 65,535
    // characters each); past it a new command is refused rather than queued
    // without end.
    static constexpr size_t kMaxUnsentCommandBytes = 512 * 1024;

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
    // Text gathered for each view while one notification is handled, so that
    // a burst costs one append per view rather than one per line.
    struct ViewTextToAppend
    {
        wxString log;
        wxString zvei;
        wxString fms;
        wxString pocsag;
    };

    static constexpr size_t kReadChunk = 64 * 1024;
    static constexpr int kOutputRetryMs = 10;
    enum TimerId { kOutputRetryTimer = 1, kConnectTimeoutTimer };

    void OnSocketEvent(wxSocketEvent& event);
    void OnSocketInput(wxSocketEvent& event);
    void OnSocketConnection(wxSocketEvent& event);
    void OnSocketLost(wxSocketEvent& event);
    void OnOutputRetryTimer(wxTimerEvent& event);
    void OnConnectTimeout(wxTimerEvent& event);
    void OnActivate(wxActivateEvent& event);

    // Larger text than the default grows the fonts alone; the entries and
    // the Log view's least height grow with it, as the frame does, so that
    // the layout stays the same, scaled.
    void fitToTextSize();
    void startConnection();
    void reportConnectionLostLater();
    void reportConnectionLost();
    wxString lostCommandsNote() const;

    size_t readAvailable(std::vector<FramedLine>& lines);
    void handleLines(const std::vector<FramedLine>& lines);
    void handleLine(const FramedLine& framed);
    void echoLine(const wxString& line, size_t bytesCut);
    void appendAlarm(wxString& view, const AlarmLayout& layout, const wxArrayString* fields);
    void showViewText();
    // Asks for the operator's attention if an alarm or a failure report was
    // shown while another window is active.
    void drawAttentionToAlarms();
    // Every append goes through here, so that no text can stall a view.
    void appendTo(wxTextCtrl* view, const wxString& text);
    void appendShown(wxTextCtrl* view, const wxString& shown);
    ViewFill& fillOf(const wxTextCtrl* view);
    wxString pageOf(const wxTextCtrl* view) const;

    void sendCommand(const Command& command);
    void flushOutput();

    wxSocketClient* m_socket;
    wxIPV4address m_address;
    LineFramer m_framer;
    ViewTextToAppend m_viewText;
    ViewLimits m_alarmViewLimits = kAlarmViewLimits;
    ViewLimits m_logViewLimits = kLogViewLimits;
    ViewFill m_logFill;
    ViewFill m_zveiFill;
    ViewFill m_fmsFill;
    ViewFill m_pocsagFill;
    std::string m_unsentCommandBytes;  // command bytes the socket has not taken yet
    // What the system held unacknowledged when last asked. The toolkit closes
    // the socket before it tells of a lost connection, so this is asked after
    // every write and then every retry tick until it is zero: it can be a
    // tick old, never less than what was lost.
    size_t m_unacknowledgedBytes = 0;
    bool m_unacknowledgedKnown = false;
    // Where the system cannot count what it holds, it is handed little at a
    // time (some systems take a whole write however large), so that what a
    // dead connection takes along is mostly still counted here.
    size_t m_largestWrite = std::numeric_limits<size_t>::max();
    // The toolkit's output notification does not reliably follow a write that
    // would block, so bytes held back are retried on a timer.
    wxTimer m_outputRetry;
    wxTimer m_connectTimeout;
    bool m_connected = false;
    bool m_lostReported = false;
    bool m_alarmShown = false;  // since attention was last considered
    bool m_attentionRequested = false;
};
