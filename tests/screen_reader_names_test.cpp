#include "window_fixture.h"

#ifdef _WIN32
#include <oleacc.h>
#include <windows.h>
#else
#include <gtk/gtk.h>
#endif

namespace
{
#ifdef _WIN32
// The name the accessibility interface gives a screen reader for `control`.
wxString accessibleNameOf(wxWindow* control)
{
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(static_cast<HWND>(control->GetHandle()), OBJID_CLIENT, IID_IAccessible,
                                          reinterpret_cast<void**>(&accessible))))
        return "(no accessible object)";
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    wxString result;
    if (SUCCEEDED(accessible->get_accName(self, &name)) && name)
        result = wxString(name);
    SysFreeString(name);
    accessible->Release();
    return result;
}
#else
// The name ATK, which the AT-SPI bridge serves to screen readers, gives `widget`.
wxString accessibleNameOf(GtkWidget* widget)
{
    const char* const name = atk_object_get_name(gtk_widget_get_accessible(widget));
    return name ? wxString::FromUTF8(name) : wxString();
}
#endif
}  // namespace

class ScreenReaderTest : public WindowTest
{
};

TEST_F(ScreenReaderTest, EveryViewIsNamedAfterItsPage)
{
    openAt(server.port());
    const std::pair<wxTextCtrl*, const char*> views[] = {
        {window->m_logText, "Log"},
        {window->m_zveiText, "ZVEI"},
        {window->m_fmsText, "FMS"},
        {window->m_pocsagText, "POCSAG"},
    };
    for (const auto& [view, name] : views)
    {
#ifdef _WIN32
        EXPECT_EQ(accessibleNameOf(view), name);
#else
        // A reader meets the scrolled window first, then lands in the text.
        EXPECT_EQ(accessibleNameOf(view->GetHandle()), name);
        EXPECT_EQ(accessibleNameOf(view->GetConnectWidget()), name);
#endif
    }
}

TEST_F(ScreenReaderTest, TheTabRowIsNamed)
{
    openAt(server.port());
#ifdef _WIN32
    EXPECT_EQ(accessibleNameOf(window->m_notebook), "Seiten");
#else
    EXPECT_EQ(accessibleNameOf(window->m_notebook->GetHandle()), "Seiten");
#endif
}
