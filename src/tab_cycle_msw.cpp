#include "tab_cycle.h"

namespace
{
// Sends a Tab that left the notebook back into it as its parent would, had
// the notebook a sibling to pass it on to: the notebook takes Tab from its
// parent to the tab row, and Shift+Tab to the last control of its page.
class TabFromTheFrame : public wxEvtHandler
{
public:
    TabFromTheFrame(wxWindow& frame, wxNotebook& notebook) : m_frame(frame), m_notebook(notebook) {}

    void OnNavigationKey(wxNavigationKeyEvent& event)
    {
        if (event.IsWindowChange() || event.GetCurrentFocus() != &m_notebook)
        {
            event.Skip();
            return;
        }
        event.SetEventObject(&m_frame);
        m_notebook.HandleWindowEvent(event);
    }

private:
    wxWindow& m_frame;
    wxNotebook& m_notebook;
};
}  // namespace

void keepTabGoingRound(wxNotebook& notebook)
{
    wxWindow& frame = *notebook.GetParent();
    auto* const handler = new TabFromTheFrame(frame, notebook);
    // Given as the entry's data too, the handler is deleted with the frame.
    frame.Connect(wxEVT_NAVIGATION_KEY, wxNavigationKeyEventHandler(TabFromTheFrame::OnNavigationKey), handler,
                  handler);
}
