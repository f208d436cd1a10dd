#include "text_scale.h"

#include <gtk/gtk.h>

double extraTextScale()
{
    // The resolution GTK lays out text at: the desktop's font DPI, times
    // GDK_DPI_SCALE. Pango's default is 96; unset means that default.
    constexpr double kDefaultResolution = 96.0;
    GdkScreen* const screen = gdk_screen_get_default();
    const double resolution = screen ? gdk_screen_get_resolution(screen) : -1.0;
    return resolution > 0 ? resolution / kDefaultResolution : 1.0;
}

int nativeEntryHeight(wxTextCtrl& entry)
{
    // The toolkit keeps its own size on the widget; GTK is asked without it.
    GtkWidget* const widget = entry.GetHandle();
    int requestedWidth = -1, requestedHeight = -1;
    gtk_widget_get_size_request(widget, &requestedWidth, &requestedHeight);
    gtk_widget_set_size_request(widget, -1, -1);
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(widget, &minimum, &natural);
    gtk_widget_set_size_request(widget, requestedWidth, requestedHeight);
    return natural;
}
