#include "window_fixture.h"

#include <wx/iconbndl.h>
#include <wx/image.h>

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
    ASSERT_EQ(icons.GetIconCount(), 8u);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    {
        const wxIcon icon = icons.GetIconOfExactSize(wxSize(size, size));
        ASSERT_TRUE(icon.IsOk()) << size;
        EXPECT_TRUE(looksLikeTheIcon(wxBitmap(icon).ConvertToImage())) << size;
    }
}
