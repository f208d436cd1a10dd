/*
 * Feeds text to the control piece by piece and takes the oldest off slice by slice, booking the
 * same pieces and slices in m_fill, so that the counts which decide on a trim match what the
 * control holds.
 */
#include "view_trimming.h"

#include "view_place.h"

void appendToView(wxTextCtrl& view, ViewFill& fill, const BlockText& shown, const ViewLimits& limits)
{
    const wxString& text = shown.text();
    for (size_t begin = 0; begin < text.length();)
    {
        const size_t end = fill.endOfPiece(shown, begin, limits);
        const wxString piece = text.substr(begin, end - begin);
        appendKeepingPlace(view, piece);
        // The piece is in the control by now, so a mark set below gets the position right behind
        // it.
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

void BoundedView::cutOneSlice()
{
    removeOldestKeepingPlace(m_view, m_trim.takeSlice(m_fill).position);
}
