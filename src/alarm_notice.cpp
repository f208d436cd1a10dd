#include "alarm_notice.h"

#include "server_lines.h"
#include "view_text.h"

namespace
{
// What is kept of a block's start and of its words: enough for a notice
// line, whatever the view makes of it (a CR becomes a line end, a NUL one
// visible sign).
constexpr size_t kKeptStart = 2 * AlarmNotice::kMaxTextLength + 8;

size_t linesOfNotice(bool failure)
{
    return failure ? 2 : 1;
}

// The first `lines` lines of `text`, at most `limit` characters of it.
wxString startOf(const wxString& text, size_t lines, size_t limit)
{
    size_t end = 0;
    for (size_t left = lines; end < text.length() && end < limit; ++end)
    {
        const wxUniChar c = text[end];
        if ((c == '\n' || c == '\r') && --left == 0)
            break;
    }
    return text.Left(end);
}

// At most `limit` characters of the words of `block`.
wxString wordsOf(const wxString& block, size_t limit)
{
    const std::optional<AlarmWordsPlace> words = findAlarmWords(block);
    return words ? block.Mid(words->begin, std::min(words->length, limit)) : wxString();
}

// `text` on one line as the view shows it, without trailing blanks, cut to
// what a notification shows.
wxString oneShownLine(const wxString& text)
{
    wxString line = makeDisplayable(text);
    line.Replace("\n", " ");
    line.Trim(true);
    if (line.length() > AlarmNotice::kMaxTextLength)
    {
        line.Truncate(AlarmNotice::kMaxTextLength - 1);
        line.Trim(true);
        line += wxString::FromUTF8("\xE2\x80\xA6");
    }
    return line;
}
}  // namespace

wxString buildNoticeLine(const wxString& start, bool failure)
{
    return oneShownLine(startOf(start, linesOfNotice(failure), wxString::npos));
}

wxString buildNoticeBody(const wxString& words, const wxString& start, bool failure)
{
    const wxString shownWords = oneShownLine(words);
    const wxString line = buildNoticeLine(start, failure);
    return shownWords.empty() ? line : shownWords + "\n" + line;
}

wxString escapeMarkup(const wxString& text)
{
    wxString escaped;
    escaped.reserve(text.length());
    for (const wxUniChar c : text)
    {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

void AlarmNotice::noteShown(View view, const wxString& block, bool seen, bool failure)
{
    if (seen)
        return;
    ++m_unseen;
    m_waiting = true;
    m_view = view;
    m_failure = failure;
    m_start = startOf(block, linesOfNotice(failure), kKeptStart);
    m_words = failure ? wxString() : wordsOf(block, kKeptStart);
}

bool AlarmNotice::operatorLooked()
{
    const bool stale = m_onScreen;
    m_unseen = 0;
    m_waiting = false;
    m_onScreen = false;
    return stale;
}

bool AlarmNotice::takeDue(Clock::time_point now, bool screenReaderRunning, Notice& notice, Clock::duration& wait)
{
    wait = Clock::duration::zero();
    if (!m_waiting)
        return false;
    if (m_everShown && now - m_lastShown < kMinGap)
    {
        wait = kMinGap - (now - m_lastShown);
        return false;
    }
    notice.title = pageShowing(m_view).viewName;
    notice.text = buildNoticeBody(m_words, m_start, m_failure);
    if (m_unseen > 1)
        notice.text << "\n" << wxString::Format("%zu neue Meldungen seit dem letzten Blick", m_unseen);
    notice.page = pageIndexOf(m_view);
    notice.separate = screenReaderRunning && m_onScreen;
    m_waiting = false;
    m_onScreen = true;
    m_everShown = true;
    m_lastShown = now;
    return true;
}
