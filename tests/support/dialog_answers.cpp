/*
 * Answers modal dialogs in the user's place: Enter sorts each one by its dynamic type, appends a
 * record of it to shown and returns the button id that ShowModal gives its caller. Prompts use up
 * promptAnswers from the front, so a test queues its answers in the order the prompts will come.
 */
#include "dialog_answers.h"

#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace
{
bool otherWindowShown(wxDialog* dialog)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (window != dialog && window->IsShown())
            return true;
    return false;
}

// A prompt shows its message in static texts of its own.
wxString messageOf(wxWindow* window)
{
    wxString message;
    for (wxWindow* child : window->GetChildren())
    {
        if (dynamic_cast<wxStaticText*>(child))
            message << child->GetLabel();
        message << messageOf(child);
    }
    return message;
}
}  // namespace

size_t DialogAnswers::count(const wxString& kind) const
{
    return static_cast<size_t>(
        std::count_if(shown.begin(), shown.end(), [&kind](const Shown& item) { return item.kind == kind; }));
}

int DialogAnswers::Enter(wxDialog* dialog)
{
    if (auto* prompt = dynamic_cast<wxTextEntryDialog*>(dialog))
    {
        // The record is made before SetValue below, so it holds the default text and not the
        // answer.
        shown.push_back({"prompt", prompt->GetTitle(), messageOf(prompt), prompt->GetValue(),
                         otherWindowShown(dialog)});
        if (promptAnswers.empty())
            return wxID_CANCEL;
        const wxString answer = promptAnswers.front();
        promptAnswers.erase(promptAnswers.begin());
        // An empty answer has been taken off the queue by now, so it cancels this prompt alone.
        if (answer.empty())
            return wxID_CANCEL;
        prompt->SetValue(answer);
        return wxID_OK;
    }
    if (auto* message = dynamic_cast<wxMessageDialog*>(dialog))
    {
        shown.push_back({"message", message->GetTitle(), message->GetMessage(), "",
                         otherWindowShown(dialog)});
        // The box is already in shown, so the callback can look at its record.
        if (whileMessageShown)
            whileMessageShown();
        return wxID_OK;
    }
    shown.push_back({"unexpected", dialog->GetTitle(), "", "", otherWindowShown(dialog)});
    return wxID_CANCEL;
}
