#include "frontend.h"

#include "operator_notes.h"
#include "scaled_layout.h"
#include "screen_reader_name.h"
#include "server_lines.h"
#include "server_prompt.h"
#include "tab_cycle.h"

#include <wx/notebook.h>

namespace
{
// Ctrl+PgDn and Ctrl+PgUp go to the next and the previous page: +1, -1, or 0
// for any other key.
int pageStepOf(const wxKeyEvent& key)
{
    if (key.GetModifiers() != wxMOD_CONTROL)
        return 0;
    switch (key.GetKeyCode())
    {
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return 1;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return -1;
    default:
        return 0;
    }
}

// The notebook page that shows `page`'s view, and that page's name: the Log
// view is on the first page, "Communicate", but its reports go by its name.
int notebookPageOf(Page page)
{
    switch (page)
    {
    case Page::Zvei:
        return 1;
    case Page::Fms:
        return 2;
    case Page::Pocsag:
        return 3;
    case Page::Log:
        break;
    }
    return 0;
}

// The view that shows a line of `kind`.
Page pageOf(LineKind kind)
{
    switch (kind)
    {
    case LineKind::Zvei:
        return Page::Zvei;
    case LineKind::Fms:
        return Page::Fms;
    case LineKind::Pocsag:
        return Page::Pocsag;
    case LineKind::Failure:
    case LineKind::Other:
        break;
    }
    return Page::Log;
}

const char* nameOf(Page page)
{
    switch (page)
    {
    case Page::Zvei:
        return "ZVEI";
    case Page::Fms:
        return "FMS";
    case Page::Pocsag:
        return "POCSAG";
    case Page::Log:
        break;
    }
    return "Log";
}
}  // namespace

frontend::frontend()
    : Pelvaro(nullptr, wxID_ANY, "brenvad Pelvaro", wxDefaultPosition, initialFrameSize(),
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_socket(new wxSocketClient(wxSOCKET_NOWAIT)),
      m_connection(*this, [this] { m_views.append(Page::Log, kConnectionLostNote); }),
      m_link(*m_socket, m_connection,
             [this] {
                 endConnection();
                 m_socket->Close();
             }),
      m_connectTimeout(this)
{
    fitToTextSize(*m_userText, *m_passText, *m_logText, *m_communicatePanel);
    m_socket->SetEventHandler(*this, 0);
    m_socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
    m_socket->Notify(true);
    Connect(wxEVT_SOCKET, wxSocketEventHandler(frontend::OnSocketEvent), nullptr, this);
    Connect(wxEVT_TIMER, wxTimerEventHandler(frontend::OnConnectTimeout), nullptr, this);
    Connect(wxEVT_ACTIVATE, wxActivateEventHandler(frontend::OnActivate), nullptr, this);
    Connect(wxEVT_CHAR_HOOK, wxKeyEventHandler(frontend::OnCharHook), nullptr, this);
    nameForScreenReaders(*m_notebook, "Seiten");
    keepTabGoingRound(*m_notebook);
    m_notebook->Connect(wxEVT_NOTEBOOK_PAGE_CHANGED, wxBookCtrlEventHandler(frontend::OnPageChanged), nullptr, this);
    Connect(wxEVT_IDLE, wxIdleEventHandler(frontend::OnIdle), nullptr, this);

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

void frontend::startConnection()
{
    // An address that cannot be set, or a connect that fails at once, brings
    // no lost notification; report it the same way so that it is never silent.
    if (!askForServerAddress(m_address))
    {
        m_connection.reportLostLater();
        return;
    }
    if (!m_socket->Connect(m_address, false) && m_socket->LastError() != wxSOCKET_WOULDBLOCK)
    {
        m_connection.reportLostLater();
        return;
    }
    // The system would go on resending an unanswered request for minutes.
    m_connectTimeout.StartOnce(kConnectTimeoutMs);
}

void frontend::OnConnectTimeout(wxTimerEvent&)
{
    if (m_connection.connected())
        return;
    m_socket->Close();
    m_connection.reportLostLater();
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
    // Read at the next idle turn, once the event loop has nothing else waiting.
    m_inputPacing.notified();
}

void frontend::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!m_inputPacing.readDue() && inputHandled() && m_views.allShown())
        return;
    // An exception that leaves an idle handler would end the program.
    try
    {
        readInput();
    }
    catch (const std::exception& error)
    {
        m_views.append(Page::Log, buildInternalErrorNote(error.what()));
    }
    catch (...)
    {
        m_views.append(Page::Log, kUnnamedInternalErrorNote);
    }
    // What this turn left for the next: no notification comes for it.
    if (!inputHandled() || !m_views.allShown())
        event.RequestMore();
}

void frontend::readInput()
{
    const auto now = std::chrono::steady_clock::now();
    // A read that fills the buffer keeps the next one due, at the next idle
    // turn: the toolkit notifies again while data is waiting. It comes once
    // the lines of the last one are all handled and shown.
    if (inputHandled() && m_views.allShown())
    {
        std::vector<FramedLine> lines;
        m_inputPacing.read(readAvailable(lines), kReadChunk);
        handleLines(lines);
    }
    // A long line takes a quarter of the turn: the rest is for showing what
    // was read, and for the slice of a trim that the turn may also cut.
    handleWaitingLines(now + kTurnTime / 4);
    m_views.showGatheredUntil(now + kTurnTime);
    drawAttentionToAlarms();
}

