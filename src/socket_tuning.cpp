#include "socket_tuning.h"

#include "socket_option.h"

void setIntOption(wxSocketBase& socket, int level, int name, int value)
{
    socket.SetOption(level, name, &value, sizeof value);
}

void limitSendBuffer(wxSocketBase& socket, size_t bytes)
{
    setIntOption(socket, kSocketLevel, kSendBufferOption, static_cast<int>(bytes));
}
