#pragma once

#include "line_framer.h"

#include <wx/string.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <vector>

// Text for a view, and what the program counts of a view's text while it
// appends and trims it; none of it needs a window.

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
// over-long line) count into the note of its last run, which goes before the
// line end that closes the text, if one does.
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

// makeDisplayable for a text that comes in pieces: take() after the pieces
// gives what makeDisplayable gives for all of them at once. It holds what a
// view is shown of the text, at most kMaxDisplayLines lines, however long
// the text, so that a line of megabytes can be made fit in slices.
class DisplayableText
{
public:
    void add(const wxString& text);
    // Bytes as ISO-8859-1 characters, as the wire's text maps to wxString.
    void addBytes(const char* bytes, size_t size);
    // What is shown of all that was added, `leftOutAtEnd` as makeDisplayable
    // takes it; starts afresh.
    wxString take(size_t leftOutAtEnd = 0);

private:
    void addChar(wxUniChar ch);
    void endLine();
    void put(wxUniChar ch);
    void put(const wxString& text);

    wxString m_head;  // the first lines, up to the first that may be left out
    size_t m_headLineEnds = 0;
    wxString m_tail;  // the last lines since, as many as may be kept at the end
    size_t m_tailLineEnds = 0;
    size_t m_lineEnds = 0;  // in all that was shown
    size_t m_run = 0;
    size_t m_leftOut = 0;
    bool m_afterCr = false;
    // A line end waits for what follows: the one that closes the text takes
    // the note of what never arrived.
    bool m_lineEndWaiting = false;
};

// A view that grew without end would, over months or in a flood, take all
// memory and lose every alarm on screen with the program. So each view keeps
// the newest text: past either limit its oldest lines go down to the kept
// size. They go in slices, spread over the event loop's idle turns: removing
// half a million lines at once held the event loop for up to a third of a
// second.
struct ViewLimits
{
    size_t maxLines;
    size_t maxChars;
    size_t keptLines;
    size_t keptChars;
};

// What GTK's text view holds costs about 187 bytes a line and 1.2 bytes a
// character (measured with the soak bench, with short lines at these limits
// and with 900-character texts at reduced ones; fragmentation after trims
// included). Every view at both of its limits then takes
// 6.7 M lines * 187 B + 144 M characters * 1.2 B = 1.43 GB, below the 1.5 GB
// ceiling over start-up. The line limits were set first; the character limits
// take what room is left. At one alarm a second with 160-character texts
// (236 to 271 characters a block) an alarm page keeps 1.7 to 2 days; the Log
// keeps about five days of one echoed 50-character line a second.
constexpr ViewLimits kAlarmViewLimits = {1900000, 40000000, 1400000, 30000000};
constexpr ViewLimits kLogViewLimits = {1000000, 24000000, 750000, 18000000};

constexpr size_t kBytesPerViewLine = 187;
constexpr size_t kBytesPerTenViewChars = 12;
constexpr size_t kMostViewBytes = 1500000000;

constexpr size_t bytesAtBothLimits(const ViewLimits& limits)
{
    return limits.maxLines * kBytesPerViewLine + limits.maxChars * kBytesPerTenViewChars / 10;
}

// A trim never takes the block just appended, so a view holds at most one
// block more than its limits: one of kMaxDisplayLines lines, each of them as
// long as a shown line gets (1.47 MB).
constexpr size_t kBytesOfTheLongestBlock =
    kMaxDisplayLines * (kBytesPerViewLine + kMostDisplayLineChars * kBytesPerTenViewChars / 10);
// A line of megabytes is handled in slices (see LongLine), and nothing more
// is read meanwhile: it holds the framer's bytes of it (half as much again
// while they grow to the limit) and what the views are shown of it, a block
// and a note, in wide characters.
constexpr size_t kBytesOfTheLongestLine =
    LineFramer::kMaxLineBytes * 3 / 2 + 2 * kMaxDisplayLines * kMostDisplayLineChars * sizeof(wxChar);
// On Windows, a hidden alarm page's text may also wait in the program while
// a flood lasts (ViewTable::showGatheredUntil): at most the view's kept size
// beyond what its control holds, 60 MB a view in UTF-16. The figures above
// are GTK's; the Windows edit control's own cost has not been measured.
static_assert(3 * bytesAtBothLimits(kAlarmViewLimits) + bytesAtBothLimits(kLogViewLimits) +
                      4 * kBytesOfTheLongestBlock + kBytesOfTheLongestLine <=
                  kMostViewBytes,
              "every view at both of its limits, with a longest block over them, and the longest line being "
              "handled must fit below the memory ceiling");

