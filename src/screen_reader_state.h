#pragma once

#include <memory>

// Whether a screen reader runs, as the system tells: on Linux the
// accessibility bus's status, which the desktop or the screen reader sets and
// which is watched for changes (screen_reader_state_gtk.cpp); on Windows the system
// setting that screen readers turn on (screen_reader_state_msw.cpp). Asking
// never waits.
class ScreenReaderState
{
public:
    ScreenReaderState();
    ~ScreenReaderState();
    ScreenReaderState(const ScreenReaderState&) = delete;
    ScreenReaderState& operator=(const ScreenReaderState&) = delete;

    bool running() const;

private:
    struct Watch;
    std::shared_ptr<Watch> m_watch;
};
