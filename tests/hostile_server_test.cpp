// What a faulty or hostile server can do to the client, one case a row: the
// bytes it sends and how it cuts them, how it ends, and what each view must
// show afterwards. Every case then checks that reception goes on (or, after a
// close or reset, that the loss is reported once), and that no toolkit
// assertion fired (the test main turns those into failures).

#include "case_text.h"
#include "repeated.h"
#include "server_lines.h"
#include "view_text.h"
#include "window_fixture.h"


namespace
{
// What the server does once all pieces are sent. StayOpen leaves the connection up, and the test
// then sends one more good line to see that reception goes on. After Close and Reset no further
// line is sent, and the test checks the report of the loss instead.
enum class Ending { StayOpen, Close, Reset };

struct Piece
{
    // A row gives either a ready string or a function that returns one, and the test calls make()
    // for the bytes. The functions suit rows of several megabytes, which are then described in a
    // few characters.
    CaseText<std::string> bytes;
    size_t chunk = 0;   // 0: in one send
    int gapMs = 0;      // between chunks
    int pauseMs = 0;    // after the piece
    // If not empty, what the Log holds once the client has read the piece;
    // the next piece, or the ending, waits for it. So a piece is sure to
    // arrive on its own, and a reset, which throws away what the client has
    // not read yet, comes only after it.
    wxString logOnceRead = "";
};

// The rows are plain brace lists, so the order of these members is the order of the values in each
// row. The four view texts have one type: two of them swapped in a row would still compile and
// only fail in the test.
struct HostileCase : NamedCase
{
    // Sent in this order. With an empty list the server sends nothing, and the ending follows
    // directly on the connection.
    std::vector<Piece> pieces;
    Ending ending;
    // The whole content of each view, compared for equality, so a view that must stay untouched is
    // given as an empty string.
    CaseText<wxString> zvei, fms, pocsag, log;  // what the views hold afterwards
};

// Sent after a row that stays open. The text field 4f4b is hex for "OK", and the code 320 puts the
// block on the POCSAG page, behind whatever the row itself left there.
const std::string kGoodLine = "320:gut:1:2:3:4f4b\n";
const wxString kGoodBlock = "Zeit: gut, Kanal: 1, RIC: 2, Subadresse: 3\nText: 'OK'\n\n";

// The block for a line that starts with "300:a:b:c:d". The caller passes the whole text line with
// its label, because an undecodable text has another label than a decoded one.
wxString zveiBlock(const wxString& textLine)
{
    return "Zeit: a, Kanal: b, Schleife: c, Typ: d\n" + textLine + "\n\n";
}

// Gives one character for each byte, whatever its value, so an expected text can be written as the
// bytes that were sent.
wxString latin1(const std::string& bytes)
{
    return convertBytesToText(bytes);
}

// A view shows a CR as a line end.
wxString withCrAsLineEnd(wxString text)
{
    text.Replace("\r", "\n");
    return text;
}

// Counts from 1, so NUL is left out whatever the argument; the row NulBytes covers it. The counter
// is an int because a one-byte type could not reach 256 to end the loop.
std::string allBytesExcept(const std::string& excluded)
{
    std::string bytes;
    for (int value = 1; value < 256; ++value)
        if (excluded.find(static_cast<char>(value)) == std::string::npos)
            bytes.push_back(static_cast<char>(value));
    return bytes;
}

// Each line carries its own number in the first field after the code, so a lost, doubled or
// swapped line changes the expected view. The first one is "300:0:b:c:d:", whose empty last field
// makes the block say 'Kein Text'.
std::string burst(size_t count)
{
    std::string lines;
    for (size_t i = 0; i < count; ++i)
        lines += "300:" + std::to_string(i) + ":b:c:d:\n";
    return lines;
}

// The counterpart of burst(): the same numbers in the same order, one block for each line.
wxString burstBlocks(size_t count)
{
    wxString blocks;
    for (size_t i = 0; i < count; ++i)
        blocks << "Zeit: " << i << ", Kanal: b, Schleife: c, Typ: d\nText: 'Kein Text'\n\n";
    return blocks;
}

// A line over the length limit whose tail looks like an alarm of its own.
const std::string kOverLimitTail = "300:a:b:c:d:" + hexOf("FALSCHALARM");
// The run of 'x' fills the limit exactly, so the tail starts at the first byte that is cut. If
// framing began a new line there, the tail would show up as an alarm on the ZVEI page, which the
// row expects to be empty. The lines before and after it show that its neighbours survive.
std::string overLimitLine()
{
    return "205:vorher\n" + std::string(LineFramer::kMaxLineBytes, 'x') + kOverLimitTail + "\n205:nachher\n";
}

// An alarm whose text is `count` line feeds, then the next alarm.
std::string lineFeedsAlarm(size_t count)
{
    std::string line = "300:t:k:s:y:";
    line.reserve(line.size() + 2 * count + 1);
    for (size_t i = 0; i < count; ++i)
        line += "0a";
    return line + "\n300:n:a:c:h:41\n";
}

// What the ZVEI page shows of it: the text's first lines, a note for the
// rest, the block's end, and the next alarm.
wxString lineFeedsAlarmShown(size_t count)
{
    // The line limit covers the whole block, not just the text. One line end belongs to the "Zeit"
    // line and one to the note, which makes the 2; the tail lines leave room for what closes the
    // block. The feeds that do not fit are the number the note gives, count - shownFeeds.
    const size_t shownFeeds = kMaxDisplayLines - kDisplayTailLines - 2;
    return "Zeit: t, Kanal: k, Schleife: s, Typ: y\nText: '" + wxString('\n', shownFeeds) +
           wxString::Format("... (%zu Zeilen nicht angezeigt)\n", count - shownFeeds) + "'\n\n" +
           "Zeit: n, Kanal: a, Schleife: c, Typ: h\nText: 'A'\n\n";
}

// CR and LF would end the line and a colon would end the field, so these three cannot stand in a
// field. With NUL left out too, 252 values remain.
const std::string kFieldBytes = allBytesExcept("\r\n:");
// Needs no exceptions, because the text travels as hex digits and cannot disturb the framing or
// the fields. The row adds "00" and a further word behind these 255 bytes, and expects the shown
// text to end at the zero.
const std::string kTextBytes = allBytesExcept("");

// Expected texts follow from the bytes by hand. In AlarmOverTheLimitIsShownCut the 12 bytes
// "300:a:b:c:d:" count towards the limit, so kMaxLineBytes - 12 digits '4' are kept and each pair
// "44" gives one 'D'. Cut are the other 12 digits and the "42", together the 14 characters named
// in the log.
std::vector<HostileCase> hostileCases()
{
    // Being constexpr, it can be used as a value in the lambdas below without being captured.
    constexpr size_t hugeLength = 5 * 1024 * 1024;
    return {
        // Framing.
        {"LfCrLfAndLoneCr", {{"205:lf\n205:crlf\r\n205:cr\r205:last\n"}}, Ending::StayOpen, "", "", "",
         "205:lf\n205:crlf\n205:cr\n205:last\n"},
        {"LineEndsSplitAcrossSegments", {{"205:a\r\n205:b\r\n205:c\r205:d\n", 1, 1}}, Ending::StayOpen, "", "", "",
         "205:a\n205:b\n205:c\n205:d\n"},
        {"CrAtSegmentEndThenLf", {{"205:a\r", 0, 0, 0, "205:a\n"}, {"\n205:b\n"}}, Ending::StayOpen, "", "", "", "205:a\n205:b\n"},
        {"HalfLineThenTheRestLater", {{"300:a:b:c", 0, 0, 100}, {":d:41\n"}}, Ending::StayOpen, zveiBlock("Text: 'A'"), "", "",
         ""},
        {"LineWithoutEndBeforeClose", {{"300:a:b:c:d:42"}}, Ending::Close, zveiBlock("Text: 'B'"), "", "", kLostNote},
        {"LineWithoutEndBeforeReset", {{"205:vorher\n205:halb", 0, 0, 0, "205:vorher\n"}}, Ending::Reset, "", "", "",
         "205:vorher\n205:halb\n" + kLostNote},
        {"VeryLongLine", {{[] { return "205:" + std::string(hugeLength, 'x') + "\n"; }, 256 * 1024}}, Ending::StayOpen,
         "", "", "", [] { return makeDisplayable("205:" + wxString('x', hugeLength)) + "\n"; }},
        {"VeryLongAlarmText", {{[] { return "300:a:b:c:d:" + std::string(2 * 200000, '4') + "\n"; }}}, Ending::StayOpen,
         [] {
             // The 400000 digits are 200000 pairs "44", each a 'D'. Only the text line is long
             // enough to be broken up, so only that part goes through makeDisplayable.
             return "Zeit: a, Kanal: b, Schleife: c, Typ: d\n" + makeDisplayable("Text: '" + wxString('D', 200000) + "'") +
                    "\n\n";
         },
         "", "", ""},
        {"BurstOfTwentyThousandLines", {{[] { return burst(20000); }, 64 * 1024}}, Ending::StayOpen,
         [] { return burstBlocks(20000); }, "", "", ""},
        // Bytes.
        {"EveryByteInAField", {{"205:" + kFieldBytes + "\n"}}, Ending::StayOpen, "", "", "",
         "205:" + latin1(kFieldBytes) + "\n"},
        {"EveryByteInADecodedText", {{"300:a:b:c:d:" + hexOf(kTextBytes) + "00" + hexOf("hidden") + "\n"}},
         Ending::StayOpen, zveiBlock("Text: '" + withCrAsLineEnd(latin1(kTextBytes)) + "'"), "", "", ""},
        {"NulBytes", {{std::string("205:a\0b", 7) + "\n" + std::string("\0", 1) + "300:x\n"}}, Ending::StayOpen, "",
         "", "", wxString::FromUTF8("205:a\xe2\x90\x80" "b\n\xe2\x90\x80" "300:x\n")},
        {"ByteOrderMarks", {{"\xff\xfe" "205:a\n\xfe\xff" "205:b\n\xef\xbb\xbf" "300:c\n"}}, Ending::StayOpen, "",
         "", "", latin1("\xff\xfe" "205:a\n\xfe\xff" "205:b\n\xef\xbb\xbf" "300:c\n")},
        // Fields.
        {"InvalidHexTexts", {{"300:a:b:c:d:g1\n300:a:b:c:d:0x41\n300:a:b:c:d:41 42\n300:a:b:c:d:414\n"}},
         Ending::StayOpen,
         zveiBlock("Text (nicht dekodierbar): 'g1'") + zveiBlock("Text (nicht dekodierbar): '0x41'") +
             zveiBlock("Text (nicht dekodierbar): '41 42'") + zveiBlock("Text: 'A'"),
         "", "",
         "Pelvaro: Alarmtext nicht dekodierbar: 300:a:b:c:d:g1\n"
         "Pelvaro: Alarmtext nicht dekodierbar: 300:a:b:c:d:0x41\n"
         "Pelvaro: Alarmtext nicht dekodierbar: 300:a:b:c:d:41 42\n"},
        {"ShortAndLongLayouts", {{"300\n310\n310:1:2:3:4:5:6:7:41:ignored:more\n320::::\n320:t:k\n"}},
         Ending::StayOpen, "Zeit: , Kanal: , Schleife: , Typ: \nText: 'Kein Text'\n\n",
         "Zeit: , Kanal: , Kennung: , Status: , Baustufe: , Richtung: , TKI: \nText: 'Kein Text'\n\n"
         "Zeit: 1, Kanal: 2, Kennung: 3, Status: 4, Baustufe: 5, Richtung: 6, TKI: 7\nText: 'A'\n\n",
         "Zeit: , Kanal: , RIC: , Subadresse: \nText: 'Kein Text'\n\n"
         "Zeit: t, Kanal: k, RIC: , Subadresse: \nText: 'Kein Text'\n\n",
         ""},
        {"LineOverTheLimitKeepsItsTail", {{overLimitLine, 256 * 1024}}, Ending::StayOpen, "", "", "",
         [] {
             // The second argument is the number of bytes cut from the line, here the 34 of the
             // tail: 12 up to the text field and 22 hex digits for the eleven letters.
             return "205:vorher\n" + makeDisplayable(wxString('x', LineFramer::kMaxLineBytes), kOverLimitTail.size()) +
                    "\n205:nachher\n";
         }},
        {"AlarmOverTheLimitIsShownCut",
         {{[] { return "300:a:b:c:d:" + std::string(LineFramer::kMaxLineBytes, '4') + "42\n"; }, 256 * 1024}},
         Ending::StayOpen,
         [] { return zveiBlock(makeDisplayable("Text: '" + wxString('D', (LineFramer::kMaxLineBytes - 12) / 2) + "'")); },
         "", "", "Pelvaro: Zeile mit dem Code 300 zu lang, die letzten 14 Zeichen nicht verarbeitet.\n"},
        {"AlarmOfEightMillionLineFeeds", {{[] { return lineFeedsAlarm(8388000); }, 256 * 1024}}, Ending::StayOpen,
         [] { return lineFeedsAlarmShown(8388000); }, "", "", ""},
        {"AlarmOfTwoMillionLineFeeds", {{[] { return lineFeedsAlarm(2000000); }, 256 * 1024}}, Ending::StayOpen,
         [] { return lineFeedsAlarmShown(2000000); }, "", "", ""},
        {"LongLinesBetweenShortOnesKeepTheirOrder",
         {{[] {
             // All five lines go out in one send, long and short in turn. A short line must not
             // overtake the long one before it, neither on the ZVEI page nor in the log.
             return "205:vorher\n300:a:b:c:d:" + repeated("4c", 200000) + "\n300:k:l:m:n:4f4b\n101:" +
                    std::string(300000, 'f') + ":g\n205:nachher\n";
         }}},
         Ending::StayOpen,
         [] {
             // The long text, 200000 times "4c" or 'L', must stand before the short alarm 'OK'
             // that was sent after it.
             return makeDisplayable(zveiBlock("Text: '" + wxString('L', 200000) + "'")) +
                    "Zeit: k, Kanal: l, Schleife: m, Typ: n\nText: 'OK'\n\n";
         },
         "", "",
         [] {
             return "205:vorher\n" + makeDisplayable("FAIL:\n101, " + wxString('f', 300000) + ", g, \n\n") +
                    "205:nachher\n";
         }},
        {"MillionColonsThenOneCharacter", {{[] { return "205" + std::string(1024 * 1024, ':') + "x\n"; }, 64 * 1024}},
         Ending::StayOpen, "", "", "", [] { return makeDisplayable("205" + wxString(':', 1024 * 1024) + "x") + "\n"; }},
        {"EmptyLinesColonsAndUnknownCodes", {{"\n\n:\n:::\n999:x\nabc\n"}}, Ending::StayOpen, "", "", "",
         "\n\n:\n:::\n999:x\nabc\n"},
        // Connection.
        {"AcceptedThenSilent", {}, Ending::StayOpen, "", "", "", ""},
        {"ClosedRightAway", {}, Ending::Close, "", "", "", kLostNote},
        {"ResetRightAway", {}, Ending::Reset, "", "", "", kLostNote},
    };
}

}  // namespace

