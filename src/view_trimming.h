#pragma once

#include <wx/string.h>
#include <wx/textctrl.h>

#include <cstddef>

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

// What a view holds, as counted by the program while it appends.
struct ViewFill
{
    size_t lineEnds = 0;
    size_t chars = 0;
    bool endsWithLineEnd = true;

    void add(const wxString& shown);
};

// Lifts the native control's own limit on how much text `view` takes, so
// that only the limits above ever cut what it shows.
void liftNativeTextLimit(wxTextCtrl& view);

bool needsTrimming(const ViewFill& fill, const ViewLimits& limits);

// Removes the oldest whole lines of `view` down to the kept size and returns
// how many it removed.
size_t trimOldestLines(wxTextCtrl& view, ViewFill& fill, const ViewLimits& limits);

// The Log view line that says how many older lines of `page` were removed.
wxString buildTrimmedNote(const wxString& page, size_t lines);
