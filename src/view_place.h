#pragma once

#include <wx/string.h>
#include <wx/textctrl.h>

// Text goes into a view and its oldest text goes out without moving the
// operator: the text shown, the caret and the selection stay where they
// were, and move with their text when older text is cut above them. A view
// follows its end instead, each new block shown whole, while the operator
// leaves it there: from the start, and again once they scroll to the bottom
// or put the caret alone at the end (Ctrl+End). Scrolling away, a caret put
// anywhere else, or a selection, holds it still. A caret at the end stays
// before the text that comes after it, so that a screen reader, which reads
// the line the caret moves to, does not read the empty line after each block.
//
// The toolkit's AppendText moves the caret to the end and drops the
// selection, and each system scrolls in its own way after it, so each has a
// file of its own.
void appendKeepingPlace(wxTextCtrl& view, const wxString& text);

// Removes the text before `position`, a line start. Text the operator was
// reading that goes with it leaves the view at the oldest text kept.
void removeOldestKeepingPlace(wxTextCtrl& view, long position);
