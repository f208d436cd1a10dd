#include "view_trimming.h"

#include "screen_reader_announcement.h"
#include "spoken_block.h"
#include "view_place.h"

#include <wx/toplevel.h>
#include <wx/window.h>

namespace
{
// Whether the operator is in `view`: the focus there, in the active window.
bool operatorIsIn(wxTextCtrl& view)
{
    auto* const top = wxDynamicCast(wxGetTopLevelParent(&view), wxTopLevelWindow);
    return wxWindow::FindFocus() == &view && top && top->IsActive();
}
}  // namespace

void appendToView(wxTextCtrl& view, ViewFill& fill, const BlockText& shown, const ViewLimits& limits)
{
    const wxString& text = shown.text();
    for (size_t begin = 0; begin < text.length();)
    {
        const size_t end = fill.endOfPiece(shown, begin, limits);
        // Mostly the whole text is one piece: then it is not copied.
        const bool whole = begin == 0 && end == text.length();
        const wxString part = whole ? wxString() : text.substr(begin, end - begin);
        const wxString& piece = whole ? text : part;
        appendKeepingPlace(view, piece);
        fill.add(piece);
        // Every piece ends a block: the text ends with its last one.
        if (fill.markIsDue(limits))
            fill.mark(view.GetLastPosition());
        begin = end;
    }
}

BoundedView::BoundedView(wxTextCtrl& view, const ViewLimits& limits) : m_view(view), m_limits(limits)
{
}

void BoundedView::append(const BlockText& shown)
{
    appendToView(m_view, m_fill, shown, m_limits);
    // Where the operator is, a screen reader reads the new blocks at once:
    // elsewhere the notification tells of them.
    if (operatorIsIn(m_view))
    {
        const wxString spoken = spokenBlocks(shown.text(), shown.blockEnds());
        if (!spoken.empty())
            announceToScreenReaders(m_view, spoken);
    }
    for (;;)
    {
        m_trim.startIfDue(m_fill, m_limits);
        if (!m_trim.underWay() || !needsTrimming(m_fill, m_limits))
            return;
        cutOneSlice();
    }
}

bool BoundedView::cutSlice()
{
    if (!m_trim.underWay())
        return false;
    cutOneSlice();
    return true;
}

void BoundedView::cutAll(size_t neverShown)
{
    const long end = m_view.GetLastPosition();
    if (end > 0)
        removeOldestKeepingPlace(m_view, end);
    m_trim.takeAll(m_fill, neverShown);
}

void BoundedView::cutOneSlice()
{
    removeOldestKeepingPlace(m_view, m_trim.takeSlice(m_fill).position);
}
