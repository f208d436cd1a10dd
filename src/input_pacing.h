#pragma once

#include <cstddef>

// When the socket's input is read: not in the input notification itself but
// in the window's next idle turn, one read a turn.
//
// On Windows the toolkit's notifications are posted window messages, and
// Windows hands out posted messages before input, drawing and timers. A read
// that leaves data behind gets a new notification posted at once, so a window
// that read in every notification took no click, drew nothing and fired no
// timer for as long as the server kept sending. An idle turn comes only once
// the event loop has nothing else waiting, so every click, drawing and timer
// that came meanwhile has its turn between two reads. On GTK the notification
// is itself handled in an idle turn, so there the reads keep their pace.
//
// No input is left unread: each read makes the toolkit notify again while
// data is waiting, and a read stays due from the notification until one
// comes back short of its buffer.
class InputPacing
{
public:
    // Input was notified: a read is due at the next idle turn.
    void notified()
    {
        if (!m_ended)
            m_due = true;
    }
    // Whether to read at this idle turn.
    bool readDue() const { return m_due; }
    // A read took `count` bytes into a buffer of `size`. A full buffer may
    // have left data behind: another read is due then.
    void read(size_t count, size_t size) { m_due = !m_ended && count >= size; }
    // The connection has ended and what was left has been read: nothing is
    // due any more.
    void ended()
    {
        m_ended = true;
        m_due = false;
    }

private:
    bool m_due = false;
    bool m_ended = false;
};
