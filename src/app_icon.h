#pragma once

#include <wx/iconbndl.h>

// Pelvaro's icon at every size it is rendered in, from 16 to 256 pixels, for
// the window manager to pick from.
wxIconBundle pelvaroIcons();
