#pragma once

#include <string>

// The account that a login must bring, as ISO-8859-1 bytes.
struct Account
{
    std::string user;
    std::string password;
};

struct Reply
{
    std::string line;  // sent back, line end included
    std::string log;   // for the server's log; a login's password is masked
};

// Answers one client command line with a line whose code no alarm or failure
// uses, so that the client's server echo shows the round trip.
Reply replyToCommand(const std::string& line, const Account& account, size_t clientCount);
