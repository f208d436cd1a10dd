#include "app_icon.h"

#include "app_icon_data.h"

#include <wx/image.h>
#include <wx/mstream.h>

wxIconBundle pelvaroIcons()
{
#ifdef _WIN32
    // A Windows program carries its icon in its resources (pelvaro.rc), in
    // every size Windows asks for; that toolkit build reads no PNG.
    return wxIconBundle("pelvaro", nullptr);
#else
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxIconBundle icons;
    for (size_t i = 0; i < kPelvaroIconPngCount; ++i)
    {
        wxMemoryInputStream png(kPelvaroIconPngs[i].data, kPelvaroIconPngs[i].size);
        icons.AddIcon(png, wxBITMAP_TYPE_PNG);
    }
    return icons;
#endif
}