// The most text between two marks, and so the most that one slice removes,
// up to the end of the block that reaches it. A single block longer than that
// is cut whole, in one slice; only a hostile server's line of megabytes makes
// one. In slices of so much, no turn of the event loop that cut one took
// longer than 60 ms, its appending included (soak bench).
constexpr size_t kMostLinesASlice = 8192;
constexpr size_t kMostCharsASlice = 1000000;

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

// Text for a view, made of blocks (an alarm, a failure report, a Log line or
// note), with the end of each: the places where the view may start. The text
// itself cannot say where a block ends, since an alarm text may hold empty
// lines.
class BlockText
{
public:
    // Appends one block of text ready for a view.
    void add(const wxString& shown);
    void clear();
    // Takes out the blocks that end within the first `chars` characters, and
    // at least the first block.
    BlockText takeFront(size_t chars);
    // Drops the oldest blocks until the rest has at most `lineEnds` line
    // ends and `chars` characters, or is the newest block alone; returns the
    // line ends dropped.
    size_t dropOldestBeyond(size_t lineEnds, size_t chars);
    bool empty() const { return m_text.empty(); }
    const wxString& text() const { return m_text; }
    size_t lineEnds() const { return m_lineEnds; }
    // The offset after each block in text(), in ascending order.
    const std::vector<size_t>& blockEnds() const { return m_blockEnds; }

private:
    // Takes out the first `blocks` blocks, which end at `cut`.
    void eraseFront(size_t blocks, size_t cut);

    wxString m_text;
    std::vector<size_t> m_blockEnds;
    size_t m_lineEnds = 0;
};

// How much text a view takes in a given time, at the pace of its last
// append. Before the first, a piece of kFirstChars characters.
//
// An append also costs time of its own, which grows with the text the view
// holds (Windows' text view under Wine took 5 ms at 4 million characters and
// 70 ms at 30 million for five lines). Where that alone is more than a turn,
// pieces of a turn's time would shrink to a block each, and the view would
// fall ever further behind a flood: so a turn's first piece is at least a
// kMostPiecesAtOnce'th of what was waiting when the last text came.
class AppendPace
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kFirstChars = 16384;
    static constexpr size_t kMostPiecesAtOnce = 4;

    // `chars` characters wait to be appended, the text that came last included.
    void waiting(size_t chars) { m_leastPiece = chars / kMostPiecesAtOnce; }
    size_t charsFitting(Clock::duration time) const;
    // What a turn's first append takes: what fits in `time`, and at least
    // the least piece.
    size_t charsOfFirstPiece(Clock::duration time) const { return std::max(charsFitting(time), m_leastPiece); }
    void appended(size_t chars, Clock::duration took);

private:
    double m_charsPerTick = 0;  // 0 until the first append
    size_t m_leastPiece = 0;
};

// What a view holds, as counted by the program while it appends, and the
// block starts where its oldest text may be cut, oldest first. A mark is set
// at the first block end after about every eighth of the room between the
// kept size and the limit, or every slice where that is less, so that cutting
// at one keeps the oldest block whole and leaves the view well below its
// limits.
struct ViewFill
{
    size_t lineEnds = 0;
    size_t chars = 0;
    bool endsWithLineEnd = true;
    std::deque<ViewMark> marks;

    void add(const wxString& shown);
    // Where the next piece of `shown` from `begin` ends, to be appended and
    // added: at the first block end at which a mark is due, or at the end of
    // `shown`.
    size_t endOfPiece(const BlockText& shown, size_t begin, const ViewLimits& limits) const;
    // Whether a mark is due where the text added last ends.
    bool markIsDue(const ViewLimits& limits) const;
    // Sets a mark where the text added last ends, at the control's `position`.
    void mark(long position) { marks.push_back({lineEnds, chars, position}); }
};

bool needsTrimming(const ViewFill& fill, const ViewLimits& limits);

// A trim of one view, decided from its counts alone: it starts once the view
// is past a limit and removes the oldest text, a mark at a time, through the
// first mark that leaves the view at its kept size, or as near to it as the
// marks allow.
class ViewTrim
{
public:
    // Starts a trim when `fill` is past a limit and none is under way. The
    // text after the last mark before the view's end is never part of it.
    void startIfDue(const ViewFill& fill, const ViewLimits& limits);
    bool underWay() const { return m_marksToGo > 0; }
    // Takes the text before the oldest mark off `fill` and returns that mark,
    // whose position is where the view is to be cut. Only while under way.
    ViewMark takeSlice(ViewFill& fill);
    // Takes all of `fill` off, and `neverShown` line ends of newer text that
    // were dropped before they reached the view, as a trim that ends at once,
    // with what a trim under way had removed.
    void takeAll(ViewFill& fill, size_t neverShown);
    // The lines removed by trims that ended since the last call.
    size_t takeEndedTrimLines();

private:
    size_t m_marksToGo = 0;
    size_t m_linesRemoved = 0;
    size_t m_endedTrimLines = 0;
};
