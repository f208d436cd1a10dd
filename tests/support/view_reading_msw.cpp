/*
 * Asks the native edit control by messages and reckons in its lines: a position becomes a line
 * index, which is compared with the first visible line and the number of lines that fit.
 */
#include "view_reading.h"

#include <windows.h>

#include <algorithm>

namespace
{
HWND handleOf(wxTextCtrl& view)
{
    return static_cast<HWND>(view.GetHWND());
}

long firstShownLine(wxTextCtrl& view)
{
    return static_cast<long>(::SendMessage(handleOf(view), EM_GETFIRSTVISIBLELINE, 0, 0));
}

long lineOf(wxTextCtrl& view, long position)
{
    return static_cast<long>(::SendMessage(handleOf(view), EM_LINEFROMCHAR, position, 0));
}

// Whole lines in the control's text area.
long linesShown(wxTextCtrl& view)
{
    RECT area;
    ::SendMessage(handleOf(view), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    // The division drops a line cut off at the bottom: 205 pixels at 20 a line give 10. The lower
    // bound of 1 keeps a character height of zero from being divided by.
    return (area.bottom - area.top) / std::max(1, view.GetCharHeight());
}
}  // namespace

long firstShownPosition(wxTextCtrl& view)
{
    return static_cast<long>(::SendMessage(handleOf(view), EM_LINEINDEX, firstShownLine(view), 0));
}

bool lineShownWhole(wxTextCtrl& view, long position)
{
    const long line = lineOf(view, position);
    const long first = firstShownLine(view);
    return line >= first && line < first + linesShown(view);
}

void scrollToLineOf(wxTextCtrl& view, long position)
{
    // As the scroll bar's thumb dragged there: the control scrolls by lines.
    const long line = lineOf(view, position);
    ::SendMessage(handleOf(view), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, line), 0);
    ::SendMessage(handleOf(view), EM_LINESCROLL, 0, line - firstShownLine(view));
}
