// Commands that die with the connection are counted in full: what the window
// still held back and what the system had taken but the server never
// acknowledged.

#include "window_fixture.h"

#include <wx/regex.h>

namespace
{
size_t lostCountIn(const wxString& log)
{
    wxRegEx note("Pelvaro: ([0-9]+) Bytes an Befehlen nicht mehr gesendet, die Verbindung ist weg\\.\n");
    if (!note.Matches(log))
        return 0;
    unsigned long count = 0;
    note.GetMatch(log, 1).ToULong(&count);
    return count;
}
}  // namespace

class LostCommandsTest : public WindowTest
{
};

TEST_F(LostCommandsTest, ResetCountsWhatTheSystemStillHeld)
{
    openConnected();
    server.setReading(false);
    window->m_showClientCheck->SetValue(false);
    const std::string user(60000, 'u');
    window->m_userText->ChangeValue(user);
    const size_t loginBytes = ("220:" + hexOf(user) + ":" + kWireLineEnd).size();

    const size_t logins = 4;
    const size_t keepalives = 2000;
    for (size_t i = 0; i < logins; ++i)
        click(window->m_loginBtn);
    for (size_t i = 0; i < keepalives; ++i)
        click(window->m_keepaliveBtn);
    const size_t sent = logins * loginBytes + keepalives * ("202" + kWireLineEnd).size();
    ASSERT_LT(sent, frontend::kMaxUnsentCommandBytes) << "nothing may be refused";
    ASSERT_EQ(window->m_logText->GetValue(), "");

    server.reset();
    ASSERT_TRUE(waitUntil([this] { return dialogs.messageCount() == 1; }));
    const size_t lost = lostCountIn(window->m_logText->GetValue());
    // The server's system took no more than its small receive buffer.
    EXPECT_LE(lost, sent);
    EXPECT_GE(lost, sent - 4 * kServerReceiveBuffer);
}
