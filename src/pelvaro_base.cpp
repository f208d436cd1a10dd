///////////////////////////////////////////////////////////////////////////
// Kept by hand in the shape a GUI designer generates; see pelvaro_base.h.
///////////////////////////////////////////////////////////////////////////

#include "pelvaro_base.h"

#include "app_icon.h"
#include "notebook_pages.h"

///////////////////////////////////////////////////////////////////////////

Pelvaro::Pelvaro(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                 long style)
    : wxFrame(parent, id, title, pos, size, style)
{
    // Default sizes for both limits: the frame gets no smallest or largest size here.
    this->SetSizeHints(wxDefaultSize, wxDefaultSize);
    const wxIconBundle icons = pelvaroIcons();
    if (!icons.IsEmpty())
        this->SetIcons(icons);

    wxBoxSizer* frameSizer;
    // Holds just the notebook. Once set on the frame at the end, the frame owns this sizer, as
    // each sizer owns those added to it.
    frameSizer = new wxBoxSizer(wxVERTICAL);

    // Controls are created with a parent window, which deletes them; that is why the destructor
    // has no delete.
    m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    // A page has to be a child of the notebook that it is added to, here and for the three alarm
    // pages below.
    m_communicatePanel = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    wxFlexGridSizer* communicateGrid;
    // Three rows in one column: login, commands, log. No row or column is marked as growable, so
    // each keeps the size its content needs.
    communicateGrid = new wxFlexGridSizer(3, 1, 0, 0);
    communicateGrid->SetFlexibleDirection(wxBOTH);
    communicateGrid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_ALL);

    wxStaticBoxSizer* loginGroup;
    // The box and the controls it frames are siblings, children of the panel. The box is created
    // first so that it lies behind them.
    loginGroup = new wxStaticBoxSizer(new wxStaticBox(m_communicatePanel, wxID_ANY, wxT("Login")), wxVERTICAL);

    wxBoxSizer* loginRow;
    loginRow = new wxBoxSizer(wxHORIZONTAL);

    // The Tab key follows the order of creation: user, password, Login button, then the command
    // buttons. Moving a block changes that order too.
    m_userLabel = new wxStaticText(m_communicatePanel, wxID_ANY, wxT("User:"), wxDefaultPosition, wxDefaultSize, 0);
    m_userLabel->Wrap(-1);
    // FromDIP turns a size meant for 100 % into the display's own: on Windows at 200 %, 5 becomes
    // 10.
    loginRow->Add(m_userLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, FromDIP(5));

    // Without wxTE_PROCESS_ENTER the control sends no wxEVT_TEXT_ENTER, and Enter would not reach
    // the login handler connected below.
    m_userText = new wxTextCtrl(m_communicatePanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSIMPLE_BORDER | wxTE_PROCESS_ENTER);
    loginRow->Add(m_userText, 0, wxALL | wxALIGN_CENTER_VERTICAL, FromDIP(5));

    m_passLabel = new wxStaticText(m_communicatePanel, wxID_ANY, wxT("Pass:"), wxDefaultPosition, wxDefaultSize, 0);
    m_passLabel->Wrap(-1);
    loginRow->Add(m_passLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, FromDIP(5));

    m_passText = new wxTextCtrl(m_communicatePanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSIMPLE_BORDER | wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    loginRow->Add(m_passText, 0, wxALL | wxALIGN_CENTER_VERTICAL, FromDIP(5));

    m_loginBtn = new wxButton(m_communicatePanel, wxID_ANY, wxT("Login"), wxDefaultPosition, wxDefaultSize,
                              wxNO_BORDER);
    loginRow->Add(m_loginBtn, 0, wxALL, FromDIP(5));

    // A border width counts only together with a side flag such as wxALL. With wxEXPAND alone the
    // row gets no border, as with the groups below.
    loginGroup->Add(loginRow, 1, wxEXPAND, FromDIP(5));

    communicateGrid->Add(loginGroup, 1, wxEXPAND, FromDIP(5));

    wxStaticBoxSizer* commandGroup;
    commandGroup = new wxStaticBoxSizer(
        new wxStaticBox(m_communicatePanel, wxID_ANY, wxT("General communications")), wxHORIZONTAL);

    wxGridSizer* commandGrid;
    // One row of four equal cells, each as large as the largest button needs, so a longer label
    // widens all four.
    commandGrid = new wxGridSizer(1, 4, 0, 0);

    m_inquiryBtn = new wxButton(m_communicatePanel, wxID_ANY, wxT("Inquiry"), wxDefaultPosition, wxDefaultSize,
                                wxNO_BORDER);
    commandGrid->Add(m_inquiryBtn, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL, FromDIP(5));

    m_channelInfoBtn = new wxButton(m_communicatePanel, wxID_ANY, wxT("Channel Info"), wxDefaultPosition,
                                    wxDefaultSize, wxNO_BORDER);
    commandGrid->Add(m_channelInfoBtn, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL, FromDIP(5));

    m_keepaliveBtn = new wxButton(m_communicatePanel, wxID_ANY, wxT("Keepalive"), wxDefaultPosition, wxDefaultSize,
                                  wxNO_BORDER);
    commandGrid->Add(m_keepaliveBtn, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL, FromDIP(5));

    m_logoffBtn = new wxButton(m_communicatePanel, wxID_ANY, wxT("Logoff"), wxDefaultPosition, wxDefaultSize,
                               wxNO_BORDER);
    commandGrid->Add(m_logoffBtn, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL, FromDIP(5));

    commandGroup->Add(commandGrid, 1, wxEXPAND, FromDIP(5));

    communicateGrid->Add(commandGroup, 1, wxEXPAND, FromDIP(5));

    wxStaticBoxSizer* logGroup;
    logGroup = new wxStaticBoxSizer(new wxStaticBox(m_communicatePanel, wxID_ANY, wxT("Log")), wxVERTICAL);

    // Read-only holds for the operator's typing; the program can still append text.
    m_logText = new wxTextCtrl(m_communicatePanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxSIMPLE_BORDER | wxTE_MULTILINE | wxTE_READONLY);
    // The width of -1 leaves the width open. fitToTextSize multiplies this least height, so it has
    // to be a real number: at a text scale of 1.5, 80 becomes 120.
    m_logText->SetMinSize(FromDIP(wxSize(-1, 80)));

    // Proportion 0 in a vertical sizer: the view grows in width with the group, while its height
    // stays at the least height set above.
    logGroup->Add(m_logText, 0, wxEXPAND | wxALL, FromDIP(5));

    wxBoxSizer* checkRow;
    checkRow = new wxBoxSizer(wxHORIZONTAL);

    m_showServerCheck = new wxCheckBox(m_communicatePanel, wxID_ANY, wxT("Server-Kommunikation anzeigen"),
                                       wxDefaultPosition, wxDefaultSize, 0);
    checkRow->Add(m_showServerCheck, 0, wxALL, FromDIP(5));

    m_showClientCheck = new wxCheckBox(m_communicatePanel, wxID_ANY, wxT("Client-Kommunikation anzeigen"),
                                       wxDefaultPosition, wxDefaultSize, 0);
    checkRow->Add(m_showClientCheck, 0, wxALL, FromDIP(5));

    logGroup->Add(checkRow, 1, wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL, FromDIP(5));

    communicateGrid->Add(logGroup, 1, wxEXPAND, FromDIP(5));

    // The panel takes over the sizer. Fit then gives the panel the size that its content needs.
    m_communicatePanel->SetSizer(communicateGrid);
    m_communicatePanel->Layout();
    communicateGrid->Fit(m_communicatePanel);
    // The labels are taken by index, so the order of the AddPage calls has to match the order in
    // kNotebookPages. This page, with true, is the one selected at the start.
    m_notebook->AddPage(m_communicatePanel, kNotebookPages[0].tabLabel, true);

    m_zveiPanel = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    wxGridSizer* zveiSizer;
    // A plain grid shares out the whole area among its cells, so its single cell, and the text
    // view in it, fills the page. The other two alarm pages are built the same way.
    zveiSizer = new wxGridSizer(1, 1, 0, 0);

    m_zveiText = new wxTextCtrl(m_zveiPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSIMPLE_BORDER | wxTE_MULTILINE | wxTE_READONLY);
    zveiSizer->Add(m_zveiText, 0, wxEXPAND | wxALL, FromDIP(1));

    m_zveiPanel->SetSizer(zveiSizer);
    m_zveiPanel->Layout();
    zveiSizer->Fit(m_zveiPanel);
    // Added with false, so the first page stays selected.
    m_notebook->AddPage(m_zveiPanel, kNotebookPages[1].tabLabel, false);

    m_fmsPanel = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    wxGridSizer* fmsSizer;
    fmsSizer = new wxGridSizer(1, 1, 0, 0);

    m_fmsText = new wxTextCtrl(m_fmsPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxSIMPLE_BORDER | wxTE_MULTILINE | wxTE_READONLY);
    fmsSizer->Add(m_fmsText, 0, wxEXPAND | wxALL, FromDIP(1));

    m_fmsPanel->SetSizer(fmsSizer);
    m_fmsPanel->Layout();
    fmsSizer->Fit(m_fmsPanel);
    // Third AddPage call, hence index 2.
    m_notebook->AddPage(m_fmsPanel, kNotebookPages[2].tabLabel, false);

    m_pocsagPanel = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    wxGridSizer* pocsagSizer;
    pocsagSizer = new wxGridSizer(1, 1, 0, 0);

    m_pocsagText = new wxTextCtrl(m_pocsagPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxSIMPLE_BORDER | wxTE_MULTILINE | wxTE_READONLY);
    pocsagSizer->Add(m_pocsagText, 0, wxEXPAND | wxALL, FromDIP(1));

    m_pocsagPanel->SetSizer(pocsagSizer);
    m_pocsagPanel->Layout();
    pocsagSizer->Fit(m_pocsagPanel);
    // Fourth AddPage call, hence index 3. A further page needs an entry of its own in
    // kNotebookPages.
    m_notebook->AddPage(m_pocsagPanel, kNotebookPages[3].tabLabel, false);

    // Proportion 1 and wxEXPAND give the notebook the whole frame, less the border.
    frameSizer->Add(m_notebook, 1, wxEXPAND | wxALL, FromDIP(1));

    // There is no Fit here: the frame keeps the size passed to the constructor, and Layout spreads
    // the content over it.
    this->SetSizer(frameSizer);
    this->Layout();

    // Connect Events
    m_loginBtn->Connect(wxEVT_BUTTON, wxCommandEventHandler(Pelvaro::OnLoginBtn), nullptr, this);
    // The handlers are virtual, so a pointer to the base method still calls the override in the
    // derived class. `this` is the object they are called on.
    m_inquiryBtn->Connect(wxEVT_BUTTON, wxCommandEventHandler(Pelvaro::OnInquiryBtn), nullptr, this);
    m_channelInfoBtn->Connect(wxEVT_BUTTON, wxCommandEventHandler(Pelvaro::OnChannelInfoBtn), nullptr, this);
    m_keepaliveBtn->Connect(wxEVT_BUTTON, wxCommandEventHandler(Pelvaro::OnKeepaliveBtn), nullptr, this);
    m_logoffBtn->Connect(wxEVT_BUTTON, wxCommandEventHandler(Pelvaro::OnLogoffBtn), nullptr, this);
    // Enter in either login field runs the same handler as the Login button.
    m_userText->Connect(wxEVT_TEXT_ENTER, wxCommandEventHandler(Pelvaro::OnLoginBtn), nullptr, this);
    m_passText->Connect(wxEVT_TEXT_ENTER, wxCommandEventHandler(Pelvaro::OnLoginBtn), nullptr, this);
}

// Runs before wxFrame's destructor deletes the child controls, so the pointers used here are still
// valid.
Pelvaro::~Pelvaro()
{
    // Disconnect Events
    m_loginBtn->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(Pelvaro::OnLoginBtn), nullptr, this);
    // Disconnect finds an entry by the same event type, method and sink that Connect was given; a
    // change to one list has to be made in the other.
    m_inquiryBtn->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(Pelvaro::OnInquiryBtn), nullptr, this);
    m_channelInfoBtn->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(Pelvaro::OnChannelInfoBtn), nullptr, this);
    m_keepaliveBtn->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(Pelvaro::OnKeepaliveBtn), nullptr, this);
    m_logoffBtn->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(Pelvaro::OnLogoffBtn), nullptr, this);
    // The two Enter bindings are entries of their own, apart from the button's, though they share
    // its handler.
    m_userText->Disconnect(wxEVT_TEXT_ENTER, wxCommandEventHandler(Pelvaro::OnLoginBtn), nullptr, this);
    m_passText->Disconnect(wxEVT_TEXT_ENTER, wxCommandEventHandler(Pelvaro::OnLoginBtn), nullptr, this);
}
