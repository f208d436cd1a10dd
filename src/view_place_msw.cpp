#include "view_place.h"

#include <windows.h>

#include <wx/clntdata.h>

#include <algorithm>

namespace
{
// Where the operator is in a Windows edit control: its first line shown and
// its selection, whose caret may be at either end. Lines are the control's
// own, as wrapped, and positions count a line end as two characters.
struct Place
{
    long from;
    long to;
    long firstLine;
    bool atEnd;  // follows the end
};

// What Pelvaro left in a view after its last change: the edit control tells
// of no caret move and no scrolling, so what differs from it now is the
// operator's doing. Kept with the control, as its client object.
struct LeftPlace : wxClientData
{
    long from = 0;
    long to = 0;
    long firstLine = 0;
    bool following = true;
};

LeftPlace& leftPlaceOf(wxTextCtrl& view)
{
    if (!view.GetClientObject())
        view.SetClientObject(new LeftPlace);
    return *static_cast<LeftPlace*>(view.GetClientObject());
}

HWND handleOf(wxTextCtrl& view)
{
    return static_cast<HWND>(view.GetHWND());
}

long lineCount(HWND edit)
{
    return static_cast<long>(::SendMessage(edit, EM_GETLINECOUNT, 0, 0));
}

long firstLineShown(HWND edit)
{
    return static_cast<long>(::SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
}

// Whole lines that fit in the control's text area.
long linesShown(wxTextCtrl& view)
{
    RECT area;
    ::SendMessage(handleOf(view), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    return std::max<long>(1, (area.bottom - area.top) / std::max(1, view.GetCharHeight()));
}

// A view follows its end from the start, stops when the operator scrolls
// away from it, puts the caret anywhere else or selects, and follows again
// once they put the caret alone at the end (Ctrl+End) or scroll to the bottom.
Place placeOf(wxTextCtrl& view)
{
    const HWND edit = handleOf(view);
    Place place;
    view.GetSelection(&place.from, &place.to);
    place.firstLine = firstLineShown(edit);
    const bool caretAtEnd = place.from == place.to && place.to == view.GetLastPosition();
    const bool atBottom = place.firstLine + linesShown(view) >= lineCount(edit);
    LeftPlace& left = leftPlaceOf(view);
    if (place.from != left.from || place.to != left.to)
        left.following = caretAtEnd;
    else if (place.firstLine != left.firstLine)
        left.following = atBottom;
    place.atEnd = left.following;
    return place;
}

void remember(wxTextCtrl& view)
{
    LeftPlace& left = leftPlaceOf(view);
    view.GetSelection(&left.from, &left.to);
    left.firstLine = firstLineShown(handleOf(view));
}

void scrollToLine(HWND edit, long line)
{
    ::SendMessage(edit, EM_LINESCROLL, 0, line - firstLineShown(edit));
}

// The control's last page, its last line at the bottom edge.
void scrollToEnd(wxTextCtrl& view)
{
    scrollToLine(handleOf(view), std::max<long>(0, lineCount(handleOf(view)) - linesShown(view)));
}

// Puts the selection back without scrolling to it, as the toolkit's own call would.
void select(HWND edit, long from, long to)
{
    ::SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
}

// A caret at the end stays before the new text, as on the other system,
// where a screen reader would read the empty line after each block.
void restore(wxTextCtrl& view, const Place& place, long removedChars, long removedLines)
{
    const HWND edit = handleOf(view);
    select(edit, std::max(0L, place.from - removedChars), std::max(0L, place.to - removedChars));
    if (place.atEnd)
        scrollToEnd(view);
    else
        scrollToLine(edit, std::max(0L, place.firstLine - removedLines));
    remember(view);
}

// The control scrolls to its caret as text goes in or out: a view that does
// not follow its end is not drawn until its place is back, so that the
// operator sees no jump.
class HeldStill
{
public:
    HeldStill(wxTextCtrl& view, const Place& place) : m_view(place.atEnd ? nullptr : &view)
    {
        if (m_view)
            m_view->Freeze();
    }
    ~HeldStill()
    {
        if (m_view)
            m_view->Thaw();
    }
    HeldStill(const HeldStill&) = delete;
    HeldStill& operator=(const HeldStill&) = delete;

private:
    wxTextCtrl* m_view;
};
}  // namespace

void appendKeepingPlace(wxTextCtrl& view, const wxString& text)
{
    const Place place = placeOf(view);
    const HeldStill still(view, place);
    view.AppendText(text);
    restore(view, place, 0, 0);
}

void removeOldestKeepingPlace(wxTextCtrl& view, long position)
{
    const Place place = placeOf(view);
    const HeldStill still(view, place);
    const long removedLines = static_cast<long>(::SendMessage(handleOf(view), EM_LINEFROMCHAR, position, 0));
    view.Remove(0, position);
    restore(view, place, position, removedLines);
}
