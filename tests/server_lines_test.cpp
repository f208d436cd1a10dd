#include "server_lines.h"
#include "hex_codec.h"
#include "named_cases.h"
#include "operator_notes.h"
#include "wx_printers.h"

#include <gtest/gtest.h>

namespace
{
wxArrayString fieldsOf(std::initializer_list<const char*> items)
{
    wxArrayString fields;
    for (const char* item : items)
        fields.Add(item);
    return fields;
}

// Uses EXPECT_TRUE because googletest's fatal assertions cannot be used in a function that returns
// a value.
std::string bytesOf(const wxString& text)
{
    std::string bytes;
    EXPECT_TRUE(convertTextToBytes(text, bytes));
    return bytes;
}

struct SplitCase
{
    const char* line;
    std::initializer_list<const char*> fields;
};

// Empty fields survive only when a non-empty one follows: 300:a::b keeps its gap, while 205:a::
// loses both trailing ones. A line of nothing but colons still yields a single empty field, and an
// empty line yields none.
const SplitCase kSplitCases[] = {
    {"", {}},
    {"300", {"300"}},
    {"300:a:b", {"300", "a", "b"}},
    {"300:a::b", {"300", "a", "", "b"}},
    {"::x", {"", "", "x"}},
    {":", {""}},
    {":::", {""}},
    {"205:a:", {"205", "a"}},
    {"205:a::", {"205", "a"}},
    {" 300 : a ", {" 300 ", " a "}},
};
}  // namespace

TEST(ServerLines, SplitFollowsTheTokenizerRules)
{
    for (const SplitCase& c : kSplitCases)
        EXPECT_EQ(splitFields(c.line), fieldsOf(c.fields)) << '"' << c.line << '"';
}

TEST(ServerLines, ClassifiesWholeCaseSensitiveCodesOnly)
{
    EXPECT_EQ(classifyLine(fieldsOf({"300", "x"})), LineKind::Zvei);
    EXPECT_EQ(classifyLine(fieldsOf({"310"})), LineKind::Fms);
    EXPECT_EQ(classifyLine(fieldsOf({"320"})), LineKind::Pocsag);
    EXPECT_EQ(classifyLine(fieldsOf({"101"})), LineKind::Failure);
    for (const char* code : {"205", " 300", "300 ", "3000", "30", ""})
        EXPECT_EQ(classifyLine(fieldsOf({code})), LineKind::Other) << '"' << code << '"';
    // An empty line splits into no fields at all, so there is no first field to compare.
    EXPECT_EQ(classifyLine(wxArrayString()), LineKind::Other);
}

TEST(ServerLines, BytesAndTextMapOneToOne)
{
    std::string all;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    const wxString text = convertBytesToText(all);
    ASSERT_EQ(text.length(), 256u);
    EXPECT_EQ(text[0].GetValue(), 0u);
    EXPECT_EQ(text[0xe4].GetValue(), 0xe4u);
    EXPECT_EQ(bytesOf(text), all);

    // The old content shows that a failed conversion empties the output. The euro sign, U+20AC,
    // does not fit in one byte, and the a before it must not be left behind either.
    std::string bytes = "stale";
    EXPECT_FALSE(convertTextToBytes(wxString::FromUTF8("a\xe2\x82\xac"), bytes));
    EXPECT_EQ(bytes, "");
}

namespace
{
struct BlockCase
{
    const AlarmLayout* layout;
    const char* line;
    const char* block;
    // False only for a text field with invalid hex; a missing or empty text still counts as
    // decoded.
    bool decoded;
};

const BlockCase kBlockCases[] = {
    {&kZveiLayout, "300:a:b:c:d:414243", "Zeit: a, Kanal: b, Schleife: c, Typ: d\nText: 'ABC'\n\n", true},
    {&kFmsLayout, "310:t:k:id:st:bs:ri:tk:4142",
     "Zeit: t, Kanal: k, Kennung: id, Status: st, Baustufe: bs, Richtung: ri, TKI: tk\nText: 'AB'\n\n", true},
    {&kPocsagLayout, "320:t:k:1234567:2:4869",
     "Zeit: t, Kanal: k, RIC: 1234567, Subadresse: 2\nText: 'Hi'\n\n", true},
    // Too few fields for a text; an empty last text field is dropped by the split.
    {&kZveiLayout, "300:a:b:c:d", "Zeit: a, Kanal: b, Schleife: c, Typ: d\nText: 'Kein Text'\n\n", true},
    {&kZveiLayout, "300:a:b:c:d:", "Zeit: a, Kanal: b, Schleife: c, Typ: d\nText: 'Kein Text'\n\n", true},
    {&kFmsLayout, "310:t:k:id:st:bs:ri:tk",
     "Zeit: t, Kanal: k, Kennung: id, Status: st, Baustufe: bs, Richtung: ri, TKI: tk\nText: 'Kein Text'\n\n", true},
    {&kPocsagLayout, "320:t:k:r:s::x", "Zeit: t, Kanal: k, RIC: r, Subadresse: s\nText: ''\n\n", true},
    // Missing labelled fields show empty.
    {&kZveiLayout, "300", "Zeit: , Kanal: , Schleife: , Typ: \nText: 'Kein Text'\n\n", true},
    {&kFmsLayout, "310:t", "Zeit: t, Kanal: , Kennung: , Status: , Baustufe: , Richtung: , TKI: \nText: 'Kein Text'\n\n",
     true},
    // Fields after the text never show; odd length and mixed case decode.
    {&kZveiLayout, "300:a:b:c:d:41:secret", "Zeit: a, Kanal: b, Schleife: c, Typ: d\nText: 'A'\n\n", true},
    {&kZveiLayout, "300:a:b:c:d:4a4A4", "Zeit: a, Kanal: b, Schleife: c, Typ: d\nText: 'JJ'\n\n", true},
    // A zero byte ends the shown text.
    {&kPocsagLayout, "320:a:b:c:d:41004243", "Zeit: a, Kanal: b, RIC: c, Subadresse: d\nText: 'A'\n\n", true},
    // Invalid hex: shown as received and marked.
    {&kZveiLayout, "300:a:b:c:d:41g1", "Zeit: a, Kanal: b, Schleife: c, Typ: d\nText (nicht dekodierbar): '41g1'\n\n",
     false},
    {&kFmsLayout, "310:1:2:3:4:5:6:7:0x41",
     "Zeit: 1, Kanal: 2, Kennung: 3, Status: 4, Baustufe: 5, Richtung: 6, TKI: 7\nText (nicht dekodierbar): '0x41'\n\n",
     false},
    // Every pair is read, also after a zero byte; a lone last digit is not.
    {&kZveiLayout, "300:a:b:c:d:41004g", "Zeit: a, Kanal: b, Schleife: c, Typ: d\nText (nicht dekodierbar): '41004g'\n\n",
     false},
    {&kZveiLayout, "300:a:b:c:d:41g", "Zeit: a, Kanal: b, Schleife: c, Typ: d\nText: 'A'\n\n", true},
};
}  // namespace

