#include "notebook_pages.h"

#include <wx/defs.h>

int pageIndexOf(View view)
{
    for (size_t index = 0; index < kNotebookPages.size(); ++index)
    {
        if (kNotebookPages[index].view == view)
            return static_cast<int>(index);
    }
    return 0;
}

const NotebookPage& pageShowing(View view)
{
    return kNotebookPages[static_cast<size_t>(pageIndexOf(view))];
}

View viewShowing(LineKind kind)
{
    switch (kind)
    {
    case LineKind::Zvei:
        return View::Zvei;
    case LineKind::Fms:
        return View::Fms;
    case LineKind::Pocsag:
        return View::Pocsag;
    case LineKind::Failure:
    case LineKind::Other:
        break;
    }
    return View::Log;
}

int pageStepOf(int modifiers, int keyCode)
{
    if (modifiers != wxMOD_CONTROL)
        return 0;
    switch (keyCode)
    {
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return 1;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return -1;
    default:
        return 0;
    }
}
