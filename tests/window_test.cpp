/*
 * Checks the window as it stands right after start-up: the prompts that precede it, its notebook
 * pages, the order and styles of its controls, and how a view follows the frame's size. Each test
 * opens its own window on the fixture's server, then reads the controls that FrontendProbe exposes
 * or the dialogs that DialogAnswers recorded. Where a result depends on pending events, the test
 * runs the event loop before it checks.
 */
#include "window_fixture.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>

namespace
{
// Class name, then the label if there is one: a button labelled Login gives "wxButton Login", an
// unlabelled text entry just "wxTextCtrl".
wxString describe(wxWindow* control)
{
    wxString kind = control->GetClassInfo()->GetClassName();
    if (!control->GetLabel().empty())
        kind << " " << control->GetLabel();
    return kind;
}
}  // namespace

TEST_F(WindowTest, PromptsComeFirstThenTheWindowOpens)
{
    openAt(server.port());

    // At least two, not exactly two, because message boxes are recorded in the same list; stopping
    // here keeps the indexing below in range.
    ASSERT_GE(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].kind, "prompt");
    EXPECT_EQ(dialogs.shown[0].caption, "Connect ...");
    EXPECT_EQ(dialogs.shown[0].message, "Adresse des brenvad-Servers:");
    EXPECT_EQ(dialogs.shown[0].proposed, "127.0.0.1");
    EXPECT_EQ(dialogs.shown[1].kind, "prompt");
    EXPECT_EQ(dialogs.shown[1].caption, "Connect ...");
    EXPECT_EQ(dialogs.shown[1].message, "Port des brenvad-Servers:");
    EXPECT_EQ(dialogs.shown[1].proposed, "9333");
    EXPECT_FALSE(dialogs.shown[0].otherWindowShown);
    EXPECT_FALSE(dialogs.shown[1].otherWindowShown);

    EXPECT_TRUE(waitUntil([this] { return server.clientConnected(); }));
    EXPECT_EQ(window->GetTitle(), "brenvad Pelvaro");
    EXPECT_EQ(window->GetSize(), wxSize(408, 300));
    EXPECT_TRUE(window->m_showServerCheck->GetValue());
    EXPECT_TRUE(window->m_showClientCheck->GetValue());
    // A message box could still come up after the connection, so events run a little longer before
    // the count is taken.
    runEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(dialogs.messageCount(), 0u) << "a working connection shows no message";
}

TEST_F(WindowTest, NotebookOpensOnCommunicate)
{
    openAt(server.port());
    wxNotebook* notebook = window->m_notebook;
    ASSERT_EQ(notebook->GetPageCount(), 4u);
    const char* titles[] = {"Communicate", "ZVEI", "FMS", "POCSAG"};
    for (size_t page = 0; page < 4; ++page)
        EXPECT_EQ(notebook->GetPageText(page), titles[page]);
    EXPECT_EQ(notebook->GetSelection(), 0);
}

TEST_F(WindowTest, ControlsStandInFocusOrderWithTheirLabelsAndStyles)
{
    openAt(server.port());
    std::vector<wxString> order;
    // Children are listed in creation order, which is also wxWidgets' default tab order, so a
    // swapped, extra or lacking control fails the comparison.
    for (wxWindow* child : window->m_communicatePanel->GetChildren())
        order.push_back(describe(child));
    const std::vector<wxString> expected = {
        "wxStaticBox Login", "wxStaticText User:", "wxTextCtrl", "wxStaticText Pass:", "wxTextCtrl",
        "wxButton Login", "wxStaticBox General communications", "wxButton Inquiry", "wxButton Channel Info",
        "wxButton Keepalive", "wxButton Logoff", "wxStaticBox Log", "wxTextCtrl",
        "wxCheckBox Server-Kommunikation anzeigen", "wxCheckBox Client-Kommunikation anzeigen",
    };
    EXPECT_EQ(order, expected);

    EXPECT_TRUE(window->m_passText->HasFlag(wxTE_PASSWORD));
    EXPECT_FALSE(window->m_userText->HasFlag(wxTE_PASSWORD));
    for (wxTextCtrl* view : {window->m_logText, window->m_zveiText, window->m_fmsText, window->m_pocsagText})
    {
        EXPECT_TRUE(view->IsMultiLine());
        EXPECT_FALSE(view->IsEditable());
        EXPECT_EQ(view->GetValue(), "");
    }
    EXPECT_GE(window->m_logText->GetSize().GetHeight(), 80);
}

TEST_F(WindowTest, AlarmViewsGrowWithTheFrame)
{
    openAt(server.port());
    window->m_notebook->SetSelection(1);
    window->SetSize(wxSize(408, 300));
    window->Layout();
    const wxSize before = window->m_zveiText->GetSize();
    window->SetSize(wxSize(800, 600));
    window->Layout();
    // The new size may reach the view only through later events, so the width is polled; the
    // height is compared after that.
    EXPECT_TRUE(waitUntil([&] { return window->m_zveiText->GetSize().GetWidth() > before.GetWidth(); }));
    EXPECT_GT(window->m_zveiText->GetSize().GetHeight(), before.GetHeight());
}
