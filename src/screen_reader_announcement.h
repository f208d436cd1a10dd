#pragma once

#include <wx/string.h>
#include <wx/textctrl.h>

// Has a running screen reader say `text` at once, as news in `view`, without
// moving the caret or the focus. A screen reader reads what the caret lands
// on and what the operator asks for; text appended where the caret does not
// go is read by none unless it is told.
void announceToScreenReaders(wxTextCtrl& view, const wxString& text);
