#pragma once

#include <string>

// The platform's text line end, as a text stream in wxEOL_NATIVE mode or a C++
// stream in text mode writes it: CR LF on Windows, LF elsewhere.
#ifdef _WIN32
inline const std::string kNativeLineEnd = "\r\n";
#else
inline const std::string kNativeLineEnd = "\n";
#endif
