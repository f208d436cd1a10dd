///////////////////////////////////////////////////////////////////////////
// Kept by hand in the shape a GUI designer generates: it builds the controls
// and sizers, binds the buttons and holds no logic. Behaviour lives in
// frontend, which derives from it.
///////////////////////////////////////////////////////////////////////////

#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

///////////////////////////////////////////////////////////////////////////////
/// Class Pelvaro
///////////////////////////////////////////////////////////////////////////////
class Pelvaro : public wxFrame
{
protected:
    wxNotebook* m_notebook;
    wxPanel* m_communicatePanel;
    wxStaticText* m_userLabel;
    wxTextCtrl* m_userText;
    wxStaticText* m_passLabel;
    wxTextCtrl* m_passText;
    wxButton* m_loginBtn;
    wxButton* m_inquiryBtn;
    wxButton* m_channelInfoBtn;
    wxButton* m_keepaliveBtn;
    wxButton* m_logoffBtn;
    wxTextCtrl* m_logText;
    wxCheckBox* m_showServerCheck;
    wxCheckBox* m_showClientCheck;
    wxPanel* m_zveiPanel;
    wxTextCtrl* m_zveiText;
    wxPanel* m_fmsPanel;
    wxTextCtrl* m_fmsText;
    wxPanel* m_pocsagPanel;
    wxTextCtrl* m_pocsagText;

    // Virtual event handlers, override them in your derived class
    virtual void OnLoginBtn(wxCommandEvent& event) { event.Skip(); }
    virtual void OnInquiryBtn(wxCommandEvent& event) { event.Skip(); }
    virtual void OnChannelInfoBtn(wxCommandEvent& event) { event.Skip(); }
    virtual void OnKeepaliveBtn(wxCommandEvent& event) { event.Skip(); }
    virtual void OnLogoffBtn(wxCommandEvent& event) { event.Skip(); }

public:
    Pelvaro(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
            long style);
    ~Pelvaro() override;
};
