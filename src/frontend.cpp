#include "frontend.h"

#include "operator_notes.h"
#include "server_lines.h"
#include "socket_tuning.h"
#include "text_scale.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/translation.h>
#include <wx/weakref.h>

#include <algorithm>

namespace
{
// 408 x 300 at 100 % and the default text size, the same layout scaled at
// any other: a fixed size in physical pixels would cut the controls off.
wxSize initialFrameSize()
{
    return wxWindow::FromDIP(wxSize(408, 300), NULL) * extraTextScale();
}
}  // namespace

frontend::frontend()
    : Pelvaro(NULL, wxID_ANY, "brenvad Pelvaro", wxDefaultPosition, initialFrameSize(),
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_socket(new wxSocketClient(wxSOCKET_NOWAIT)),
      m_outputRetry(this, kOutputRetryTimer),
      m_connectTimeout(this, kConnectTimeoutTimer)
{
    fitToTextSize();
    m_socket->SetEventHandler(*this, 0);
    m_socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
    m_socket->Notify(true);
    Connect(wxEVT_SOCKET, wxSocketEventHandler(frontend::OnSocketEvent), NULL, this);
    Connect(kOutputRetryTimer, wxEVT_TIMER, wxTimerEventHandler(frontend::OnOutputRetryTimer), NULL, this);
    Connect(kConnectTimeoutTimer, wxEVT_TIMER, wxTimerEventHandler(frontend::OnConnectTimeout), NULL, this);
    Connect(wxEVT_ACTIVATE, wxActivateEventHandler(frontend::OnActivate), NULL, this);

    startConnection();

    m_showClientCheck->SetValue(true);
    m_showServerCheck->SetValue(true);
}

frontend::~frontend()
{
    // Queued notifications must not reach the half-destroyed window.
    m_socket->Notify(false);
    m_socket->Destroy();
}

void frontend::fitToTextSize()
{
    const double scale = extraTextScale();
    if (scale <= 1.0)
        return;
    for (wxTextCtrl* entry : {m_userText, m_passText})
    {
        const wxSize best = entry->GetBestSize();
        entry->SetMinSize(wxSize(wxRound(best.x * scale), std::max(best.y, nativeEntryHeight(*entry))));
    }
    m_logText->SetMinSize(wxSize(-1, wxRound(m_logText->GetMinSize().y * scale)));
    m_communicatePanel->Layout();
}

void frontend::startConnection()
{
    const wxString host = wxGetTextFromUser(wxGetTranslation("Adresse des brenvad-Servers:"),
                                            wxGetTranslation("Connect ..."), wxGetTranslation("127.0.0.1"), NULL,
                                            -1, -1, true);
    const wxString port = wxGetTextFromUser(wxGetTranslation("Port des brenvad-Servers:"),
                                            wxGetTranslation("Connect ..."), wxGetTranslation("9333"), NULL, -1, -1,
                                            true);

    // An address that cannot be set, or a connect that fails at once, brings
    // no lost notification; report it the same way so that it is never silent.
    const bool addressSet = !host.empty() && !port.empty() && m_address.Hostname(host) && m_address.Service(port);
    if (!addressSet)
    {
        reportConnectionLostLater();
        return;
    }
    if (!m_socket->Connect(m_address, false) && m_socket->LastError() != wxSOCKET_WOULDBLOCK)
    {
        reportConnectionLostLater();
        return;
    }
    // The system would go on resending an unanswered request for minutes.
    m_connectTimeout.StartOnce(kConnectTimeoutMs);
}

void frontend::OnConnectTimeout(wxTimerEvent&)
{
    if (m_connected)
        return;
    m_socket->Close();
    reportConnectionLostLater();
}

void frontend::OnSocketEvent(wxSocketEvent& event)
{
    // An exception that leaves a socket handler would end the program.
    try
    {
        switch (event.GetSocketEvent())
        {
        case wxSOCKET_INPUT:
            OnSocketInput(event);
            break;
        case wxSOCKET_CONNECTION:
            OnSocketConnection(event);
            break;
        case wxSOCKET_LOST:
            OnSocketLost(event);
            break;
        default:
            break;
        }
    }
    catch (const std::exception& error)
    {
        m_views.append(Page::Log, buildInternalErrorNote(error.what()));
    }
    catch (...)
    {
        m_views.append(Page::Log, kUnnamedInternalErrorNote);
    }
}

void frontend::OnSocketInput(wxSocketEvent&)
{
    std::vector<FramedLine> lines;
    readAvailable(lines);
    handleLines(lines);
    m_views.showGathered();
    drawAttentionToAlarms();
}

void frontend::OnSocketConnection(wxSocketEvent&)
{
    // A connection that came after the attempt was given up stays closed.
    if (m_lostReported)
        return;
    m_connectTimeout.Stop();
    enableDeadServerDetection(*m_socket);
    size_t unacknowledged = 0;
    if (!countUnacknowledgedBytes(*m_socket, unacknowledged))
    {
        limitSendBuffer(*m_socket, kUncountedSendBuffer);
        m_backlog.limitWrites(kUncountedSendBuffer);
    }
    m_connected = true;
}

void frontend::OnOutputRetryTimer(wxTimerEvent&)
{
    flushOutput();
}

void frontend::OnSocketLost(wxSocketEvent&)
{
    std::vector<FramedLine> lines;
    while (readAvailable(lines) > 0)
    {
    }
    FramedLine unfinished;
    if (m_framer.takeUnfinished(unfinished))
        lines.push_back(std::move(unfinished));
    handleLines(lines);

    m_connectTimeout.Stop();
    m_outputRetry.Stop();
    const LostCommands lost = m_backlog.drop();
    if (m_connected && lost.bytes > 0)
        m_views.gather(Page::Log, buildLostCommandsNote(lost.bytes, lost.exact));
    m_connected = false;
    m_views.showGathered();
    drawAttentionToAlarms();
    reportConnectionLostLater();
}

void frontend::reportConnectionLostLater()
{
    if (m_lostReported)
        return;
    m_lostReported = true;
    // The box runs a modal loop in which the window may be closed; running it
    // from the application, not from this window's own event queue, keeps the
    // window's destruction from pulling the ground from under the handler.
    wxWeakRef<frontend> self(this);
    wxTheApp->CallAfter([self] {
        if (self)
            self->reportConnectionLost();
    });
}

void frontend::reportConnectionLost()
{
    wxWeakRef<frontend> self(this);
    // Without wxDIALOG_NO_PARENT the toolkit would make this window the box's
    // parent, and closing the window would delete the box while it is shown.
    wxMessageBox("Verbindung konnte nicht hergestellt werden oder wurde beendet!", "Socket-Event",
                 wxICON_INFORMATION | wxDIALOG_NO_PARENT, NULL);
    if (self)
        m_views.append(Page::Log, kConnectionLostNote);
}

size_t frontend::readAvailable(std::vector<FramedLine>& lines)
{
    char buffer[kReadChunk];
    m_socket->Read(buffer, sizeof buffer);
    const size_t count = m_socket->LastReadCount();
    m_framer.feed(buffer, count, lines);
    return count;
}

void frontend::handleLines(const std::vector<FramedLine>& lines)
{
    for (const FramedLine& line : lines)
    {
        try
        {
            handleLine(line);
        }
        catch (const std::exception& error)
        {
            m_views.gather(Page::Log, buildUnhandledLineNote(error.what(), convertBytesToText(line.bytes)));
        }
    }
}

void frontend::handleLine(const FramedLine& framed)
{
    const wxString line = convertBytesToText(framed.bytes);
    const wxArrayString fields = splitFields(line);
    const LineKind kind = classifyLine(fields);
    if (kind != LineKind::Other)
        m_alarmShown = true;
    if (kind != LineKind::Other && framed.bytesCut > 0)
        m_views.gather(Page::Log, buildCutLineNote(fields[0], framed.bytesCut));
    switch (kind)
    {
    case LineKind::Zvei:
        OnZVEI(&fields);
        break;
    case LineKind::Fms:
        OnFMS(&fields);
        break;
    case LineKind::Pocsag:
        OnPOCSAG(&fields);
        break;
    case LineKind::Failure:
        OnFailure(&fields);
        break;
    case LineKind::Other:
        if (m_showServerCheck->GetValue())
            echoLine(line, framed.bytesCut);
        break;
    }
}

void frontend::echoLine(const wxString& line, size_t bytesCut)
{
    if (bytesCut == 0)
        m_views.gather(Page::Log, line + "\n");
    else
        m_views.gatherShown(Page::Log, makeDisplayable(line, bytesCut) + "\n");
}

void frontend::OnZVEI(const wxArrayString* fields)
{
    appendAlarm(Page::Zvei, kZveiLayout, fields);
}

void frontend::OnFMS(const wxArrayString* fields)
{
    appendAlarm(Page::Fms, kFmsLayout, fields);
}

void frontend::OnPOCSAG(const wxArrayString* fields)
{
    appendAlarm(Page::Pocsag, kPocsagLayout, fields);
}

void frontend::OnFailure(const wxArrayString* fields)
{
    m_views.gather(Page::Log, buildFailureBlock(*fields));
}

void frontend::appendAlarm(Page page, const AlarmLayout& layout, const wxArrayString* fields)
{
    const AlarmBlock block = buildAlarmBlock(layout, *fields);
    m_views.gather(page, block.text);
    if (!block.textDecoded)
        m_views.gather(Page::Log, buildUndecodableNote(*fields));
}

void frontend::drawAttentionToAlarms()
{
    const bool alarmShown = m_alarmShown;
    m_alarmShown = false;
    // The operator usually works in another program: an alarm must show
    // there too. Asked once until the window is next activated, which ends
    // the request; the toolkit flashes the taskbar entry or sets the urgency
    // hint, and never pushes the window in front of the operator's work.
    if (!alarmShown || m_attentionRequested || IsActive())
        return;
    m_attentionRequested = true;
    RequestUserAttention(wxUSER_ATTENTION_ERROR);
}

void frontend::OnActivate(wxActivateEvent& event)
{
    if (event.GetActive())
        m_attentionRequested = false;
    event.Skip();
}

void frontend::OnLoginBtn(wxCommandEvent&)
{
    Command command;
    wxString refusal;
    if (buildLoginCommand(m_userText->GetValue(), m_passText->GetValue(), command, refusal))
        sendCommand(command);
    else
        m_views.append(Page::Log, refusal);
}

void frontend::OnInquiryBtn(wxCommandEvent&)
{
    sendCommand(buildPlainCommand(PlainCommand::Inquiry));
}

void frontend::OnChannelInfoBtn(wxCommandEvent&)
{
    sendCommand(buildPlainCommand(PlainCommand::ChannelInfo));
}

void frontend::OnKeepaliveBtn(wxCommandEvent&)
{
    sendCommand(buildPlainCommand(PlainCommand::Keepalive));
}

void frontend::OnLogoffBtn(wxCommandEvent&)
{
    sendCommand(buildPlainCommand(PlainCommand::Logoff));
}

void frontend::sendCommand(const Command& command)
{
    if (m_connected)
    {
        if (!m_backlog.queue(command.wire))
        {
            m_views.append(Page::Log, buildRefusedCommandNote(command.echo));
            return;
        }
        flushOutput();
    }
    if (m_showClientCheck->GetValue())
        m_views.append(Page::Log, command.echo);
}

void frontend::flushOutput()
{
    if (m_connected && m_backlog.flush())
    {
        if (!m_outputRetry.IsRunning())
            m_outputRetry.Start(kOutputRetryMs);
        return;
    }
    m_outputRetry.Stop();
}
