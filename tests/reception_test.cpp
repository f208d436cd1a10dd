/*
 * Drives a client window against a test server and compares its views with the exact text
 * expected. The reception tests connect first, push raw lines through server.send and let
 * expectView check the result, which is cumulative because a view keeps its earlier contents
 * within a test. The other tests cover prompts that lead to no connection and a window closed
 * while a message box is up.
 */
#include "refused_port.h"
#include "window_fixture.h"

#include "server_lines.h"

#include <wx/weakref.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace
{
// The last field of each alarm line is its text in hex: 41 4c 41 52 4d is ALARM. The 101 line
// lands in the Log view, so one stream touches all four views.
const std::string kOneOfEach =
    "300:1200:01:23456:ZVEI:414c41524d\n"
    "310:1201:02:61234:3:2:1:0:4d656c64756e67\n"
    "320:1202:03:1234567:4:4e6f74727566\n"
    "101:kaputt:x\n";

std::string withCrLf(const std::string& lines)
{
    std::string converted;
    for (const char byte : lines)
        converted += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    return converted;
}

struct ChunkingCase
{
    const char* name;
    std::string stream;
    // 0 goes with the one-segment cases and also sets the pause to 0 ms; any other size pauses 1
    // ms.
    size_t chunk;
};

const ChunkingCase kChunkings[] = {
    {"one segment, LF", kOneOfEach, 0},
    {"byte by byte, LF", kOneOfEach, 1},
    {"one segment, CR LF", withCrLf(kOneOfEach), 0},
    {"byte by byte, CR LF", withCrLf(kOneOfEach), 1},
    {"pieces of 7", withCrLf(kOneOfEach), 7},
};
}  // namespace

class ReceptionTest : public WindowTest
{
};

TEST_F(ReceptionTest, EveryBlockTypeByteForByteHoweverTheStreamIsCut)
{
    openConnected();
    wxString zvei, fms, pocsag, log;
    // All cases run in one window, so the expected strings grow and are never reset: after the
    // third case each view must hold three copies of its block.
    for (const ChunkingCase& c : kChunkings)
    {
        SCOPED_TRACE(c.name);
        server.send(c.stream, c.chunk, std::chrono::milliseconds(c.chunk ? 1 : 0));
        zvei << "Zeit: 1200, Kanal: 01, Schleife: 23456, Typ: ZVEI\nText: 'ALARM'\n\n";
        fms << "Zeit: 1201, Kanal: 02, Kennung: 61234, Status: 3, Baustufe: 2, Richtung: 1, TKI: 0\n"
               "Text: 'Meldung'\n\n";
        pocsag << "Zeit: 1202, Kanal: 03, RIC: 1234567, Subadresse: 4\nText: 'Notruf'\n\n";
        log << "FAIL:\n101, kaputt, x, \n\n";
        expectView(window->m_zveiText, zvei);
        expectView(window->m_fmsText, fms);
        expectView(window->m_pocsagText, pocsag);
        expectView(window->m_logText, log);
    }
}

TEST_F(ReceptionTest, ServerEchoShowsUnknownLinesAsReadOnlyWhileChecked)
{
    openConnected();
    // The space before 300 in one line and after it in another keeps both from matching the code,
    // so they are echoed as unknown and the ZVEI view stays empty.
    server.send("205:hallo\n205:mit Doppelpunkt:\n 300:a:b:c:d:41\n300 :a\n\n");
    expectView(window->m_logText, "205:hallo\n205:mit Doppelpunkt:\n 300:a:b:c:d:41\n300 :a\n\n");

    window->m_showServerCheck->SetValue(false);
    // The 206 line is dropped, not held back: once the box is checked again, 207 directly follows
    // the failure block.
    server.send("206:unsichtbar\n101:f\n");
    expectView(window->m_logText, "205:hallo\n205:mit Doppelpunkt:\n 300:a:b:c:d:41\n300 :a\n\nFAIL:\n101, f, \n\n");

    window->m_showServerCheck->SetValue(true);
    server.send("207:wieder\n");
    expectView(window->m_logText,
               "205:hallo\n205:mit Doppelpunkt:\n 300:a:b:c:d:41\n300 :a\n\nFAIL:\n101, f, \n\n207:wieder\n");
    EXPECT_EQ(window->m_zveiText->GetValue(), "");
}

