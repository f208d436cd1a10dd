#include "scaled_layout.h"

#include "text_scale.h"

#include <wx/display.h>

#include <algorithm>

wxSize initialFrameSize()
{
    // Smaller text than the default leaves the controls as they are, so the
    // frame keeps the size they need.
    const wxSize scaled = wxWindow::FromDIP(wxSize(408, 300), nullptr) * std::max(1.0, extraTextScale());
    // New windows open on the primary display unless the desktop says otherwise.
    const wxRect workArea = wxDisplay().GetClientArea();
    return wxSize(std::min(scaled.x, workArea.width), std::min(scaled.y, workArea.height));
}

void fitToTextSize(wxTextCtrl& user, wxTextCtrl& password, wxTextCtrl& log, wxWindow& panel)
{
    const double scale = extraTextScale();
    if (scale <= 1.0)
        return;
    for (wxTextCtrl* entry : {&user, &password})
    {
        const wxSize best = entry->GetBestSize();
        entry->SetMinSize(wxSize(wxRound(best.x * scale), std::max(best.y, nativeEntryHeight(*entry))));
    }
    log.SetMinSize(wxSize(-1, wxRound(log.GetMinSize().y * scale)));
    panel.Layout();
}
