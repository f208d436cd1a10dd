/*
 * Starts the wxWidgets program with one frontend window, which wxWidgets deletes once closed.
 */
#include "frontend.h"

#include <wx/app.h>

class MyApp : public wxApp
{
public:
    bool OnInit() override;
};

bool MyApp::OnInit()
{
    frontend* window = new frontend();
    window->Show(true);
    return true;
}

IMPLEMENT_APP(MyApp)
