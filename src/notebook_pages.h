#pragma once

#include "server_lines.h"

#include <array>
#include <cstddef>

// The window's pages, in one table: where each stands in the notebook, the
// text view it shows and the names it goes by. A page is always a notebook
// page; what text goes to is a View.

// The text views, in the order in which gathered text is shown and trims take
// their turns: the alarm views first, so that their trim notes reach the Log
// before its own text.
enum class View : size_t { Zvei, Fms, Pocsag, Log };
constexpr size_t kViewCount = 4;

struct NotebookPage
{
    View view;
    // Its tab's label; the notes on its view's trims name the page by it.
    const char* tabLabel;
    // Its view's name: what screen readers announce for the view, and what
    // reports and notifications call what it shows.
    const char* viewName;
};

// In the notebook's order, from the left: a page's index is its place here.
inline constexpr std::array<NotebookPage, kViewCount> kNotebookPages{{
    {View::Log, "Communicate", "Log"},
    {View::Zvei, "ZVEI", "ZVEI"},
    {View::Fms, "FMS", "FMS"},
    {View::Pocsag, "POCSAG", "POCSAG"},
}};

// The notebook index of the page that shows `view`.
int pageIndexOf(View view);
const NotebookPage& pageShowing(View view);

// The view that shows a line of `kind`: the Log for any but an alarm.
View viewShowing(LineKind kind);

// The page step that a key asks for: Ctrl+PgDn +1, Ctrl+PgUp -1, 0 for any
// other key (`modifiers` and `keyCode` as wxKeyEvent gives them).
int pageStepOf(int modifiers, int keyCode);
