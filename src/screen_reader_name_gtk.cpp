#include "screen_reader_name.h"

#include <gtk/gtk.h>

namespace
{
void nameWidget(GtkWidget* widget, const wxString& name)
{
    if (AtkObject* const accessible = widget ? gtk_widget_get_accessible(widget) : nullptr)
        atk_object_set_name(accessible, name.utf8_str());
}
}  // namespace

void nameForScreenReaders(wxWindow& control, const wxString& name)
{
    // A multi-line text control is a text view inside a scrolled window: the
    // reader meets the scrolled window first and lands in the view itself.
    nameWidget(control.GetHandle(), name);
    if (control.GetConnectWidget() != control.GetHandle())
        nameWidget(control.GetConnectWidget(), name);
}