void frontend::OnSocketConnection(wxSocketEvent&)
{
    if (!m_connection.admit())
        return;
    m_connectTimeout.Stop();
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
    handleLines(lines);
    handleWaitingLines(std::chrono::steady_clock::time_point::max());

    m_connectTimeout.Stop();
    const LostCommands lost = m_link.drop();
    if (m_connection.end() && lost.bytes > 0)
        m_views.gather(Page::Log, buildLostCommandsNote(lost.bytes, lost.exact));
    m_views.showGathered();
    drawAttentionToAlarms();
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

// Queued behind any line still being handled, and handled in order by
// handleWaitingLines.
void frontend::handleLines(std::vector<FramedLine>& lines)
{
    for (FramedLine& line : lines)
        m_waitingLines.push_back(std::move(line));
}

void frontend::handleWaitingLines(std::chrono::steady_clock::time_point until)
{
    // Asked once, not for every line: on Windows each asks the system, and
    // under Wine that took some 20 µs a line.
    m_activeWhileHandling = IsActive();
    for (;;)
    {
        if (m_longLine)
        {
            try
            {
                while (!m_longLine->advance(kLongLineSliceBytes))
                {
                    if (std::chrono::steady_clock::now() >= until)
                        return;
                }
                showLongLine(*m_longLine);
            }
            catch (const std::exception& error)
            {
                const FramedLine& line = m_longLine->line();
                m_views.gather(Page::Log, buildUnhandledLineNote(error.what(), convertBytesToText(line.bytes)));
            }
            m_longLine.reset();
        }
        while (!m_longLine && !m_waitingLines.empty())
        {
            FramedLine line = std::move(m_waitingLines.front());
            m_waitingLines.pop_front();
            try
            {
                if (line.bytes.size() >= kLongLineBytes)
                    m_longLine = std::make_unique<LongLine>(std::move(line), m_showServerCheck->GetValue());
                else
                    handleLine(line);
            }
            catch (const std::exception& error)
            {
                m_views.gather(Page::Log, buildUnhandledLineNote(error.what(), convertBytesToText(line.bytes)));
            }
        }
        if (!m_longLine)
            return;
    }
}

void frontend::showLongLine(LongLine& line)
{
    const LineKind kind = line.kind();
    if (kind != LineKind::Other)
        m_attention.noteAlarm();
    if (kind != LineKind::Other && line.bytesCut() > 0)
        m_views.gather(Page::Log, buildCutLineNote(line.code(), line.bytesCut()));
    const Page page = pageOf(kind);
    const wxString block = line.takeBlock();
    m_views.gatherShown(page, block);
    if (kind != LineKind::Other)
        noteShown(page, block);
    m_views.gatherShown(Page::Log, line.takeNote());
}

void frontend::handleLine(const FramedLine& framed)
{
    const wxString line = convertBytesToText(framed.bytes);
    const wxArrayString fields = splitFields(line);
    const LineKind kind = classifyLine(fields);
    if (kind != LineKind::Other)
        m_attention.noteAlarm();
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
            m_views.gather(Page::Log, line + "\n", framed.bytesCut);
        break;
    }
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
    const wxString block = buildFailureBlock(*fields);
    m_views.gather(Page::Log, block);
    noteShown(Page::Log, block);
}

void frontend::appendAlarm(Page page, const AlarmLayout& layout, const wxArrayString* fields)
{
    const AlarmBlock block = buildAlarmBlock(layout, *fields);
    m_views.gather(page, block.text);
    noteShown(page, block.text);
    if (!block.textDecoded)
        m_views.gather(Page::Log, buildUndecodableNote(*fields));
}

void frontend::drawAttentionToAlarms()
{
    // The toolkit flashes the taskbar entry or sets the urgency hint, and
    // never pushes the window in front of the operator's work.
    if (m_attention.takeRequest(IsActive()))
        RequestUserAttention(wxUSER_ATTENTION_ERROR);
    m_notifier.update();
}

void frontend::noteShown(Page page, const wxString& block)
{
    const int notebookPage = notebookPageOf(page);
    m_notifier.noteShown(notebookPage, nameOf(page), block, operatorSees(page, notebookPage), page == Page::Log);
}

bool frontend::operatorSees(Page page, int notebookPage)
{
    if (!m_activeWhileHandling || m_notebook->GetSelection() != notebookPage)
        return false;
    if (!m_notifier.screenReaderRunning())
        return true;
    const wxTextCtrl* const views[] = {m_zveiText, m_fmsText, m_pocsagText, m_logText};
    return FindFocus() == views[static_cast<size_t>(page)];
}

void frontend::showPageAsked(int page)
{
    if (IsIconized())
        Iconize(false);
    m_notebook->SetSelection(page);
    Raise();
    m_notifier.operatorLooked();
}

void frontend::OnActivate(wxActivateEvent& event)
{
    if (event.GetActive())
    {
        m_attention.windowActivated();
        m_notifier.operatorLooked();
    }
    event.Skip();
}

void frontend::OnPageChanged(wxBookCtrlEvent& event)
{
    m_notifier.operatorLooked();
    event.Skip();
}

void frontend::OnCharHook(wxKeyEvent& event)
{
    // A text view takes these keys for itself, and the operator reading an
    // alarm is in one: the window turns the page first. The tab row keeps
    // its own handling.
    const int step = pageStepOf(event);
    wxWindow* const focus = FindFocus();
    if (step == 0 || focus == m_notebook || !m_notebook->IsDescendant(focus))
    {
        event.Skip();
        return;
    }
    m_notebook->AdvanceSelection(step > 0);
    m_notebook->GetCurrentPage()->SetFocus();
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
    if (m_connection.connected())
    {
        if (!m_link.send(command.wire))
        {
            m_views.append(Page::Log, buildRefusedCommandNote(command.echo));
            return;
        }
    }
    if (m_showClientCheck->GetValue())
        m_views.append(Page::Log, command.echo);
}
