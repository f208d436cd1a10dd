#include "frontend.h"

#include "operator_notes.h"
#include "page_keys.h"
#include "scaled_layout.h"
#include "screen_reader_name.h"
#include "server_lines.h"
#include "tab_cycle.h"

#include <wx/notebook.h>

frontend::frontend()
    : Pelvaro(nullptr, wxID_ANY, "brenvad Pelvaro", wxDefaultPosition, initialFrameSize(),
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_socket(new wxSocketClient(wxSOCKET_NOWAIT)),
      m_connection(*this, *m_socket, [this] { m_views.append(View::Log, kConnectionLostNote); }),
      m_link(*m_socket, m_connection, [this] { endConnection(); }),
      m_received({[this](const FramedLine& line) { handleLine(line); },
                  [this](LongLine& line) { showLongLine(line); },
                  [this](const FramedLine& line) { noteInternalError(&line); }})
{
    fitToTextSize(*m_userText, *m_passText, *m_logText, *m_communicatePanel);
    m_socket->SetEventHandler(*this, 0);
    m_socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
    m_socket->Notify(true);
    Connect(wxEVT_SOCKET, wxSocketEventHandler(frontend::OnSocketEvent), nullptr, this);
    Connect(wxEVT_IDLE, wxIdleEventHandler(frontend::OnIdle), nullptr, this);
    nameForScreenReaders(*m_notebook, "Seiten");
    keepTabGoingRound(*m_notebook);
    turnPagesWithKeys(*m_notebook);

    m_connection.attempt(m_address);

    m_showClientCheck->SetValue(true);
    m_showServerCheck->SetValue(true);
}

frontend::~frontend()
{
    // Queued notifications must not reach the half-destroyed window.
    m_socket->Notify(false);
    m_socket->Destroy();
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
    catch (...)
    {
        noteInternalError();
    }
}

void frontend::OnSocketInput(wxSocketEvent&)
{
    // Read at the next idle turn, once the event loop has nothing else waiting.
    m_inputPacing.notified();
}

void frontend::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!m_inputPacing.readDue() && m_received.allHandled() && m_views.allShown())
        return;
    // An exception that leaves an idle handler would end the program.
    try
    {
        readInput();
    }
    catch (...)
    {
        noteInternalError();
    }
    // What this turn left for the next: no notification comes for it.
    if (!m_received.allHandled() || !m_views.allShown())
        event.RequestMore();
}

void frontend::readInput()
{
    const auto now = std::chrono::steady_clock::now();
    // A read that fills the buffer keeps the next one due, at the next idle
    // turn: the toolkit notifies again while data is waiting. It comes once
    // the lines of the last one are all handled and shown, but for text held
    // for hidden pages (see ViewTable::showGatheredUntil).
    if (m_received.allHandled() && m_views.readyForMore())
    {
        std::vector<FramedLine> lines;
        m_inputPacing.read(readAvailable(lines), kReadChunk);
        m_received.add(lines);
    }
    // A long line takes a quarter of the turn: the rest is for showing what
    // was read, and for the slice of a trim that the turn may also cut.
    handleReceived(now + kTurnTime / 4);
    // Text held for hidden pages waits until no more input does.
    m_views.showGatheredUntil(now + kTurnTime, m_received.allHandled() && !m_inputPacing.readDue());
    m_announcer.announce();
}

void frontend::OnSocketConnection(wxSocketEvent&)
{
    if (m_connection.admit())
        m_link.tuneSocket();
}

void frontend::OnSocketLost(wxSocketEvent&)
{
    endConnection();
}

void frontend::endConnection()
{
    // All that is left is read here, and nothing after it.
    m_inputPacing.ended();
    std::vector<FramedLine> lines;
    while (readAvailable(lines) > 0)
    {
    }
    FramedLine unfinished;
    if (m_framer.takeUnfinished(unfinished))
        lines.push_back(std::move(unfinished));
    m_received.add(lines);
    handleReceived(ReceivedLines::Clock::time_point::max());

    const LostCommands lost = m_link.drop();
    m_socket->Close();
    if (m_connection.end() && lost.bytes > 0)
        m_views.gather(View::Log, buildLostCommandsNote(lost.bytes, lost.exact));
    m_views.showGathered();
    m_announcer.announce();
    m_connection.reportLostLater();
}

size_t frontend::readAvailable(std::vector<FramedLine>& lines)
{
    char buffer[kReadChunk];
    m_socket->Read(buffer, sizeof buffer);
    const size_t count = m_socket->LastReadCount();
    m_framer.feed(buffer, count, lines);
    return count;
}

void frontend::handleReceived(ReceivedLines::Clock::time_point until)
{
    m_announcer.beginLines();
    m_received.handleUntil(until, m_showServerCheck->GetValue());
}

void frontend::showLongLine(LongLine& line)
{
    const LineKind kind = line.kind();
    if (kind != LineKind::Other && line.bytesCut() > 0)
        m_views.gather(View::Log, buildCutLineNote(line.code(), line.bytesCut()));
    const View view = viewShowing(kind);
    const wxString block = line.takeBlock();
    m_views.gatherShown(view, block);
    if (kind != LineKind::Other)
        m_announcer.alarmShown(view, block);
    m_views.gatherShown(View::Log, line.takeNote());
}

void frontend::handleLine(const FramedLine& framed)
{
    const wxString line = convertBytesToText(framed.bytes);
    const wxArrayString fields = splitFields(line);
    const LineKind kind = classifyLine(fields);
    if (kind != LineKind::Other && framed.bytesCut > 0)
        m_views.gather(View::Log, buildCutLineNote(fields[0], framed.bytesCut));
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
            m_views.gather(View::Log, line + "\n", framed.bytesCut);
        break;
    }
}

void frontend::OnZVEI(const wxArrayString* fields)
{
    appendAlarm(View::Zvei, kZveiLayout, fields);
}

void frontend::OnFMS(const wxArrayString* fields)
{
    appendAlarm(View::Fms, kFmsLayout, fields);
}

void frontend::OnPOCSAG(const wxArrayString* fields)
{
    appendAlarm(View::Pocsag, kPocsagLayout, fields);
}

void frontend::OnFailure(const wxArrayString* fields)
{
    const wxString block = buildFailureBlock(*fields);
    m_views.gather(View::Log, block);
    m_announcer.alarmShown(View::Log, block);
}

void frontend::appendAlarm(View view, const AlarmLayout& layout, const wxArrayString* fields)
{
    const AlarmBlock block = buildAlarmBlock(layout, *fields);
    m_views.gather(view, block.text);
    m_announcer.alarmShown(view, block.text);
    if (!block.textDecoded)
        m_views.gather(View::Log, buildUndecodableNote(*fields));
}

void frontend::noteInternalError(const FramedLine* line)
{
    const char* const why = whyOfCurrentException();
    if (line)
        m_views.gather(View::Log, buildUnhandledLineNote(why, convertBytesToText(line->bytes)));
    else
        m_views.append(View::Log, buildInternalErrorNote(why));
}

void frontend::OnLoginBtn(wxCommandEvent&)
{
    Command command;
    wxString refusal;
    if (buildLoginCommand(m_userText->GetValue(), m_passText->GetValue(), command, refusal))
        sendCommand(command);
    else
        m_views.append(View::Log, refusal);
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
    if (m_connection.connected())
    {
        if (!m_link.send(command.wire))
        {
            m_views.append(View::Log, buildRefusedCommandNote(command.echo));
            return;
        }
    }
    if (m_showClientCheck->GetValue())
        m_views.append(View::Log, command.echo);
}
