#include "tab_cycle.h"

void keepTabGoingRound(wxNotebook&)
{
    // GTK's focus chain goes round the window through the tab row itself.
}