TEST(ServerLines, AlarmBlocksByteForByte)
{
    for (const BlockCase& c : kBlockCases)
    {
        const AlarmBlock block = buildAlarmBlock(*c.layout, splitFields(c.line));
        EXPECT_EQ(block.text, c.block) << c.line;
        EXPECT_EQ(block.textDecoded, c.decoded) << c.line;
    }
}

TEST(ServerLines, DecodedTextKeepsHighBytes)
{
    // The first e4 arrives as a raw byte in a labelled field, the others as hex digits in the text
    // field; both ways must end in the same single character.
    const AlarmBlock block = buildAlarmBlock(kZveiLayout, splitFields(convertBytesToText("300:\xe4:b:c:d:e4f6fcdf")));
    EXPECT_EQ(bytesOf(block.text), "Zeit: \xe4, Kanal: b, Schleife: c, Typ: d\nText: '\xe4\xf6\xfc\xdf'\n\n");
}

TEST(ServerLines, FailureBlockListsEveryField)
{
    // The code itself is listed too, and the separator follows every field, including the last.
    EXPECT_EQ(buildFailureBlock(splitFields("101:x:y")), "FAIL:\n101, x, y, \n\n");
    EXPECT_EQ(buildFailureBlock(splitFields("101")), "FAIL:\n101, \n\n");
    EXPECT_EQ(buildFailureBlock(splitFields("101:a::b")), "FAIL:\n101, a, , b, \n\n");
}

TEST(ServerLines, UndecodableNoteNamesTheLine)
{
    // The note gets the split fields, not the line, so the colons have to be put back between
    // them.
    EXPECT_EQ(buildUndecodableNote(splitFields("300:a:b:c:d:41g1")),
              "Pelvaro: Alarmtext nicht dekodierbar: 300:a:b:c:d:41g1\n");
}

namespace
{
// An alarm's words, as sent, and what an alarm block of them gives back.
struct WordsCase : NamedCase
{
    const char* words;
};

const WordsCase kWordsCases[] = {
    {{"Plain"}, "Brand Lagerhalle Nord"},
    {{"QuotesOfTheirOwn"}, "Halle 'B' brennt"},
    {{"LineEndsOfTheirOwn"}, "it's\nhere"},
    {{"ABlockEndOfTheirOwn"}, "Halle 3'\n\nRauch"},
    {{"ATextLeadOfTheirOwn"}, "Brand\nText: 'Halle 3"},
    {{"Empty"}, ""},
};

class AlarmWordsTest : public ::testing::TestWithParam<WordsCase>
{
};

TEST_P(AlarmWordsTest, AreFoundWhereTheBlockPutThem)
{
    std::string hex;
    convertStringToHex(GetParam().words, hex);
    // A field after the text keeps an empty one from being dropped.
    const wxString line = "300:t:k:s:ty:" + convertBytesToText(hex) + ":x";
    const wxString block = buildAlarmBlock(kZveiLayout, splitFields(line)).text;
    const std::optional<AlarmWordsPlace> place = findAlarmWords(block);
    ASSERT_TRUE(place) << block;
    EXPECT_EQ(block.Mid(place->begin, place->length), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Words, AlarmWordsTest, ::testing::ValuesIn(kWordsCases), caseName<WordsCase>);

TEST(AlarmWords, BlocksWithoutWordsHaveNone)
{
    for (const wxString& block : {buildFailureBlock(splitFields("101:Text: 'x':y")),
                                  buildAlarmBlock(kZveiLayout, splitFields("300:a:b:c:d:41g1")).text,
                                  wxString("205:Kanal 3 bereit\n"), wxString("Text: 'x'\nZeit: a\n\n"),
                                  wxString("Zeit: a\nText: 'x'\n"), wxString("Zeit: a\nText: '\n\n")})
        EXPECT_FALSE(findAlarmWords(block)) << block;
}
}  // namespace
