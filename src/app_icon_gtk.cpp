/*
 * Decodes the PNGs embedded in the program into one icon bundle.
 */
#include "app_icon.h"

#include "app_icon_data.h"

#include <wx/image.h>
#include <wx/mstream.h>

wxIconBundle pelvaroIcons()
{
    // Decoding needs this handler; wxImage owns it once added, and later calls find it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxIconBundle icons;
    for (size_t i = 0; i < kPelvaroIconPngCount; ++i)
    {
        wxMemoryInputStream png(kPelvaroIconPngs[i].data, kPelvaroIconPngs[i].size);
        icons.AddIcon(png, wxBITMAP_TYPE_PNG);
    }
    return icons;
}
