#include "input_end_watch.h"

#include <windows.h>

#include <atomic>
#include <system_error>

// The thread reads standard input with ReadFile, which nothing can wake but
// CancelSynchronousIo; a stop flag catches the thread between two reads.
struct InputEndWatch::Thread
{
    static DWORD WINAPI watch(void* context);

    std::function<void()> onEnd;
    std::atomic<bool> stopping{false};
    HANDLE handle = nullptr;
};

DWORD WINAPI InputEndWatch::Thread::watch(void* context)
{
    Thread& thread = *static_cast<Thread*>(context);
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    char buffer[512];
    DWORD count = 0;
    while (!thread.stopping && input && input != INVALID_HANDLE_VALUE &&
           ::ReadFile(input, buffer, sizeof buffer, &count, nullptr) && count > 0)
    {
    }
    // A read that was cancelled ended no input.
    if (!thread.stopping)
        thread.onEnd();
    return 0;
}

namespace
{
// Cancelling takes no effect before the thread is inside its read, so it is
// repeated until the thread has ended, for up to this many rounds of 10 ms.
constexpr int kCancelRounds = 100;
}  // namespace

// A Windows program without standard input has no handle for it, which the
// watch takes for the end of its input.
void InputEndWatch::openClosedInput() {}

InputEndWatch::InputEndWatch(std::function<void()> onEnd) : m_thread(std::make_unique<Thread>())
{
    m_thread->onEnd = std::move(onEnd);
    m_thread->handle = ::CreateThread(nullptr, 0, Thread::watch, m_thread.get(), 0, nullptr);
    if (!m_thread->handle)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot watch standard input");
}

InputEndWatch::~InputEndWatch()
{
    m_thread->stopping = true;
    for (int round = 0; round < kCancelRounds; ++round)
    {
        ::CancelSynchronousIo(m_thread->handle);
        if (::WaitForSingleObject(m_thread->handle, 10) == WAIT_OBJECT_0)
        {
            ::CloseHandle(m_thread->handle);
            return;
        }
    }
    // Not every input can be cancelled: under Wine, one that is a pipe or a
    // terminal of the system below it cannot. The thread is then left in its
    // read, which the process's end ends; Windows runs no leak checker that
    // would see it, and the thread touches nothing of the program but the
    // stop flag and `onEnd`, which therefore stay.
    m_thread.release();
}
