#pragma once

#include <wx/string.h>
#include <wx/textctrl.h>

#include <cstddef>
#include <deque>

// A view that grew without end would, over months or in a flood, take all
// memory and lose every alarm on screen with the program. So each view keeps
// the newest text: past either limit its oldest lines go, in one large chunk,
// down to the kept size.
struct ViewLimits
{
    size_t maxLines;
    size_t maxChars;
    size_t keptLines;
    size_t keptChars;
};

// A week at one alarm a second is 604,800 blocks of three lines, 1,814,400
// lines, on each alarm page; at up to 290 characters a block, 175 million
// characters. With the server echo on, the Log view gets a week of one line a
// second, 604,800 lines of up to 190 characters. All stay below the limits,
// so such a week is never trimmed; the limits hold the memory of all four
// views below a fixed ceiling, since each line costs the text view about
// 200 bytes.
constexpr ViewLimits kAlarmViewLimits = {1900000, 180000000, 1400000, 135000000};
constexpr ViewLimits kLogViewLimits = {1000000, 120000000, 750000, 90000000};

// A line start in a view: what the program had appended before it, and the
// control's own position of it. Positions are taken from the control, since
// not every control counts a line end as one character (Windows' counts two),
// and its line numbers count the lines that it wraps.
struct ViewMark
{
    size_t lineEnds;
    size_t chars;
    long position;
};

// What a view holds, as counted by the program while it appends, and the
// line starts where its oldest text may be cut, oldest first. A mark is set
// about every eighth of the room between the kept size and the limit, at the
// start of a block where it can be, so that cutting at one keeps the oldest
// block whole and leaves the view well below its limits.
struct ViewFill
{
    size_t lineEnds = 0;
    size_t chars = 0;
    bool endsWithLineEnd = true;
    std::deque<ViewMark> marks;

    void add(const wxString& shown);
};

// Lifts the native control's own limit on how much text `view` takes, so
// that only the limits above ever cut what it shows.
void liftNativeTextLimit(wxTextCtrl& view);

// Appends `shown` to `view`, in as many pieces as it needs marks.
void appendToView(wxTextCtrl& view, ViewFill& fill, const wxString& shown, const ViewLimits& limits);

bool needsTrimming(const ViewFill& fill, const ViewLimits& limits);

// Removes the oldest whole lines of `view` down to the kept size, or as near
// to it as its marks allow, and returns how many it removed.
size_t trimOldestLines(wxTextCtrl& view, ViewFill& fill, const ViewLimits& limits);

// The Log view line that says how many older lines of `page` were removed.
wxString buildTrimmedNote(const wxString& page, size_t lines);
