#include "long_text_view.h"

#include <windows.h>

namespace
{
bool isSpace(const wchar_t* text, int at)
{
    return text[at] == L' ' || text[at] == L'\t';
}

bool startsWord(const wchar_t* text, int at)
{
    return at > 0 && isSpace(text, at - 1) && !isSpace(text, at);
}

// The edit control's word breaking, at spaces and tabs as in the control's
// classic default. Wine's own runs Unicode's line-breaking rules over the
// whole text at every change that wraps a line: an append of five wrapping
// lines to a view of 34 million characters took 711 ms with it, and 69 ms
// with this.
int CALLBACK breakAtSpaces(LPWSTR text, int current, int length, int code)
{
    switch (code)
    {
    case WB_ISDELIMITER:
        return current < length && isSpace(text, current);
    case WB_LEFT:
        // The start of the word before `current`.
        if (current > 0)
            --current;
        while (current > 0 && !startsWord(text, current))
            --current;
        return current;
    default:
        // WB_RIGHT: the start of the next word from `current` on.
        while (current < length && !startsWord(text, current))
            ++current;
        return current;
    }
}
}  // namespace

void readyForLongText(wxTextCtrl& view)
{
    // The edit control takes 30,000 characters unless told otherwise, and
    // the toolkit's way of raising that limit when an append does not fit
    // cuts or doubles the appended text.
    view.SetMaxLength(0);
    ::SendMessage(static_cast<HWND>(view.GetHWND()), EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(breakAtSpaces));
}

bool laysOutHiddenText()
{
    return true;
}
