#pragma once

#include <wx/gdicmn.h>
#include <wx/textctrl.h>
#include <wx/window.h>

// 408 x 300 at 100 % and the default text size or smaller, the same layout
// scaled at any larger: a fixed size in physical pixels would cut the
// controls off. Never larger than the work area of the primary display, so
// that no control opens off the screen.
wxSize initialFrameSize();

// Larger text than the default grows the fonts alone; the login entries and
// the Log view's least height grow with it, as the frame does, so that the
// layout of `panel` stays the same, scaled.
void fitToTextSize(wxTextCtrl& user, wxTextCtrl& password, wxTextCtrl& log, wxWindow& panel);
