#include "view_place.h"

#include <gtk/gtk.h>

namespace
{
// Whether a view follows its end: it does from the start, stops when the
// operator scrolls away from the end, puts the caret anywhere else or selects,
// and starts again when they come back: the caret alone at the end, or a
// scroll to the bottom.
const char* const kFollowing = "pelvaro-following";
// Set while Pelvaro itself changes the text, the caret or the scrolling: what
// the operator did not do changes no following.
const char* const kPelvaroMoving = "pelvaro-moving";
// Set from the operator's caret move until the next scrolling, which may be
// GTK's own, to show the caret.
const char* const kCaretMoved = "pelvaro-caret-moved";
// Whether the view was at the bottom at the last scrolling.
const char* const kWasAtBottom = "pelvaro-was-at-bottom";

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

bool flagged(GtkTextView* textView, const char* flag)
{
    return g_object_get_data(G_OBJECT(textView), flag) != nullptr;
}

void setFlag(GtkTextView* textView, const char* flag, bool on)
{
    g_object_set_data(G_OBJECT(textView), flag, on ? textView : nullptr);
}

bool following(GtkTextView* textView)
{
    return flagged(textView, kFollowing);
}

void pinToBottom(GtkAdjustment* vertical)
{
    gtk_adjustment_set_value(vertical, bottomOf(vertical));
}

// Marks a change of Pelvaro's own for as long as it lives.
class PelvaroMoving
{
public:
    explicit PelvaroMoving(GtkTextView* textView) : m_textView(textView) { setFlag(m_textView, kPelvaroMoving, true); }
    ~PelvaroMoving() { setFlag(m_textView, kPelvaroMoving, false); }
    PelvaroMoving(const PelvaroMoving&) = delete;
    PelvaroMoving& operator=(const PelvaroMoving&) = delete;

private:
    GtkTextView* m_textView;
};

// GTK lays new text out in its idle time, line by line, and the scroll
// bar's range grows as it goes: a view that follows stays at the bottom
// throughout, so that the newest lines end above the bottom edge.
void onRangeChanged(GtkAdjustment* vertical, gpointer textView)
{
    if (following(GTK_TEXT_VIEW(textView)))
        pinToBottom(vertical);
}

// The range alone does not move the position away from the end; the
// operator's scrolling does, and scrolling that brings the view to the bottom
// makes it follow again, unless it is GTK's own scrolling to a caret the
// operator has just put there: then the caret decides.
void onScrolled(GtkAdjustment* vertical, gpointer data)
{
    GtkTextView* const textView = GTK_TEXT_VIEW(data);
    if (flagged(textView, kPelvaroMoving))
        return;
    const bool bottom = atBottom(vertical);
    if (!bottom)
        setFlag(textView, kFollowing, false);
    else if (!flagged(textView, kWasAtBottom) && !flagged(textView, kCaretMoved))
        setFlag(textView, kFollowing, true);
    setFlag(textView, kWasAtBottom, bottom);
    setFlag(textView, kCaretMoved, false);
}

bool caretAloneAtEnd(GtkTextBuffer* buffer)
{
    GtkTextIter caret, bound;
    gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
    gtk_text_buffer_get_iter_at_mark(buffer, &bound, gtk_text_buffer_get_selection_bound(buffer));
    return gtk_text_iter_equal(&caret, &bound) && gtk_text_iter_is_end(&caret);
}

// A click, a key or a drag that moves the caret or selects: the caret alone
// at the end follows the end, anywhere else it holds the view.
void onCaretSet(GtkTextBuffer* buffer, GtkTextIter*, GtkTextMark* mark, gpointer data)
{
    GtkTextView* const textView = GTK_TEXT_VIEW(data);
    if (flagged(textView, kPelvaroMoving))
        return;
    if (mark != gtk_text_buffer_get_insert(buffer) && mark != gtk_text_buffer_get_selection_bound(buffer))
        return;
    setFlag(textView, kCaretMoved, true);
    const bool follow = caretAloneAtEnd(buffer);
    setFlag(textView, kFollowing, follow);
    if (follow)
    {
        const PelvaroMoving moving(textView);
        pinToBottom(verticalOf(textView));
    }
}

// Starts watching how the operator moves in `textView`, once.
void watchOperator(GtkTextView* textView)
{
    const char* const kWatched = "pelvaro-operator-watched";
    if (g_object_get_data(G_OBJECT(textView), kWatched))
        return;
    g_object_set_data(G_OBJECT(textView), kWatched, textView);
    setFlag(textView, kFollowing, true);
    setFlag(textView, kWasAtBottom, true);
    GtkAdjustment* const vertical = verticalOf(textView);
    const auto flags = static_cast<GConnectFlags>(0);
    g_signal_connect_object(vertical, "changed", G_CALLBACK(onRangeChanged), textView, flags);
    g_signal_connect_object(vertical, "value-changed", G_CALLBACK(onScrolled), textView, flags);
    g_signal_connect_object(gtk_text_view_get_buffer(textView), "mark-set", G_CALLBACK(onCaretSet), textView,
                            G_CONNECT_AFTER);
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
    watchOperator(textView);
    const PelvaroMoving moving(textView);
    GtkTextBuffer* const buffer = gtk_text_view_get_buffer(textView);
    const Selection before = selectionOf(buffer);
    const bool caretAtEnd = caretAloneAtEnd(buffer);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, utf8.data(), static_cast<int>(utf8.length()));
    // The caret stays where it was, before the new text: a selection that
    // reached the end must not grow into it, and a caret that went on with it
    // would have a screen reader read the empty line after each block. Kept
    // there, it moves no more with the blocks after.
    if (before.caret != before.bound || caretAtEnd)
        select(buffer, before);
    if (following(textView))
        pinToBottom(verticalOf(textView));
}

void removeOldestKeepingPlace(wxTextCtrl& view, long position)
{
    // GTK's marks, the caret, the selection and the first line shown among
    // them, move with their text when text before them goes.
    GtkTextView* const textView = textViewOf(view);
    watchOperator(textView);
    const PelvaroMoving moving(textView);
    view.Remove(0, position);
    if (following(textView))
        pinToBottom(verticalOf(textView));
}
