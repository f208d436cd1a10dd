#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <optional>
#include <string>

// Wire bytes and wxString map one to one through ISO-8859-1.
wxString convertBytesToText(const std::string& bytes);
// False, leaving `bytes` empty, when the text holds a character above U+00FF.
bool convertTextToBytes(const wxString& text, std::string& bytes);

// Splits a server line at ":" into the fields wxStringTokenizer gives, in time
// linear in the line's length: empty inner fields are kept, empty fields at the
// end are dropped, a line of colons only has one empty field, an empty line none.
wxArrayString splitFields(const wxString& line);

enum class LineKind { Zvei, Fms, Pocsag, Failure, Other };

LineKind classifyLine(const wxArrayString& fields);

struct AlarmLayout
{
    // What goes before each of fields 1 .. labelCount: its label, after the
    // previous field. Made once as wide strings, so that no block converts
    // narrow text for every line.
    const wxString* leads;
    size_t labelCount;
    size_t textField;  // index of the hex text field
};

extern const AlarmLayout kZveiLayout;
extern const AlarmLayout kFmsLayout;
extern const AlarmLayout kPocsagLayout;

// The parts of a block around its fields, for the blocks that are built
// from a line in slices (see LongLine).
extern const wxString kTextLead;
extern const wxString kUndecodableTextLead;
extern const wxString kBlockEnd;
extern const wxString kNoTextEnd;
extern const wxString kFailureStart;
extern const wxString kFailureFieldEnd;
extern const wxString kFailureEnd;

struct AlarmBlock
{
    wxString text;
    bool textDecoded = true;  // false: the text field was no valid hex and is shown raw
};

// Builds the block of one alarm line. Missing labelled fields show empty; a
// text field that is no valid hex is shown as received and marked.
AlarmBlock buildAlarmBlock(const AlarmLayout& layout, const wxArrayString& fields);

wxString buildFailureBlock(const wxArrayString& fields);

// Where the words of an alarm block stand in it: what buildAlarmBlock put
// between the quote of kTextLead and that of the kBlockEnd that closes the
// block, quotes and line ends of their own included.
struct AlarmWordsPlace
{
    size_t begin;
    size_t length;
};

// The place of the words of `block`, as an alarm view shows it or as built.
// None for a block without them: a failure report, a Log line, or an alarm
// whose text was undecodable and is shown raw.
std::optional<AlarmWordsPlace> findAlarmWords(const wxString& block);
