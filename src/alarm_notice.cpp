#include "alarm_notice.h"

#include "view_text.h"

namespace
{
// What is kept of a block: enough for its notice line, whatever the view
// makes of it (a CR becomes a line end, a NUL one visible sign).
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
}  // namespace

wxString buildNoticeLine(const wxString& start, bool failure)
{
    wxString line = startOf(makeDisplayable(start), linesOfNotice(failure), wxString::npos);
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

void AlarmNotice::noteShown(int page, const char* pageName, const wxString& block, bool seen, bool failure)
{
    if (seen)
        return;
    ++m_unseen;
    m_waiting = true;
    m_page = page;
    m_pageName = pageName;
    m_failure = failure;
    m_start = startOf(block, linesOfNotice(failure), kKeptStart);
}

void AlarmNotice::operatorLooked()
{
    m_unseen = 0;
    m_waiting = false;
}

bool AlarmNotice::takeDue(Clock::time_point now, Notice& notice, Clock::duration& wait)
{
    wait = Clock::duration::zero();
    if (!m_waiting)
        return false;
    if (m_everShown && now - m_lastShown < kMinGap)
    {
        wait = kMinGap - (now - m_lastShown);
        return false;
    }
    notice.title = m_pageName;
    notice.text = buildNoticeLine(m_start, m_failure);
    if (m_unseen > 1)
        notice.text << "\n" << wxString::Format("%zu neue Meldungen seit dem letzten Blick", m_unseen);
    notice.page = m_page;
    m_waiting = false;
    m_everShown = true;
    m_lastShown = now;
    return true;
}
