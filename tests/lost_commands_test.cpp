// Commands that die with the connection are counted: what the window still
// held back and, where the system can say, what it had taken but the server
// never acknowledged.

#include "window_fixture.h"

#include "socket_tuning.h"

#include <wx/regex.h>

namespace
{
struct LostNote
{
    bool found = false;
    bool floorOnly = false;  // "mindestens": the system could not say what it held
    unsigned long bytes = 0;
};

LostNote lostNoteIn(const wxString& log)
{
    wxRegEx pattern("Pelvaro: (mindestens )?([0-9]+) Bytes an Befehlen nicht mehr gesendet, die Verbindung ist weg\\.\n");
    LostNote note;
    if (!pattern.Matches(log))
        return note;
    note.found = true;
    note.floorOnly = !pattern.GetMatch(log, 1).empty();
    pattern.GetMatch(log, 2).ToULong(&note.bytes);
    return note;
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
    const size_t loginBytes = ("220:" + hexOf(user) + ":" + kNativeLineEnd).size();

    const size_t logins = 4;
    const size_t keepalives = 2000;
    for (size_t i = 0; i < logins; ++i)
        click(window->m_loginBtn);
    for (size_t i = 0; i < keepalives; ++i)
        click(window->m_keepaliveBtn);
    const size_t sent = logins * loginBytes + keepalives * ("202" + kNativeLineEnd).size();
    ASSERT_LT(sent, frontend::kMaxUnsentCommandBytes) << "nothing may be refused";
    ASSERT_EQ(window->m_logText->GetValue(), "");

    server.reset();
    ASSERT_TRUE(waitUntil([this] { return dialogs.messageCount() == 1; }));
    const wxString log = window->m_logText->GetValue();
    const LostNote note = lostNoteIn(log);
    ASSERT_TRUE(note.found) << log;
    EXPECT_LE(note.bytes, sent);
#ifdef _WIN32
    // Windows does not say what it still held; it was handed little at a
    // time, so what the window held back is a floor that misses little.
    EXPECT_TRUE(note.floorOnly) << log;
    EXPECT_GE(note.bytes, sent - 2 * kUncountedSendBuffer - 4 * kServerReceiveBuffer);
#else
    // The server's system took no more than its small receive buffer.
    EXPECT_FALSE(note.floorOnly) << log;
    EXPECT_GE(note.bytes, sent - 4 * kServerReceiveBuffer);
#endif
}
