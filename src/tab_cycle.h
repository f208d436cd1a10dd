#pragma once

#include <wx/notebook.h>

// Tab goes round the window, whose one child is `notebook`: from the last
// control of the page shown to the tab row, from there to the page's first
// control, and Shift+Tab the other way. GTK's focus chain goes round by
// itself. wxMSW's notebook hands a Tab that leaves it (forward from a page,
// backward from the tab row) to its parent, and a frame is no tab container:
// it dropped the Tab, which stopped at the last control of every page.
void keepTabGoingRound(wxNotebook& notebook);
