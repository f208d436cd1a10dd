#include "view_trimming.h"

#include <algorithm>

void ViewFill::add(const wxString& shown)
{
    if (shown.empty())
        return;
    lineEnds += static_cast<size_t>(std::count(shown.begin(), shown.end(), '\n'));
    chars += shown.length();
    endsWithLineEnd = shown.Last() == '\n';
}

void liftNativeTextLimit(wxTextCtrl& view)
{
#ifdef __WXMSW__
    // The Windows edit control takes 30,000 characters unless told otherwise,
    // and the toolkit's way of raising that limit when an append does not fit
    // cuts or doubles the appended text. GTK's view has no such limit and
    // takes none (SetMaxLength asserts there for a multi-line view).
    view.SetMaxLength(0);
#else
    (void)view;
#endif
}

bool needsTrimming(const ViewFill& fill, const ViewLimits& limits)
{
    return fill.lineEnds > limits.maxLines || fill.chars > limits.maxChars;
}

namespace
{
// The first line that must stay for the view to keep no more characters than
// `limits` allow.
long firstLineForChars(const wxTextCtrl& view, long lastPosition, const ViewLimits& limits)
{
    if (static_cast<size_t>(lastPosition) <= limits.keptChars)
        return 0;
    long column = 0;
    long line = 0;
    if (!view.PositionToXY(lastPosition - static_cast<long>(limits.keptChars), &column, &line))
        return 0;
    return column == 0 ? line : line + 1;
}

// Alarm and failure blocks end in an empty line: cutting just after one keeps
// the oldest block whole, where one comes soon enough.
long startOfNextBlock(const wxTextCtrl& view, long line)
{
    const long kLinesToLook = 1000;
    for (long candidate = line; candidate < line + kLinesToLook; ++candidate)
    {
        const int previousLength = view.GetLineLength(candidate - 1);
        if (previousLength < 0)
            break;
        // The empty line after the last line end is no block to keep.
        if (previousLength == 0 && view.XYToPosition(0, candidate) >= 0)
            return candidate;
    }
    return line;
}
}  // namespace

size_t trimOldestLines(wxTextCtrl& view, ViewFill& fill, const ViewLimits& limits)
{
    const long lastPosition = view.GetLastPosition();
    const long forLines = fill.lineEnds > limits.keptLines ? static_cast<long>(fill.lineEnds - limits.keptLines) : 0;
    long firstKept = std::max(forLines, firstLineForChars(view, lastPosition, limits));
    if (firstKept == 0)
        return 0;
    firstKept = startOfNextBlock(view, firstKept);
    // Past the last line, everything goes.
    long cut = view.XYToPosition(0, firstKept);
    if (cut < 0)
        cut = lastPosition;
    view.Remove(0, cut);
    fill.lineEnds = fill.lineEnds > static_cast<size_t>(firstKept) ? fill.lineEnds - firstKept : 0;
    fill.chars = static_cast<size_t>(view.GetLastPosition());
    return static_cast<size_t>(firstKept);
}

wxString buildTrimmedNote(const wxString& page, size_t lines)
{
    return wxString::FromUTF8("Pelvaro: ") + wxString::Format("%zu", lines) +
           wxString::FromUTF8(" ältere Zeilen der Seite ") + page +
           wxString::FromUTF8(" entfernt, damit der Speicher reicht.\n");
}
