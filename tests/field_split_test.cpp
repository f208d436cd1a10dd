// The field split against the tokenizer rules it replaces: every short line
// over a small alphabet, lines with many empty fields, and a line of a million
// colons, which the tokenizer takes minutes over.

#include "server_lines.h"
#include "repeated.h"
#include "tokenizer_fields.h"
#include "wx_printers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Every line of up to `maxLength` characters drawn from `alphabet`.
std::vector<wxString> allLines(const wxString& alphabet, size_t maxLength)
{
    std::vector<wxString> lines{wxString()};
    for (size_t begin = 0; begin < lines.size(); ++begin)
    {
        if (lines[begin].length() == maxLength)
            continue;
        for (const wxUniChar ch : alphabet)
            lines.push_back(lines[begin] + ch);
    }
    return lines;
}
}  // namespace

TEST(FieldSplit, GivesTheTokenizerFieldsForEveryShortLine)
{
    const std::vector<wxString> lines = allLines(": a", 8);
    ASSERT_EQ(lines.size(), 9841u);
    for (const wxString& line : lines)
        ASSERT_EQ(splitFields(line), tokenizerFields(line)) << '"' << line << '"';
}

struct LongSplitCase
{
    const char* name;
    wxString line;
};

TEST(FieldSplit, GivesTheTokenizerFieldsForLinesOfManyEmptyFields)
{
    const LongSplitCase cases[] = {
        {"code, colons, one last character", "205" + wxString(':', 5000) + "x"},
        {"code then colons only", "205" + wxString(':', 5000)},
        {"colons only", wxString(':', 5000)},
        {"colons around one character", wxString(':', 2500) + "x" + wxString(':', 2500)},
        {"empty fields between short ones", repeated<wxString>("a::", 2000) + "b"},
        {"spaces and tabs kept", repeated<wxString>(" :\t", 2000)},
        {"line ends inside fields", repeated<wxString>("\r:\n", 2000)},
    };
    for (const LongSplitCase& c : cases)
        EXPECT_EQ(splitFields(c.line), tokenizerFields(c.line)) << c.name;
}

TEST(FieldSplit, MillionColonsGiveEmptyFieldsBetweenCodeAndLastCharacter)
{
    const size_t colons = 1024 * 1024;
    const wxArrayString fields = splitFields("205" + wxString(':', colons) + "x");
    ASSERT_EQ(fields.size(), colons + 1);
    EXPECT_EQ(fields.front(), "205");
    EXPECT_EQ(fields.back(), "x");
    EXPECT_EQ(std::count(fields.begin(), fields.end(), wxString()), static_cast<std::ptrdiff_t>(colons - 1));
}
