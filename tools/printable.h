#pragma once

#include <string>

// `bytes` from a client or a script as they may go into the log: printable
// ASCII as it is, a backslash doubled, every other byte as \xHH. Raw control
// bytes would drive the operator's terminal (retitle it, clear it), and the
// protocol's ISO-8859-1 bytes are not the terminal's encoding anyway.
std::string printable(const std::string& bytes);
