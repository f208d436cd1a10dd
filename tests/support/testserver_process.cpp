#include "testserver_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

const char* const kTestServerPath = BRENVAD_TESTSERVER_PATH;

TestServerProcess::TestServerProcess(const std::vector<std::string>& args)
{
    // Close-on-exec, so that no other child holds the write end and delays its end.
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> argv = {kTestServerPath, "--host", "127.0.0.1", "--port", "0"};
    argv.insert(argv.end(), args.begin(), args.end());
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
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execv(pointers[0], pointers.data());
        std::_Exit(127);
    }
    ::close(pipeEnds[1]);
    if (m_pid < 0)
    {
        ::close(pipeEnds[0]);
        throw std::runtime_error("fork failed");
    }
    m_reader = std::thread([this, pipe = pipeEnds[0]] { collectOutput(pipe); });
}

TestServerProcess::~TestServerProcess()
{
    stop();
}

int TestServerProcess::waitForExit(int timeoutMs)
{
    for (int waited = 0; !m_ended && waited <= timeoutMs; waited += 10)
    {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            ended(status);
            break;
        }
        ::usleep(10000);
    }
    return m_ended ? m_status : -1;
}

int TestServerProcess::stop()
{
    if (!m_ended)
    {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        ended(status);
    }
    return m_status;
}

void TestServerProcess::ended(int waitStatus)
{
    m_ended = true;
    m_status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    // The process is gone, but its last words may still sit in the pipe: the
    // output is whole only once the reader has met the end of the pipe.
    m_reader.join();
}

std::uint16_t TestServerProcess::port() const
{
    const std::string marker = "listening on 127.0.0.1:";
    const std::string text = output();
    const size_t at = text.find(marker);
    // The number counts only once the line is complete, not cut by a read.
    if (at == std::string::npos || text.find('\n', at) == std::string::npos)
        return 0;
    return static_cast<std::uint16_t>(std::strtoul(text.c_str() + at + marker.size(), nullptr, 10));
}

std::string TestServerProcess::output() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_output;
}

void TestServerProcess::collectOutput(int pipe)
{
    char buffer[4096];
    for (;;)
    {
        const ssize_t count = ::read(pipe, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_output.append(buffer, static_cast<size_t>(count));
    }
    ::close(pipe);
}
