#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <string>

// Wire bytes and wxString map one to one through ISO-8859-1.
wxString convertBytesToText(const std::string& bytes);
// False, leaving `bytes` empty, when the text holds a character above U+00FF.
bool convertTextToBytes(const wxString& text, std::string& bytes);

// A text view lays out each paragraph as a whole, in time that grows with the
// square of its length: a 100,000-character line takes it half a minute. So
// text for a view keeps paragraphs short: a run without a line end is broken
// every kDisplayBreakEvery characters, and past kMaxDisplayRun characters the
// rest of the run is left out with a note that says how much. The NUL
// character, which a text view cannot hold, is shown as a visible sign. A CR,
// with or without an LF after it, is shown as one LF: the views break the line
// at a lone CR too, and the Windows one reads it back as an LF, so only thus
// does a view hold the text and the line ends that the program counts.
// `leftOutAtEnd` characters that never reached `text` (the cut end of an
// over-long line) count into the note of its last run.
// Every line costs the view memory and layout time of its own, however
// short: a text of millions of line ends would take a view past its limits
// in one block. So past kMaxDisplayLines line ends, that of the note
// included, the text keeps its first lines and its last kDisplayTailLines (an
// alarm block's closing quote and empty line), with a line in between that
// says how many lines it left out.
constexpr size_t kDisplayBreakEvery = 1000;
constexpr size_t kMaxDisplayRun = 64 * 1000;
constexpr size_t kMaxDisplayLines = 1000;
constexpr size_t kDisplayTailLines = 2;
// The most characters of a shown line: a broken run's last piece and the
// note of what it left out, and the line end.
constexpr size_t kMostDisplayLineChars = kDisplayBreakEvery + 64 + 1;
wxString makeDisplayable(const wxString& text, size_t leftOutAtEnd = 0);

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

struct AlarmBlock
{
    wxString text;
    bool textDecoded = true;  // false: the text field was no valid hex and is shown raw
};

// Builds the block of one alarm line. Missing labelled fields show empty; a
// text field that is no valid hex is shown as received and marked.
AlarmBlock buildAlarmBlock(const AlarmLayout& layout, const wxArrayString& fields);

wxString buildFailureBlock(const wxArrayString& fields);
