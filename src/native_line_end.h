#pragma once

#include <wx/string.h>
#include <wx/textbuf.h>

#include <string>

// The platform's text line end, as the toolkit writes text in its native
// mode (a text stream in wxEOL_NATIVE mode, a text file): CR LF on Windows,
// LF elsewhere.
inline const std::string kNativeLineEnd = wxString(wxTextBuffer::GetEOL()).ToStdString();
