// What an operator does often is within reach of the keyboard: the login by
// Enter, turning the pages from inside a view, and Tab through every control.

#include "window_fixture.h"

#include <iterator>


// Each test checks the result of pressKey first and then waits for the effect, since page, focus
// and network follow through events.
class KeyboardTest : public WindowTest
{
};

// The second Enter comes without waiting for the first login, so both must arrive, complete and in
// order. The server gets the password in hex, while the echo in the log shows asterisks in its
// place.
TEST_F(KeyboardTest, EnterInEitherEntryLogsIn)
{
    openConnected();
    window->m_userText->ChangeValue("leitstelle");
    window->m_passText->ChangeValue("geheim");
    ASSERT_TRUE(pressKey(window->m_userText, WXK_RETURN));
    ASSERT_TRUE(pressKey(window->m_passText, WXK_RETURN));
    const std::string login = "220:" + hexOf("leitstelle") + ":" + hexOf("geheim") + "\n";
    EXPECT_TRUE(waitUntil([&] { return server.received() == onTheWire(login + login); })) << server.received();
    const wxString echo = "220:" + hexOf("leitstelle") + ":********\n";
    expectView(window->m_logText, echo + echo);
}

// Relies on the FMS page standing directly after the ZVEI page. The focus must land in the new
// page's view, because the next key is sent from there.
TEST_F(KeyboardTest, CtrlPageDownAndUpTurnThePageFromInsideAView)
{
    openConnected();
    window->m_notebook->SetSelection(pageIndexOf(View::Zvei));
    ASSERT_TRUE(pressKey(window->m_zveiText, WXK_PAGEDOWN, wxMOD_CONTROL));
    EXPECT_TRUE(waitUntil([&] { return window->m_notebook->GetSelection() == pageIndexOf(View::Fms); }));
    EXPECT_EQ(wxWindow::FindFocus(), window->m_fmsText) << "the focus goes with the page";
    ASSERT_TRUE(pressKey(window->m_fmsText, WXK_PAGEUP, wxMOD_CONTROL));
    EXPECT_TRUE(waitUntil([&] { return window->m_notebook->GetSelection() == pageIndexOf(View::Zvei); }));
    EXPECT_EQ(wxWindow::FindFocus(), window->m_zveiText);
}

// No page is selected first: the test starts on the page with the log, which the ZVEI page
// follows.
TEST_F(KeyboardTest, CtrlPageDownTurnsThePageFromTheLogView)
{
    openConnected();
    ASSERT_TRUE(pressKey(window->m_logText, WXK_PAGEDOWN, wxMOD_CONTROL));
    EXPECT_TRUE(waitUntil([&] { return window->m_notebook->GetSelection() == pageIndexOf(View::Zvei); }));
    EXPECT_EQ(wxWindow::FindFocus(), window->m_zveiText);
}

// Under Wine, Tab from the last control of a page went nowhere, and so did
// Shift+Tab from the tab row.
TEST_F(KeyboardTest, TabGoesRoundEachPageThroughTheTabRow)
{
    // On a page with a single control both pointers are the same.
    struct PageEnds
    {
        wxWindow* first;
        wxWindow* last;
    };
    // Polls, because the focus may move only when later events are handled.
    const auto focusReaches = [](wxWindow* control) {
        return waitUntil([control] { return wxWindow::FindFocus() == control; });
    };
    openConnected();
    // In the order of the notebook's pages, as the index also selects the page.
    const PageEnds pages[] = {
        {window->m_userText, window->m_showClientCheck},
        {window->m_zveiText, window->m_zveiText},
        {window->m_fmsText, window->m_fmsText},
        {window->m_pocsagText, window->m_pocsagText},
    };
    for (size_t page = 0; page < std::size(pages); ++page)
    {
        SCOPED_TRACE(window->m_notebook->GetPageText(page));
        window->m_notebook->SetSelection(page);
        // From here each key press starts where the last one ended: last control, tab row, first
        // control, tab row, last control.
        ASSERT_TRUE(pressKey(pages[page].last, WXK_TAB));
        EXPECT_TRUE(focusReaches(window->m_notebook)) << "Tab from the last control reaches the tab row";
        ASSERT_TRUE(pressKey(window->m_notebook, WXK_TAB));
        EXPECT_TRUE(focusReaches(pages[page].first)) << "Tab from the tab row reaches the first control";
        ASSERT_TRUE(pressKey(pages[page].first, WXK_TAB, wxMOD_SHIFT));
        EXPECT_TRUE(focusReaches(window->m_notebook)) << "Shift+Tab from the first control reaches the tab row";
        ASSERT_TRUE(pressKey(window->m_notebook, WXK_TAB, wxMOD_SHIFT));
        EXPECT_TRUE(focusReaches(pages[page].last)) << "Shift+Tab from the tab row reaches the last control";
    }
}
