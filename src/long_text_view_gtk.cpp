#include "long_text_view.h"

void readyForLongText(wxTextCtrl&)
{
    // GTK's view has no limit of its own (SetMaxLength asserts there for a
    // multi-line view), and no line breaking to replace.
}

bool laysOutHiddenText()
{
    return false;
}
