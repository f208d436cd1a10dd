#include "private_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace
{
// Reads what Xvfb writes to `fd` up to the line end: the display number, once
// the server accepts connections. Empty if it ended first.
std::string readDisplayNumber(int fd)
{
    std::string number;
    char byte;
    for (;;)
    {
        const ssize_t count = ::read(fd, &byte, 1);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || byte == '\n')
            return number;
        number += byte;
    }
}
}  // namespace

PrivateDisplay::PrivateDisplay()
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("private display: pipe failed");
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-nolisten", "tcp",
                                     "-screen", "0", "1280x1024x24"};
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            std::_Exit(127);
        ::fcntl(pipeEnds[1], F_SETFD, 0);
        ::execvp(pointers[0], pointers.data());
        std::_Exit(127);
    }
    ::close(pipeEnds[1]);
    const std::string number = m_pid > 0 ? readDisplayNumber(pipeEnds[0]) : "";
    ::close(pipeEnds[0]);
    if (number.empty())
    {
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        throw std::runtime_error("cannot start an X server of our own: is Xvfb (package xvfb) installed?");
    }
    m_name = ":" + number;
    ::setenv("DISPLAY", m_name.c_str(), 1);
    // The server asks for no cookie; one for another server must not be offered.
    ::setenv("XAUTHORITY", "/dev/null", 1);
    ::setenv("GDK_BACKEND", "x11", 1);
}

PrivateDisplay::~PrivateDisplay()
{
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
}
