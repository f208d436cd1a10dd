#pragma once

#include <wx/arrstr.h>
#include <wx/tokenzr.h>

// The fields wxStringTokenizer gives with its default rules: the reference the
// program's own one-pass split must match, field for field.
inline wxArrayString tokenizerFields(const wxString& line)
{
    wxArrayString fields;
    wxStringTokenizer tokenizer(line, ":", wxTOKEN_DEFAULT);
    while (tokenizer.HasMoreTokens())
        fields.Add(tokenizer.GetNextToken());
    return fields;
}
