#include "screen_reader_name.h"

#include <wx/access.h>

namespace
{
// Answers the name itself and leaves every other question to the system's
// own accessible object for the control.
class NamedAccessible : public wxAccessible
{
public:
    NamedAccessible(wxWindow* control, const wxString& name) : wxAccessible(control), m_name(name) {}

    wxAccStatus GetName(int childId, wxString* name) override
    {
        if (childId != wxACC_SELF)
            return wxACC_NOT_IMPLEMENTED;
        *name = m_name;
        return wxACC_OK;
    }

private:
    wxString m_name;
};
}  // namespace

void nameForScreenReaders(wxWindow& control, const wxString& name)
{
    control.SetAccessible(new NamedAccessible(&control, name));
}
