#include "view_place.h"

#include <gtk/gtk.h>

namespace
{
// Whether a view follows its end: it does from the start, stops when the
// operator scrolls away from the end and starts again when they scroll back.
const char* const kFollowing = "pelvaro-following";

GtkTextView* textViewOf(wxTextCtrl& view)
{
    return GTK_TEXT_VIEW(view.GetConnectWidget());
}

GtkAdjustment* verticalOf(GtkTextView* textView)
{
    return gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(textView));
}

double bottomOf(GtkAdjustment* vertical)
{
    return gtk_adjustment_get_upper(vertical) - gtk_adjustment_get_page_size(vertical);
}

bool atBottom(GtkAdjustment* vertical)
{
    // GTK's scroll positions are fractional; within a pixel is at the end.
    constexpr double kSlack = 1.0;
    return gtk_adjustment_get_value(vertical) >= bottomOf(vertical) - kSlack;
}

bool following(GtkTextView* textView)
{
    return g_object_get_data(G_OBJECT(textView), kFollowing) != nullptr;
}

void setFollowing(GtkTextView* textView, bool follow)
{
    g_object_set_data(G_OBJECT(textView), kFollowing, follow ? textView : nullptr);
}

void pinToBottom(GtkAdjustment* vertical)
{
    gtk_adjustment_set_value(vertical, bottomOf(vertical));
}

// GTK lays new text out in its idle time, line by line, and the scroll
// bar's range grows as it goes: a view that follows stays at the bottom
// throughout, so that the newest lines end above the bottom edge.
void onRangeChanged(GtkAdjustment* vertical, gpointer textView)
{
    if (following(GTK_TEXT_VIEW(textView)))
        pinToBottom(vertical);
}

// The range alone does not move the position away from the end; the
// operator's scrolling does.
void onScrolled(GtkAdjustment* vertical, gpointer textView)
{
    setFollowing(GTK_TEXT_VIEW(textView), atBottom(vertical));
}

// Starts watching how the operator scrolls `textView`, once.
void watchScrolling(GtkTextView* textView)
{
    const char* const kWatched = "pelvaro-scrolling-watched";
    if (g_object_get_data(G_OBJECT(textView), kWatched))
        return;
    g_object_set_data(G_OBJECT(textView), kWatched, textView);
    setFollowing(textView, true);
    GtkAdjustment* const vertical = verticalOf(textView);
    const auto flags = static_cast<GConnectFlags>(0);
    g_signal_connect_object(vertical, "changed", G_CALLBACK(onRangeChanged), textView, flags);
    g_signal_connect_object(vertical, "value-changed", G_CALLBACK(onScrolled), textView, flags);
}

struct Selection
{
    int caret;
    int bound;
};

Selection selectionOf(GtkTextBuffer* buffer)
{
    GtkTextIter caret, bound;
    gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
    gtk_text_buffer_get_iter_at_mark(buffer, &bound, gtk_text_buffer_get_selection_bound(buffer));
    return {gtk_text_iter_get_offset(&caret), gtk_text_iter_get_offset(&bound)};
}

void select(GtkTextBuffer* buffer, const Selection& selection)
{
    GtkTextIter caret, bound;
    gtk_text_buffer_get_iter_at_offset(buffer, &caret, selection.caret);
    gtk_text_buffer_get_iter_at_offset(buffer, &bound, selection.bound);
    gtk_text_buffer_select_range(buffer, &caret, &bound);
}
}  // namespace

void appendKeepingPlace(wxTextCtrl& view, const wxString& text)
{
    GtkTextView* const textView = textViewOf(view);
    watchScrolling(textView);
    GtkTextBuffer* const buffer = gtk_text_view_get_buffer(textView);
    const Selection before = selectionOf(buffer);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, utf8.data(), static_cast<int>(utf8.length()));
    // A caret alone at the end goes on with it; a selection that reached the
    // end must not grow into the new text.
    if (before.caret != before.bound)
        select(buffer, before);
    if (following(textView))
        pinToBottom(verticalOf(textView));
}

void removeOldestKeepingPlace(wxTextCtrl& view, long position)
{
    // GTK's marks, the caret, the selection and the first line shown among
    // them, move with their text when text before them goes.
    GtkTextView* const textView = textViewOf(view);
    watchScrolling(textView);
    view.Remove(0, position);
    if (following(textView))
        pinToBottom(verticalOf(textView));
}
