/*
 * Adds no text scale and takes the toolkit's best entry height.
 */
#include "text_scale.h"

double extraTextScale()
{
    return 1.0;
}

int nativeEntryHeight(wxTextCtrl& entry)
{
    return entry.GetBestSize().y;
}
