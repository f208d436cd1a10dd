#pragma once

#include "command_backlog.h"

#include <wx/socket.h>

// The command backlog's way onto a socket that never waits, with what the
// system can say of the connection below the toolkit.
class SocketCommandLink : public CommandLink
{
public:
    explicit SocketCommandLink(wxSocketBase& socket) : m_socket(socket) {}

    std::size_t write(const char* bytes, std::size_t size) override;
    std::size_t roomForSending(std::size_t unknown) override;
    bool countUnacknowledged(std::size_t& bytes) override;

private:
    wxSocketBase& m_socket;
};
