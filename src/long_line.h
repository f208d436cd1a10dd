#pragma once

#include "line_framer.h"
#include "server_lines.h"
#include "view_text.h"

#include <wx/string.h>

#include <cstddef>
#include <vector>

// From so many bytes on, a line is handled by LongLine, in slices over the
// event loop's turns: handled whole, a line of 16 MiB held the loop for some
// 300 ms and took 300 MB on the way, in wide copies of the line, its fields
// and its decoded text.
constexpr size_t kLongLineBytes = 256 * 1024;
// About how many of its bytes a slice of a long line handles.
constexpr size_t kLongLineSliceBytes = 256 * 1024;

// One server line handled in slices: it shows what the line handled whole
// shows (the same blocks, notes and counts), built straight from its bytes
// into what the views are shown of it, so that it holds no more than the
// line and that.
class LongLine
{
public:
    // `showOther`: whether a line of no alarm code is shown in the Log.
    LongLine(FramedLine line, bool showOther);
    // Its parts point into it.
    LongLine(const LongLine&) = delete;
    LongLine& operator=(const LongLine&) = delete;

    LineKind kind() const { return m_kind; }
    // The line's first field.
    const wxString& code() const { return m_code; }
    size_t bytesCut() const { return m_line.bytesCut; }
    const FramedLine& line() const { return m_line; }

    // Handles about `bytes` more of the line; true once it is all handled.
    bool advance(size_t bytes);
    // Once all is handled, what it shows, made fit for a view: the block for
    // the view of its kind (the Log for a failure or a line of no alarm code,
    // empty if such a line is not shown there),
    wxString takeBlock();
    // and the note for the Log on an alarm text that is no valid hex, or
    // nothing.
    wxString takeNote();

private:
    // How a part of the line is shown: as its text, as the fields of a
    // failure report, or decoded from hex up to its first zero byte.
    enum class Reading { Text, FailureFields, Hex };
    // A fixed text, or the line's bytes from `begin` to `end`, for the block
    // or for the note.
    struct Part
    {
        const wxString* fixed;
        size_t begin;
        size_t end;
        Reading reading;
        DisplayableText* into;
    };

    void addFixed(const wxString& text, DisplayableText& into);
    void addBytes(size_t begin, size_t end, Reading reading, DisplayableText& into);
    void planAlarm(const AlarmLayout& layout, size_t fieldsEnd);
    // Handles at most `bytes` of the part; their count, 0 once it is done.
    size_t advancePart(Part& part, size_t bytes);

    FramedLine m_line;
    LineKind m_kind = LineKind::Other;
    wxString m_code;
    bool m_showOther;
    std::vector<Part> m_parts;
    size_t m_nextPart = 0;
    DisplayableText m_block;
    DisplayableText m_note;
};
