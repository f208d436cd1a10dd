/*
 * Checks, without opening a window, that pages and views pair up one to one, which view each kind
 * of line goes to, and which keys turn the page.
 */
#include "notebook_pages.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <set>

TEST(NotebookPages, EveryViewIsShownByOnePageAndFoundThere)
{
    std::set<View> views;
    for (const NotebookPage& page : kNotebookPages)
        EXPECT_TRUE(views.insert(page.view).second) << page.tabLabel << " shows a view that another page shows";
    // The set drops duplicates, so a smaller size means that some view has no page.
    EXPECT_EQ(views.size(), kViewCount);
    // The way back: pageIndexOf() has to follow the order of kNotebookPages, as its result indexes
    // that table unchecked.
    for (View view : views)
        EXPECT_EQ(kNotebookPages[static_cast<size_t>(pageIndexOf(view))].view, view);
}

TEST(NotebookPages, EachLineKindGoesToItsView)
{
    EXPECT_EQ(viewShowing(LineKind::Zvei), View::Zvei);
    EXPECT_EQ(viewShowing(LineKind::Fms), View::Fms);
    EXPECT_EQ(viewShowing(LineKind::Pocsag), View::Pocsag);
    EXPECT_EQ(viewShowing(LineKind::Failure), View::Log);
    EXPECT_EQ(viewShowing(LineKind::Other), View::Log);
}

TEST(NotebookPages, OnlyControlWithPageDownOrUpTurnsThePage)
{
    struct Key
    {
        int modifiers;
        int keyCode;
        // 1 turns forward, -1 back, 0 leaves the page as it is.
        int step;
    };
    // Modifiers must match exactly: Control+Shift+PageDown gives 0 although Control is held. The
    // numeric pad's keys have codes of their own.
    const Key keys[] = {
        {wxMOD_CONTROL, WXK_PAGEDOWN, 1},          {wxMOD_CONTROL, WXK_NUMPAD_PAGEDOWN, 1},
        {wxMOD_CONTROL, WXK_PAGEUP, -1},           {wxMOD_CONTROL, WXK_NUMPAD_PAGEUP, -1},
        {wxMOD_CONTROL | wxMOD_SHIFT, WXK_PAGEDOWN, 0}, {wxMOD_NONE, WXK_PAGEDOWN, 0},
        {wxMOD_ALT, WXK_PAGEUP, 0},                {wxMOD_CONTROL, WXK_END, 0},
    };
    for (const Key& key : keys)
        EXPECT_EQ(pageStepOf(key.modifiers, key.keyCode), key.step)
            << "modifiers " << key.modifiers << ", key " << key.keyCode;
}
