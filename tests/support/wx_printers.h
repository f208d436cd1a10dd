#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <ostream>

// Lets GoogleTest show wxStrings as text in its failure messages.
inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_string() << '"';
}

inline void PrintTo(const wxArrayString& texts, std::ostream* out)
{
    *out << '{';
    for (const wxString& text : texts)
    {
        PrintTo(text, out);
        *out << ' ';
    }
    *out << '}';
}
