#include "input_end_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

// The thread waits for standard input and for the reading end of a pipe of
// its own at once; the destructor closes the pipe's writing end, which wakes
// it wherever it is, before or inside its wait.
struct InputEndWatch::Thread
{
    int wakeRead = -1;
    int wakeWrite = -1;
    std::thread thread;
};

namespace
{
// True once standard input has ended, or cannot be read; false when `wake`
// has woken the thread first.
bool waitForEndOfInput(int wake)
{
    char buffer[512];
    for (;;)
    {
        pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return true;
        }
        if (watched[1].revents != 0)
            return false;
        if (watched[0].revents & POLLNVAL)
            return true;
        if (watched[0].revents == 0)
            continue;
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (count <= 0)
            return true;
    }
}
}  // namespace

void InputEndWatch::openClosedInput()
{
    if (::fcntl(STDIN_FILENO, F_GETFD) == -1 && errno == EBADF)
        ::open("/dev/null", O_RDONLY);  // the lowest free descriptor: standard input's
}

InputEndWatch::InputEndWatch(std::function<void()> onEnd) : m_thread(std::make_unique<Thread>())
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot watch standard input");
    m_thread->wakeRead = ends[0];
    m_thread->wakeWrite = ends[1];
    m_thread->thread = std::thread([wake = ends[0], onEnd = std::move(onEnd)] {
        if (waitForEndOfInput(wake))
            onEnd();
    });
}

InputEndWatch::~InputEndWatch()
{
    ::close(m_thread->wakeWrite);
    m_thread->thread.join();
    ::close(m_thread->wakeRead);
}
