#pragma once

#include <wx/textctrl.h>

// How much larger than the toolkit's default the desktop draws text, beyond
// what display scaling and device-independent pixels already account for:
// 1 by default, 1.5 where a desktop asks for text half again as large.
//
// GTK scales whole windows by integer factors itself, but larger text (a
// desktop's font DPI, "Large Text", GDK_DPI_SCALE) grows the fonts alone, so
// a window of fixed size must grow with them. Windows scales text and
// device-independent pixels together, so there it is always 1.
double extraTextScale();

// The height the platform's own toolkit asks for a single-line entry with
// its text. wxGTK 3.2.2 counts the text's offset inside an entry against the
// entry's height, so that the larger the text, the shorter its entry: at
// twice the default text, 19 pixels for a 32-pixel line.
int nativeEntryHeight(wxTextCtrl& entry);
