#pragma once

#include <wx/socket.h>

// Asks the operator for the brenvad server's address and port, in two
// prompts, and gives them to `address`. False if either answer is empty or
// cannot be set.
bool askForServerAddress(wxIPV4address& address);
