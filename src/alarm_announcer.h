#pragma once

#include "alarm_attention.h"
#include "alarm_notifier.h"
#include "notebook_pages.h"
#include "view_table.h"

#include <wx/bookctrl.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/notebook.h>

#include <functional>

// How an alarm reaches an operator who is not looking at it: the taskbar
// entry flashes (AlarmAttention) and a desktop notification says what came
// (AlarmNotifier). Watches for the operator's look: the window activated, a
// page shown, a notification clicked.
class AlarmAnnouncer : public wxEvtHandler
{
public:
    // `unavailable` runs once when no desktop notification can be shown.
    AlarmAnnouncer(wxFrame& window, wxNotebook& notebook, ViewTable& views, std::function<void()> unavailable);
    ~AlarmAnnouncer() override;

    AlarmAnnouncer(const AlarmAnnouncer&) = delete;
    AlarmAnnouncer& operator=(const AlarmAnnouncer&) = delete;

    // Lines are about to be handled: whether the window is active is asked
    // once for all of them, not for each line (under Wine some 20 µs each).
    void beginLines() { m_windowActive = m_window.IsActive(); }
    // An alarm or a failure report was shown in `view`.
    void alarmShown(View view, const wxString& block);
    // Asks for attention and notifies, as the alarms shown since call for.
    void announce();

    // Whether a screen reader runs, so that what the window shows may go unseen.
    bool screenReaderRunning() const { return m_notifier.screenReaderRunning(); }

private:
    // Whether the operator sees what `view` shows: the window active, its
    // page shown and, for one who listens, the focus in the view.
    bool operatorSees(View view) const;
    // Brings the window forward on the notebook page `page`, as the
    // operator asked by clicking a notification.
    void showPageAsked(int page);
    void OnActivate(wxActivateEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);

    wxFrame& m_window;
    wxNotebook& m_notebook;
    ViewTable& m_views;
    bool m_windowActive = false;
    AlarmAttention m_attention;
    AlarmNotifier m_notifier;
};
