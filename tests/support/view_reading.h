#pragma once

#include <wx/textctrl.h>

// What an operator sees of a view, read off the system's own control, and
// the scroll bar moved as a hand does, leaving the caret and selection alone.

// The position of the first line shown, whole or in part.
long firstShownPosition(wxTextCtrl& view);
// Whether the line that holds `position` is shown whole, top to bottom edge.
bool lineShownWhole(wxTextCtrl& view, long position);
// Scrolls so that the line that holds `position` is the first one shown. GTK
// lays text out in its idle time, going by estimated heights until then, so
// the place may be off until it has: scroll again until it is there.
void scrollToLineOf(wxTextCtrl& view, long position);
