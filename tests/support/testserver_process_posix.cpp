#include "testserver_process.h"

#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

struct TestServerProcess::Child
{
    pid_t pid = -1;
    int input = -1;  // the write end of the server's standard input
};

namespace
{
struct Pipe
{
    Pipe()
    {
        // Close-on-exec, so that no other child holds an end and delays its end.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
    }

    int readEnd() const { return ends[0]; }
    int writeEnd() const { return ends[1]; }

    int ends[2] = {-1, -1};
};

// What a reader thread reads from `pipe`, which it closes at the end.
std::function<size_t(char*, size_t)> readerOf(int pipe)
{
    return [pipe](char* buffer, size_t size) -> size_t {
        for (;;)
        {
            const ssize_t count = ::read(pipe, buffer, size);
            if (count < 0 && errno == EINTR)
                continue;
            if (count > 0)
                return static_cast<size_t>(count);
            ::close(pipe);
            return 0;
        }
    };
}

int exitStatusOf(int waitStatus)
{
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

double secondsOf(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double cpuSecondsOf(const rusage& usage)
{
    return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

// Runs in the child before the exec: the server starts as a shell would
// start it, with SIGPIPE not ignored whatever the test process does.
void prepareChild(int descriptorLimit)
{
    ::signal(SIGPIPE, SIG_DFL);
    if (descriptorLimit <= 0)
        return;
    const rlimit limit{static_cast<rlim_t>(descriptorLimit), static_cast<rlim_t>(descriptorLimit)};
    ::setrlimit(RLIMIT_NOFILE, &limit);
}
}  // namespace

TestServerProcess::TestServerProcess(const std::vector<std::string>& args, Streams streams, int descriptorLimit)
    : m_child(std::make_unique<Child>())
{
    const bool apart = streams != Streams::Together;
    const Pipe input;
    const Pipe output;
    const Pipe errors = apart ? Pipe() : output;
    std::vector<std::string> argv = argumentsWith(args);
    argv.insert(argv.begin(), BRENVAD_TESTSERVER_PATH);
    ChildStreams childStreams{input.readEnd(), output.writeEnd(), errors.writeEnd(), {}, {}};
    // Under AddressSanitizer the server unwinds by its frame pointers at each
    // allocation, also when the tests are run with full unwinding for longer
    // leak stacks: it is built with them and has no GUI libraries to unwind
    // through. Full unwinding made it some 13 times slower, and a flood of
    // commands took it past the tests' time under load.
    if (const char* options = std::getenv("ASAN_OPTIONS"))
        childStreams.environment.push_back(std::string("ASAN_OPTIONS=") + options + ":fast_unwind_on_malloc=1");
    m_child->pid = startChild(argv, childStreams, [descriptorLimit] { prepareChild(descriptorLimit); });
    ::close(input.readEnd());
    ::close(output.writeEnd());
    if (apart)
        ::close(errors.writeEnd());
    if (streams == Streams::OutputClosed)
        ::close(output.readEnd());
    m_child->input = input.writeEnd();
    if (m_child->pid < 0)
    {
        closeInput();
        if (streams != Streams::OutputClosed)
            ::close(output.readEnd());
        if (apart)
            ::close(errors.readEnd());
        throw std::runtime_error("cannot start the test server");
    }
    if (streams != Streams::OutputClosed)
        startReader(m_output, readerOf(output.readEnd()));
    if (apart)
        startReader(m_errors, readerOf(errors.readEnd()));
}

TestServerProcess::~TestServerProcess()
{
    stop();
    closeInput();
}

int TestServerProcess::waitForExit(int timeoutMs)
{
    for (int waited = 0; !m_ended && waited <= timeoutMs; waited += 10)
    {
        int status = 0;
        rusage usage{};
        if (::wait4(m_child->pid, &status, WNOHANG, &usage) == m_child->pid)
        {
            ended(exitStatusOf(status), cpuSecondsOf(usage));
            break;
        }
        ::usleep(10000);
    }
    return m_ended ? m_status : -1;
}

int TestServerProcess::stopWithSignal(int signal)
{
    if (!m_ended)
    {
        ::kill(m_child->pid, signal);
        int status = 0;
        rusage usage{};
        ::wait4(m_child->pid, &status, 0, &usage);
        ended(exitStatusOf(status), cpuSecondsOf(usage));
    }
    return m_status;
}

void TestServerProcess::killAndWait()
{
    stopWithSignal(SIGKILL);
}

void TestServerProcess::closeInput()
{
    if (m_child->input < 0)
        return;
    ::close(m_child->input);
    m_child->input = -1;
}

std::uintmax_t TestServerProcess::peakMemoryBytes() const
{
    // Linux's peak resident set; other systems have no such file.
    std::ifstream status("/proc/" + std::to_string(m_child->pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
        {
            std::istringstream fields(line.substr(6));
            std::uintmax_t kib = 0;
            fields >> kib;
            return kib * 1024;
        }
    return 0;
}
