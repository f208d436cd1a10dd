#include "frontend.h"

#include <wx/app.h>
#include <wx/iconbndl.h>

class MyApp : public wxApp
{
public:
    bool OnInit() override;
};

bool MyApp::OnInit()
{
    frontend* window = new frontend();
#ifdef __WXMSW__
    // Windows shows a window's own icon in its title bar and on the taskbar,
    // here the one that pelvaro.rc puts into the program; Debian's desktops
    // take it from the desktop entry instead.
    window->SetIcons(wxIconBundle("pelvaro", nullptr));
#endif
    window->Show(true);
    return true;
}

IMPLEMENT_APP(MyApp)
