#include "wait.h"

#include <wx/app.h>
#include <wx/utils.h>

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    // Reading a large view costs time of its own, so look only now and then.
    const auto checkEvery = std::chrono::milliseconds(5);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto nextCheck = std::chrono::steady_clock::now();
    for (;;)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextCheck)
        {
            if (condition())
                return true;
            nextCheck = now + checkEvery;
        }
        if (now >= deadline)
            return false;
        // A program without the toolkit has no event loop to run meanwhile.
        // The application is asked for as wxBase knows it, which the
        // programs that link no toolkit can name too.
        if (wxAppConsole* const app = wxAppConsole::GetInstance())
            app->Yield(true);
        wxMilliSleep(1);
    }
}

void runEventsFor(std::chrono::milliseconds duration)
{
    waitUntil([] { return false; }, duration);
}
