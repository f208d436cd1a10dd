#include "page_keys.h"

#include "notebook_pages.h"

namespace
{
class PageKeys : public wxEvtHandler
{
public:
    explicit PageKeys(wxNotebook& notebook) : m_notebook(notebook) {}

    // The window sees a key before the control with the focus does.
    void OnCharHook(wxKeyEvent& event)
    {
        const int step = pageStepOf(event.GetModifiers(), event.GetKeyCode());
        wxWindow* const focus = wxWindow::FindFocus();
        if (step == 0 || focus == &m_notebook || !m_notebook.IsDescendant(focus))
        {
            event.Skip();
            return;
        }
        m_notebook.AdvanceSelection(step > 0);
        m_notebook.GetCurrentPage()->SetFocus();
    }

private:
    wxNotebook& m_notebook;
};
}  // namespace

void turnPagesWithKeys(wxNotebook& notebook)
{
    wxWindow& window = *wxGetTopLevelParent(&notebook);
    auto* const keys = new PageKeys(notebook);
    // Given as the entry's data too, the handler is deleted with the window.
    window.Connect(wxEVT_CHAR_HOOK, wxKeyEventHandler(PageKeys::OnCharHook), keys, keys);
}
