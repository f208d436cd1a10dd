#include "socket_command_link.h"

#include "socket_tuning.h"

std::size_t SocketCommandLink::write(const char* bytes, std::size_t size)
{
    m_socket.Write(bytes, size);
    return m_socket.LastWriteCount();
}

std::size_t SocketCommandLink::roomForSending(std::size_t unknown)
{
    return ::roomForSending(m_socket, unknown);
}

bool SocketCommandLink::countUnacknowledged(std::size_t& bytes)
{
    return countUnacknowledgedBytes(m_socket, bytes);
}
