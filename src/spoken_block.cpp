#include "spoken_block.h"

#include "server_lines.h"

#include <wx/arrstr.h>
#include <wx/tokenzr.h>

namespace
{
// The block's lines that hold anything.
wxArrayString linesOf(const wxString& block)
{
    return wxStringTokenize(block, "\n", wxTOKEN_STRTOK);
}

// A pause between two things said: the end of a sentence.
wxString sentence(const wxString& text)
{
    return text.empty() || wxString(".!?").Find(text.Last()) != wxNOT_FOUND ? text : text + ".";
}
}  // namespace

wxString spokenBlock(const wxString& block)
{
    const wxArrayString lines = linesOf(block);
    const std::optional<AlarmWordsPlace> place = findAlarmWords(block);
    if (!place)
        return wxJoin(lines, ' ', '\0');
    // Words over several lines are said as one text.
    const wxString words = wxJoin(linesOf(block.Mid(place->begin, place->length)), ' ', '\0');
    return words.empty() ? lines[0] : sentence(words) + " " + lines[0];
}

wxString spokenBlocks(const wxString& text, const std::vector<size_t>& blockEnds)
{
    wxString spoken;
    size_t begin = 0;
    for (size_t index = 0; index < blockEnds.size() && index < kMostSpokenBlocks; ++index)
    {
        const wxString block = spokenBlock(text.substr(begin, blockEnds[index] - begin));
        if (!block.empty())
            spoken += (spoken.empty() ? "" : " ") + block;
        begin = blockEnds[index];
    }
    return spoken;
}
