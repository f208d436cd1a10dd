#include "window_fixture.h"

#include <windows.h>

#include <string>

// Pelvaro breaks a view's long lines itself, at spaces and tabs only: Wine's
// own breaking, by Unicode's rules, goes over the whole text at every change
// and would also break after a hyphen.
TEST_F(WindowTest, AViewBreaksALongLineAtSpacesOnly)
{
    std::string text;
    for (int word = 0; word < 12; ++word)
        text += "Rettungswagen-Einsatzleitung\t" + std::to_string(word) + " ";
    openConnected();
    server.send("300:1200:01:23456:ZVEI:" + hexOf(text) + "\n");
    ASSERT_TRUE(waitUntil([this] { return window->m_zveiText->GetValue().Contains("11 "); }));

    // The control's own text and positions, a line end counting as two.
    const HWND edit = static_cast<HWND>(window->m_zveiText->GetHWND());
    std::wstring shown(static_cast<size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
    shown.resize(static_cast<size_t>(::GetWindowTextW(edit, shown.data(), static_cast<int>(shown.size()))));
    const long lines = static_cast<long>(::SendMessage(edit, EM_GETLINECOUNT, 0, 0));
    size_t wrapped = 0;
    for (long line = 1; line < lines; ++line)
    {
        const size_t start = static_cast<size_t>(::SendMessage(edit, EM_LINEINDEX, line, 0));
        ASSERT_GT(start, 0u);
        ASSERT_LE(start, shown.size());
        const wchar_t before = shown[start - 1];
        if (before == L'\n')
            continue;
        ++wrapped;
        EXPECT_TRUE(before == L' ' || before == L'\t')
            << "line " << line << " starts after '" << static_cast<char>(before) << "' in \""
            << wxString(shown.substr(start - 1, 30)) << "\"";
    }
    EXPECT_GT(wrapped, 0u) << "the line was not wrapped";
}
