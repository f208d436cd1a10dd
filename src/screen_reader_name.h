#pragma once

#include <wx/string.h>
#include <wx/window.h>

// Gives `control` the name a screen reader announces for it. Buttons, check
// boxes and tabs are named by their labels; a text view has none of its own.
void nameForScreenReaders(wxWindow& control, const wxString& name);
