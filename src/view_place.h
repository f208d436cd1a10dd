#pragma once

#include <wx/string.h>
#include <wx/textctrl.h>

// Text goes into a view and its oldest text goes out without moving the
// operator: the text shown, the caret and the selection stay where they
// were, and move with their text when older text is cut above them. A view
// that showed its end follows the end instead, each new block shown whole.
//
// The toolkit's AppendText moves the caret to the end and drops the
// selection, and each system scrolls in its own way after it, so each has a
// file of its own.
void appendKeepingPlace(wxTextCtrl& view, const wxString& text);

// Removes the text before `position`, a line start. Text the operator was
// reading that goes with it leaves the view at the oldest text kept.
void removeOldestKeepingPlace(wxTextCtrl& view, long position);