// WindowTest supplies the server, the window and the dialogs that the test body uses; the
// parameter is one row of hostileCases().
class HostileServerTest : public WindowTest, public testing::WithParamInterface<HostileCase>
{
};

TEST_P(HostileServerTest, ClientShowsWhatArrivedAndGoesOn)
{
    const HostileCase& c = GetParam();
    // Built once, before anything is sent: the condition further down compares these texts again
    // and again, and some are megabytes long.
    const wxString zvei = c.zvei.make(), fms = c.fms.make(), pocsag = c.pocsag.make(), log = c.log.make();
    openConnected();
    for (const Piece& piece : c.pieces)
    {
        server.send(piece.bytes.make(), piece.chunk, std::chrono::milliseconds(piece.gapMs));
        server.pause(std::chrono::milliseconds(piece.pauseMs));
        if (!piece.logOnceRead.empty())
        {
            // If the log does not reach this state, the test stops here, since a later piece or a
            // reset would then no longer test what the row describes.
            ASSERT_TRUE(waitUntil([&] { return window->m_logText->GetValue() == piece.logOnceRead; }));
        }
    }
    if (c.ending == Ending::Close)
        server.close();
    else if (c.ending == Ending::Reset)
        server.reset();

    // An upper limit for the largest rows, such as twenty thousand blocks or millions of line
    // feeds.
    const std::chrono::milliseconds patience(200000);
    auto settled = [&] {
        return window->m_zveiText->GetValue() == zvei && window->m_fmsText->GetValue() == fms &&
               window->m_pocsagText->GetValue() == pocsag && window->m_logText->GetValue() == log;
    };
    // The result is not checked here: after a timeout the four comparisons below fail on their own
    // and show which view differs and how.
    waitUntil(settled, patience);
    EXPECT_EQ(window->m_zveiText->GetValue(), zvei);
    EXPECT_EQ(window->m_fmsText->GetValue(), fms);
    EXPECT_EQ(window->m_pocsagText->GetValue(), pocsag);
    EXPECT_EQ(window->m_logText->GetValue(), log);

    if (c.ending == Ending::StayOpen)
    {
        // The views were compared before this line is sent, so its block must appear behind the
        // row's own text, and no message box may have come up.
        server.send(kGoodLine);
        expectView(window->m_pocsagText, pocsag + kGoodBlock);
        EXPECT_EQ(dialogs.messageCount(), 0u);
    }
    else
    {
        // The row's log text already ends with the note on the loss, once, and is handed on as
        // what the log must hold.
        expectLossReportedOnce(log);
    }
}