TEST_F(ReceptionTest, FailureBlocksIgnoreBothEchoSwitches)
{
    openConnected();
    window->m_showServerCheck->SetValue(false);
    window->m_showClientCheck->SetValue(false);
    server.send("101\n101:a::b\n");
    expectView(window->m_logText, "FAIL:\n101, \n\nFAIL:\n101, a, , b, \n\n");
}

namespace
{
// Where the prompts point when no connection can come about.
enum class Target { Given, RefusedPort };

struct FailedConnectionCase : NamedCase
{
    wxString host;  // an empty answer cancels the prompt
    wxString port;
    Target target;
};

// A label longer than the 63 characters a DNS name allows: the resolver
// refuses the name itself, so the lookup fails without a query leaving the host.
const wxString kUnresolvableHost = wxString('x', 64) + ".pelvaro.invalid";

const FailedConnectionCase kFailedConnections[] = {
    {"CancelledPrompts", "", "", Target::Given},
    {"PortThatIsNoNumber", "127.0.0.1", "kein-port", Target::Given},
    {"UnresolvableHost", kUnresolvableHost, "9333", Target::Given},
    {"RefusedConnection", "127.0.0.1", "", Target::RefusedPort},
};
}  // namespace

class FailedConnectionTest : public WindowTest, public testing::WithParamInterface<FailedConnectionCase>
{
};

TEST_P(FailedConnectionTest, IsReportedOnceAndTheWindowStaysUsable)
{
    const FailedConnectionCase& c = GetParam();
    const RefusedPort refused;
    // A RefusedPort row leaves its own port empty, and the number held by the refused object is
    // entered instead.
    open(c.host, c.target == Target::RefusedPort ? wxString::Format("%u", refused.port()) : c.port);
    EXPECT_EQ(dialogs.count("prompt"), 2u) << "the port prompt follows a cancelled address prompt";
    EXPECT_TRUE(window->IsShown());
    expectLossReportedOnce(kLostNote);
    EXPECT_FALSE(server.clientConnected());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedConnectionTest, testing::ValuesIn(kFailedConnections),
                         caseName<FailedConnectionCase>);

TEST_F(ReceptionTest, ClosingTheWindowWhileTheLostBoxIsShownEndsCleanly)
{
    openConnected();
    // wxWeakRef turns null once the window is destroyed, so the wait below never touches a
    // dangling pointer.
    wxWeakRef<wxWindow> alive(window);
    dialogs.whileMessageShown = [this] {
        // As the window manager's close button does.
#ifdef _WIN32
        ::SendMessageW(static_cast<HWND>(window->GetHandle()), WM_CLOSE, 0, 0);
#else
        // GTK is loaded with the toolkit.
        using CloseFunction = void (*)(void*);
        const auto gtkWindowClose = reinterpret_cast<CloseFunction>(dlsym(RTLD_DEFAULT, "gtk_window_close"));
        ASSERT_NE(gtkWindowClose, nullptr);
        gtkWindowClose(window->GetHandle());
#endif
        // The close request leads to the window's destruction, so the pointer is cleared before
        // any events run.
        window = nullptr;
        runEventsFor(std::chrono::milliseconds(50));
    };
    server.close();
    ASSERT_TRUE(waitUntil([this] { return dialogs.messageCount() == 1; }));
    EXPECT_TRUE(waitUntil([&alive] { return !alive; }));
    // Gives events still queued after the destruction a chance to run inside this test.
    runEventsFor(std::chrono::milliseconds(50));
}
