#include "screen_reader_state.h"

#include <wx/msw/wrapwin.h>

struct ScreenReaderState::Watch
{
};

ScreenReaderState::ScreenReaderState() = default;

ScreenReaderState::~ScreenReaderState() = default;

bool ScreenReaderState::running() const
{
    // NVDA, Narrator and JAWS set it while they run; asking is a cheap call.
    BOOL running = FALSE;
    return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) && running;
}
