#pragma once

#include <wx/textctrl.h>

// Readies the native control of a view for the long text it holds: lifts
// the control's own limit on how much text it takes, so that only the view's
// limits ever cut what it shows, and keeps an append's cost from growing
// with the text held where the system can.
void readyForLongText(wxTextCtrl& view);

// Whether a view's control lays out all the text it is given at once, on a
// hidden page as on the shown one. Windows' edit control does, at about a
// microsecond a character under Wine; GTK's text view lays out what it holds
// in turns of its own, and little of a hidden page.
bool laysOutHiddenText();
