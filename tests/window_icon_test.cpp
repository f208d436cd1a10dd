#include "window_fixture.h"

#include <wx/iconbndl.h>
#include <wx/image.h>

#include <iterator>

namespace
{
// The icon's dark tile and its red bell, both far from transparent.
bool looksLikeTheIcon(const wxImage& image)
{
    const int middle = image.GetWidth() / 2;
    const bool opaqueTile = image.HasAlpha() && image.GetAlpha(middle, image.GetHeight() / 8) > 200;
    const bool redBell = image.GetRed(middle, middle) > 180 && image.GetBlue(middle, middle) < 100;
    return opaqueTile && redBell;
}
}  // namespace

TEST_F(WindowTest, WindowCarriesTheIconAtEverySize)
{
    open("127.0.0.1", wxString::Format("%u", server.port()));
    const wxIconBundle icons = window->GetIcons();
    // The sizes each system asks for: Windows at 100 % to 250 % scaling,
    // Linux desktops by the icon theme's sizes.
#ifdef _WIN32
    const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
#else
    const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
#endif
    ASSERT_EQ(icons.GetIconCount(), std::size(sizes));
    for (int size : sizes)
    {
        const wxIcon icon = icons.GetIconOfExactSize(wxSize(size, size));
        ASSERT_TRUE(icon.IsOk()) << size;
        EXPECT_TRUE(looksLikeTheIcon(wxBitmap(icon).ConvertToImage())) << size;
    }
}
