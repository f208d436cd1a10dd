#pragma once

#include "view_text.h"

#include <wx/textctrl.h>

#include <cstddef>

// The window's half of a bounded view: the text control, appended to and
// cut as the counts of view_text decide.

// Appends `shown` to `view`, in as many pieces as it needs marks.
void appendToView(wxTextCtrl& view, ViewFill& fill, const BlockText& shown, const ViewLimits& limits);

// A view with its limits. Appending keeps it within them at once, cutting
// as little as that takes; the rest of a trim waits for cutSlice().
class BoundedView
{
public:
    BoundedView(wxTextCtrl& view, const ViewLimits& limits);

    void setLimits(const ViewLimits& limits) { m_limits = limits; }
    void append(const BlockText& shown);
    // Removes one slice of a trim under way; false if there is none.
    bool cutSlice();
    // Removes all the view holds, as a trim that also counts `neverShown`
    // line ends of newer text that were cut before they reached the view.
    void cutAll(size_t neverShown);
    const ViewFill& fill() const { return m_fill; }
    const ViewLimits& limits() const { return m_limits; }
    bool trimming() const { return m_trim.underWay(); }
    size_t takeEndedTrimLines() { return m_trim.takeEndedTrimLines(); }
    bool endsWithLineEnd() const { return m_fill.endsWithLineEnd; }

private:
    void cutOneSlice();

    wxTextCtrl& m_view;
    ViewLimits m_limits;
    ViewFill m_fill;
    ViewTrim m_trim;
};
