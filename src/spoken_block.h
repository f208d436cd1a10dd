#pragma once

#include <wx/string.h>

#include <cstddef>
#include <vector>

// What a screen reader is told of a block new in the view the operator is
// in: an alarm's words (see findAlarmWords), on one line, and then its first
// line; any other block's lines, one after another.
wxString spokenBlock(const wxString& block);

// What it is told of the blocks of one append, `blockEnds` the offset after
// each in `text`: the first kMostSpokenBlocks of them, since each thing told
// cuts the one before short.
constexpr size_t kMostSpokenBlocks = 5;
wxString spokenBlocks(const wxString& text, const std::vector<size_t>& blockEnds);
