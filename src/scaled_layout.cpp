#include "scaled_layout.h"

#include "text_scale.h"

#include <algorithm>

wxSize initialFrameSize()
{
    return wxWindow::FromDIP(wxSize(408, 300), NULL) * extraTextScale();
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
