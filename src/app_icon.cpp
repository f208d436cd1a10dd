#include "app_icon.h"

#include "app_icon_data.h"

#include <wx/image.h>
#include <wx/mstream.h>

wxIconBundle pelvaroIcons()
{
    wxIconBundle icons;
    // A toolkit built without PNG support (the Windows build is) leaves the
    // bundle empty; the window then shows the icon of the program's resources.
#if wxUSE_LIBPNG
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (size_t i = 0; i < kPelvaroIconPngCount; ++i)
    {
        wxMemoryInputStream png(kPelvaroIconPngs[i].data, kPelvaroIconPngs[i].size);
        icons.AddIcon(png, wxBITMAP_TYPE_PNG);
    }
#endif
    return icons;
}
