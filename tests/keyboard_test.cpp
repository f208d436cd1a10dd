// What an operator does often is within reach of the keyboard: the login by
// Enter, and turning the pages from inside a view.

#include "window_fixture.h"


class KeyboardTest : public WindowTest
{
};

TEST_F(KeyboardTest, EnterInEitherEntryLogsIn)
{
    openConnected();
    window->m_userText->ChangeValue("leitstelle");
    window->m_passText->ChangeValue("geheim");
    ASSERT_TRUE(pressKey(window->m_userText, WXK_RETURN));
    ASSERT_TRUE(pressKey(window->m_passText, WXK_RETURN));
    // One login is expected for each entry's Enter, so the server must receive the same command
    // twice.
    const std::string login = "220:" + hexOf("leitstelle") + ":" + hexOf("geheim") + "\n";
    EXPECT_TRUE(waitUntil([&] { return server.received() == onTheWire(login + login); })) << server.received();
    // The echo in the log keeps the name's hex but masks the password with eight asterisks, which
    // match neither its 6 characters nor their 12 hex digits.
    const wxString echo = "220:" + hexOf("leitstelle") + ":********\n";
    expectView(window->m_logText, echo + echo);
}

TEST_F(KeyboardTest, CtrlPageDownAndUpTurnThePageFromInsideAView)
{
    openConnected();
    // Page 1 holds m_zveiText and page 2 m_fmsText, so one page down and one up lead from 1 to 2
    // and back.
    window->m_notebook->SetSelection(1);
    ASSERT_TRUE(pressKey(window->m_zveiText, WXK_PAGEDOWN, wxMOD_CONTROL));
    EXPECT_TRUE(waitUntil([&] { return window->m_notebook->GetSelection() == 2; }));
    EXPECT_EQ(wxWindow::FindFocus(), window->m_fmsText) << "the focus goes with the page";
    ASSERT_TRUE(pressKey(window->m_fmsText, WXK_PAGEUP, wxMOD_CONTROL));
    EXPECT_TRUE(waitUntil([&] { return window->m_notebook->GetSelection() == 1; }));
    EXPECT_EQ(wxWindow::FindFocus(), window->m_zveiText);
}

TEST_F(KeyboardTest, CtrlPageDownTurnsThePageFromTheLogView)
{
    openConnected();
    // No page is selected first: the test relies on the window opening on the page just before
    // page 1.
    ASSERT_TRUE(pressKey(window->m_logText, WXK_PAGEDOWN, wxMOD_CONTROL));
    EXPECT_TRUE(waitUntil([&] { return window->m_notebook->GetSelection() == 1; }));
    EXPECT_EQ(wxWindow::FindFocus(), window->m_zveiText);
}
