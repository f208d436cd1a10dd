#pragma once

#include <wx/modalhook.h>
#include <wx/string.h>

#include <functional>
#include <vector>

// Answers the start-up prompts and the message boxes without showing them,
// and remembers what each asked.
class DialogAnswers : public wxModalDialogHook
{
public:
    struct Shown
    {
        wxString kind;  // "prompt", "message", or "unexpected" for any other dialog
        wxString caption;
        wxString message;
        wxString proposed;  // a prompt's default text
        bool otherWindowShown;  // whether another top-level window was on screen
    };

    std::vector<wxString> promptAnswers;  // a cancelled prompt is an empty answer
    std::vector<Shown> shown;
    // Runs while a message box is up, as the operator could act meanwhile.
    std::function<void()> whileMessageShown;

    size_t count(const wxString& kind) const;
    size_t messageCount() const { return count("message"); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};