// gtest needs names that are unique within the suite and made of letters, digits and underscores,
// so a new row needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(Cases, HostileServerTest, testing::ValuesIn(hostileCases()), caseName<HostileCase>);

namespace
{
// What the server is doing when the operator closes the window.
struct ClosingCase : NamedCase
{
    std::string bytes;
    size_t chunk;
    int gapMs;  // between chunks
    // Must already hold while the server still has something to send or a line is still open;
    // otherwise the window would close on an idle connection.
    std::function<bool(FrontendProbe&)> readyToClose;  // what must be shown first
};

// Any text on the page will do. Waiting for all of it would let the stream run out before the
// window closes.
bool showsAnAlarm(FrontendProbe& window)
{
    return !window.m_zveiText->GetValue().empty();
}

// An alarm line every 10 ms, for at least 40 s: longer than the wait for
// the first block may take (30 s), so lines are still coming when the window
// closes.
const std::string kSteadyLine = "300:a:b:c:d:41\n";
constexpr size_t kSteadyLines = 4000;
// The gap comes between chunks, so the row sets the chunk to the length of one line, 15 bytes.
// With a chunk of 0 all lines would go out in one send.
constexpr int kSteadyGapMs = 10;

// In WithHalfALineReceived the condition is the exact block of the first line, while "300:halb"
// has no line end and so is still unfinished when the window closes.
std::vector<ClosingCase> closingCases()
{
    return {
        {"WhileLinesArrive", repeated(kSteadyLine, kSteadyLines), kSteadyLine.size(), kSteadyGapMs, showsAnAlarm},
        {"WithHalfALineReceived", "300:a:b:c:d:41\n300:halb", 0, 0,
         [](FrontendProbe& window) { return window.m_zveiText->GetValue() == zveiBlock("Text: 'A'"); }},
        {"DuringABurst", burst(50000), 16 * 1024, 0, showsAnAlarm},
    };
}
}  // namespace

