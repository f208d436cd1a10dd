#include "window_fixture.h"

#include "server_lines.h"

#include <dlfcn.h>
#include <wx/weakref.h>

namespace
{
const wxString kLostNote = "\nPelvaro: Verbindung wurde nicht hergestellt oder abgebrochen.\n";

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
    server.send("205:hallo\n205:mit Doppelpunkt:\n 300:a:b:c:d:41\n300 :a\n\n");
    expectView(window->m_logText, "205:hallo\n205:mit Doppelpunkt:\n 300:a:b:c:d:41\n300 :a\n\n");

    window->m_showServerCheck->SetValue(false);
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

TEST_F(ReceptionTest, LineCodeAloneAndShortLinesShowEmptyFields)
{
    openConnected();
    server.send("300\n320:t:k\n");
    expectView(window->m_zveiText, "Zeit: , Kanal: , Schleife: , Typ: \nText: 'Kein Text'\n\n");
    expectView(window->m_pocsagText, "Zeit: t, Kanal: k, RIC: , Subadresse: \nText: 'Kein Text'\n\n");
}

TEST_F(ReceptionTest, UndecodableTextStillShowsTheAlarmAndReceptionGoesOn)
{
    openConnected();
    server.send("300:a:b:c:d:41g1\n300:e:f:g:h:4f4b\n");
    expectView(window->m_zveiText,
               "Zeit: a, Kanal: b, Schleife: c, Typ: d\nText (nicht dekodierbar): '41g1'\n\n"
               "Zeit: e, Kanal: f, Schleife: g, Typ: h\nText: 'OK'\n\n");
    expectView(window->m_logText, "Pelvaro: Alarmtext nicht dekodierbar: 300:a:b:c:d:41g1\n");
}

TEST_F(ReceptionTest, EightBitBytesShowAsIsoLatin1AndNulAsASign)
{
    openConnected();
    server.send(std::string("320:\xe4\xff:k:r:s:c3a4e4\n205:a") + '\0' + "b\n320:x:y:z:w:4100\n");
    expectView(window->m_pocsagText,
               wxString::FromUTF8("Zeit: \xc3\xa4\xc3\xbf, Kanal: k, RIC: r, Subadresse: s\nText: '\xc3\x83\xc2\xa4\xc3\xa4'\n\n"
                                  "Zeit: x, Kanal: y, RIC: z, Subadresse: w\nText: 'A'\n\n"));
    expectView(window->m_logText, wxString::FromUTF8("205:a\xe2\x90\x80" "b\n"));
}

TEST_F(ReceptionTest, ByteOrderMarksAreOrdinaryBytes)
{
    openConnected();
    server.send("\xff\xfe" "205:x\n\xef\xbb\xbf" "205:y\n300:a:b:c:d:fffe41\n");
    expectView(window->m_logText, wxString::FromUTF8("\xc3\xbf\xc3\xbe" "205:x\n\xc3\xaf\xc2\xbb\xc2\xbf" "205:y\n"));
    expectView(window->m_zveiText, wxString::FromUTF8("Zeit: a, Kanal: b, Schleife: c, Typ: d\nText: '\xc3\xbf\xc3\xbe" "A'\n\n"));
}

TEST_F(ReceptionTest, ClosedConnectionHandlesTheCutLineAndIsReportedOnce)
{
    openConnected();
    server.send("300:a:b:c:d:41\n300:e:f:g:h:42");
    server.close();
    expectView(window->m_zveiText,
               "Zeit: a, Kanal: b, Schleife: c, Typ: d\nText: 'A'\n\nZeit: e, Kanal: f, Schleife: g, Typ: h\nText: 'B'\n\n");
    ASSERT_TRUE(waitUntil([this] { return dialogs.messageCount() == 1; }));
    EXPECT_EQ(dialogs.shown.back().caption, "Socket-Event");
    EXPECT_EQ(dialogs.shown.back().message, "Verbindung konnte nicht hergestellt werden oder wurde beendet!");
    expectView(window->m_logText, kLostNote);
    runEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(dialogs.messageCount(), 1u);
}

TEST_F(ReceptionTest, ResetConnectionIsReported)
{
    openConnected();
    server.send("205:vorher\n");
    expectView(window->m_logText, "205:vorher\n");
    server.reset();
    EXPECT_TRUE(waitUntil([this] { return dialogs.messageCount() == 1; }));
    expectView(window->m_logText, "205:vorher\n" + kLostNote);
}

TEST_F(ReceptionTest, RefusedConnectionIsReportedAndTheWindowStaysUsable)
{
    std::uint16_t closedPort = 0;
    {
        LoopbackServer gone;
        closedPort = gone.port();
    }
    openAt(closedPort);
    ASSERT_TRUE(waitUntil([this] { return dialogs.messageCount() == 1; }));
    EXPECT_EQ(dialogs.shown.back().caption, "Socket-Event");
    expectView(window->m_logText, kLostNote);

    click(window->m_inquiryBtn);
    expectView(window->m_logText, kLostNote + "210\n");
    runEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(dialogs.messageCount(), 1u);
}

TEST_F(ReceptionTest, ClosingTheWindowWhileTheLostBoxIsShownEndsCleanly)
{
    openConnected();
    wxWeakRef<wxWindow> alive(window);
    dialogs.whileMessageShown = [this] {
        // As the window manager's close button does. GTK is loaded with the toolkit.
        using CloseFunction = void (*)(void*);
        const auto gtkWindowClose = reinterpret_cast<CloseFunction>(dlsym(RTLD_DEFAULT, "gtk_window_close"));
        ASSERT_NE(gtkWindowClose, nullptr);
        gtkWindowClose(window->GetHandle());
        window = nullptr;
        runEventsFor(std::chrono::milliseconds(50));
    };
    server.close();
    ASSERT_TRUE(waitUntil([this] { return dialogs.messageCount() == 1; }));
    EXPECT_TRUE(waitUntil([&alive] { return !alive; }));
    runEventsFor(std::chrono::milliseconds(50));
}

TEST_F(ReceptionTest, ClosingTheWindowWithHalfALineReceivedEndsCleanly)
{
    openConnected();
    server.send("300:a:b:c:d:41\n300:halb");
    expectView(window->m_zveiText, "Zeit: a, Kanal: b, Schleife: c, Typ: d\nText: 'A'\n\n");
    closeWindow();
    EXPECT_TRUE(waitUntil([this] { return server.clientGone(); }));
}
