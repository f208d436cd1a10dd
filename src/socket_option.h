#pragma once

#include <wx/socket.h>

// What each system's socket_tuning file shares (socket_tuning.cpp).

// Sets an option of the system's own that takes an int, below the toolkit's
// reach.
void setIntOption(wxSocketBase& socket, int level, int name, int value);

// The system's names for the socket's own level and the size of its send
// buffer (SOL_SOCKET, SO_SNDBUF), which each system's headers define.
extern const int kSocketLevel;
extern const int kSendBufferOption;