class ClosingTheWindowTest : public WindowTest, public testing::WithParamInterface<ClosingCase>
{
};

TEST_P(ClosingTheWindowTest, EndsCleanlyAndClosesTheConnection)
{
    const ClosingCase& c = GetParam();
    openConnected();
    server.send(c.bytes, c.chunk, std::chrono::milliseconds(c.gapMs));
    ASSERT_TRUE(waitUntil([&] { return c.readyToClose(*window); }));
    closeWindow();
    // Asks only the server, as the window has been closed by now.
    EXPECT_TRUE(waitUntil([this] { return server.clientGone(); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosingTheWindowTest, testing::ValuesIn(closingCases()),
                         caseName<ClosingCase>);

class OperatorTest : public WindowTest
{
};

TEST_F(OperatorTest, ButtonsBeforeTheConnectionIsUpOnlyEcho)
{
    // Unlike openConnected(), this returns with the connection still pending. No events may run
    // before the clicks, or the connection could come up first.
    openAt(server.port());
    ASSERT_FALSE(window->isConnected()) << "no event has been handled yet";
    for (wxButton* button : {window->m_loginBtn, window->m_inquiryBtn, window->m_channelInfoBtn,
                             window->m_keepaliveBtn, window->m_logoffBtn})
        click(button);
    // One echo for each click, in the order of the loop. The password is masked even when both
    // entries are empty, hence "220::********".
    EXPECT_EQ(window->m_logText->GetValue(), "220::********\n210\n203\n202\n299\n");

    ASSERT_TRUE(waitUntil([this] { return window->isConnected(); }));
    click(window->m_channelInfoBtn);
    EXPECT_TRUE(waitUntil([this] { return server.received() == onTheWire("203\n"); })) << server.received();
    // The wait above ends as soon as "203" has arrived. These 50 ms give any of the earlier five
    // commands time to turn up late, which the next comparison would catch.
    runEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(server.received(), onTheWire("203\n"));
    EXPECT_EQ(dialogs.messageCount(), 0u);
}

TEST_F(OperatorTest, LineThatNeverEndsLeavesTheWindowResponsive)
{
    openConnected();
    const size_t length = 3 * 1024 * 1024;
    server.send("205:" + std::string(length, 'n'), 64 * 1024);
    // The click comes only after the server has finished sending, so the window then holds 3 MiB
    // of a line without an end.
    ASSERT_TRUE(waitUntil([this] { return server.idle(); }));
    click(window->m_keepaliveBtn);
    expectView(window->m_logText, "202\n");
    EXPECT_TRUE(waitUntil([this] { return server.received() == onTheWire("202\n"); }));

    // The close ends the line: its bytes are shown first, and the note on the loss follows.
    server.close();
    expectView(window->m_logText, "202\n" + makeDisplayable("205:" + wxString('n', length)) + "\n" + kLostNote);
}
