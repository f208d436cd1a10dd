#include "spoken_block.h"

#include <wx/arrstr.h>
#include <wx/tokenzr.h>

namespace
{
const wxString kWordsStart = "Text: '";

// The block's lines that hold anything.
wxArrayString linesOf(const wxString& block)
{
    return wxStringTokenize(block, "\n", wxTOKEN_STRTOK);
}

// The words of an alarm's text line, or nothing for another line.
bool wordsOf(const wxString& line, wxString& words)
{
    if (!line.StartsWith(kWordsStart) || !line.EndsWith("'") || line.length() <= kWordsStart.length())
        return false;
    words = line.substr(kWordsStart.length(), line.length() - kWordsStart.length() - 1);
    return true;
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
    for (size_t index = 1; index < lines.size(); ++index)
    {
        wxString words;
        if (wordsOf(lines[index], words))
            return words.empty() ? lines[0] : sentence(words) + " " + lines[0];
    }
    return wxJoin(lines, ' ', '\0');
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
