#include "private_display.h"

#include "child_process.h"
#include "temporary_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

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
    // While it looks for a free display Xvfb reports every one that is taken;
    // what it says is shown only if it does not come up.
    std::FILE* const outputFile = std::tmpfile();
    if (!outputFile)
        throw std::runtime_error("private display: no file for the server's output");
    const int output = ::fileno(outputFile);
    const char* const screen = std::getenv("PELVARO_TEST_SCREEN");
    m_pid = startChild({"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-nolisten", "tcp", "-screen", "0",
                        screen ? screen : "1280x1024x24"},
                       {-1, output, output, {pipeEnds[1]}, {}});
    ::close(pipeEnds[1]);
    const std::string number = m_pid > 0 ? readDisplayNumber(pipeEnds[0]) : "";
    ::close(pipeEnds[0]);
    if (number.empty())
    {
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        const std::string said = contentsOf(outputFile);
        std::fclose(outputFile);
        throw std::runtime_error("cannot start an X server of our own (is the package xvfb installed?): " + said);
    }
    std::fclose(outputFile);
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
