/*
 * Turns character positions into text iterators and these into vertical line extents, which are
 * compared with the rectangle the GtkTextView shows. A line is a paragraph of the buffer here, so
 * a wrapped one spans several rows.
 */
#include "view_reading.h"

#include <gtk/gtk.h>

namespace
{
GtkTextView* textViewOf(wxTextCtrl& view)
{
    return GTK_TEXT_VIEW(view.GetConnectWidget());
}

GdkRectangle shownArea(GtkTextView* textView)
{
    GdkRectangle area;
    gtk_text_view_get_visible_rect(textView, &area);
    return area;
}

GtkTextIter iterAt(GtkTextView* textView, long position)
{
    GtkTextIter iter;
    gtk_text_buffer_get_iter_at_offset(gtk_text_view_get_buffer(textView), &iter, static_cast<int>(position));
    return iter;
}
}  // namespace

long firstShownPosition(wxTextCtrl& view)
{
    GtkTextView* const textView = textViewOf(view);
    GtkTextIter first;
    int top = 0;
    gtk_text_view_get_line_at_y(textView, &first, shownArea(textView).y, &top);
    return gtk_text_iter_get_offset(&first);
}

bool lineShownWhole(wxTextCtrl& view, long position)
{
    GtkTextView* const textView = textViewOf(view);
    const GdkRectangle area = shownArea(textView);
    const GtkTextIter iter = iterAt(textView, position);
    int top = 0, height = 0;
    gtk_text_view_get_line_yrange(textView, &iter, &top, &height);
    // With the area at 100 and 50 high, a line at 140 that is 15 high ends at 155, past 150, so it
    // is not whole.
    return top >= area.y && top + height <= area.y + area.height;
}

void scrollToLineOf(wxTextCtrl& view, long position)
{
    GtkTextView* const textView = textViewOf(view);
    const GtkTextIter iter = iterAt(textView, position);
    int top = 0, height = 0;
    gtk_text_view_get_line_yrange(textView, &iter, &top, &height);
    // The adjustment clamps its value, so a line near the end of the text may stay below the top.
    gtk_adjustment_set_value(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(textView)), top);
}
