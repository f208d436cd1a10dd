#pragma once

#include <functional>
#include <memory>

// Watches standard input on a thread of its own and calls `onEnd` there once
// the input ends or cannot be read: a way to stop a program that needs no
// signals, which not every system can send to a console program. Whatever
// is read is thrown away. The destructor ends the thread and waits for it,
// whether or not the input has ended, so that no thread outlives the
// program's own end (the leak checkers look at every thread still running
// then).
class InputEndWatch
{
public:
    // A closed standard input is opened on the empty input, which ends at
    // once: its descriptor would otherwise go to the first socket or other
    // descriptor the program opens, and the watch would read from that. Call
    // it before anything opens a descriptor.
    static void openClosedInput();

    explicit InputEndWatch(std::function<void()> onEnd);
    ~InputEndWatch();

    InputEndWatch(const InputEndWatch&) = delete;
    InputEndWatch& operator=(const InputEndWatch&) = delete;

private:
    struct Thread;  // the system's thread and what wakes it
    std::unique_ptr<Thread> m_thread;
};
