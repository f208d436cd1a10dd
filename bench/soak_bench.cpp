// Floods Pelvaro's real window with mixed lines, as fast as it takes them,
// and prints its resident memory (start-up figure, ceiling) and its pace per
// block of 100,000 lines, early against late. The views must stay bounded and
// the pace must not fall as they fill.
//
//   soak_bench [--lines N]   (default 5,000,000)

#include "demo_events.h"
#include "loopback_listener.h"
#include "private_display.h"
#include "resident_memory.h"
#include "window_probe.h"

#include <sys/socket.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace
{
const size_t kBlock = 100000;
const char* const kLastLine = "205:soak-ende\n";

// Line `index` of the flood: ZVEI, FMS and POCSAG alarms and, with the server
// echo on, a line of no alarm code for the Log view, in turn.
std::string floodLine(size_t index)
{
    const size_t round = index / 4;
    switch (index % 4)
    {
    case 0:
    case 1:
    case 2:
        return burstLine(3 * round + index % 4);
    default:
        return "205:status:" + std::to_string(round) + ":bereit\n";
    }
}

// Accepts one client and sends it the flood, noting when each block of lines
// has been taken by the client's socket.
class FloodServer
{
public:
    explicit FloodServer(size_t lines) : m_lines(lines)
    {
        m_thread = std::thread([this] { run(); });
    }

    ~FloodServer()
    {
        m_thread.join();
    }

    std::uint16_t port() const { return m_listener.port(); }

    std::vector<Clock::time_point> blockTimes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blockTimes;
    }

private:
    void run()
    {
        const int client = m_listener.acceptClient();
        std::string chunk;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_blockTimes.push_back(Clock::now());
        }
        for (size_t i = 0; i < m_lines; ++i)
        {
            chunk += floodLine(i);
            const bool blockEnds = (i + 1) % kBlock == 0;
            if (chunk.size() >= 32 * 1024 || blockEnds || i + 1 == m_lines)
            {
                if (!sendAll(client, chunk))
                    break;
                chunk.clear();
            }
            if (blockEnds)
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_blockTimes.push_back(Clock::now());
            }
        }
        sendAll(client, kLastLine);
        // The client closes; wait for that before closing, so that nothing is lost.
        char byte;
        while (::recv(client, &byte, 1, 0) > 0)
        {
        }
        ::close(client);
    }

    static bool sendAll(int fd, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size())
        {
            const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
                return false;
            sent += static_cast<size_t>(count);
        }
        return true;
    }

    size_t m_lines;
    LoopbackListener m_listener;
    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_blockTimes;
    std::thread m_thread;
};

// Looks at the Log's last line only: reading the whole view would cost time
// that grows with it, and slow the run it measures.
bool lastLineShown(FrontendProbe* window)
{
    const long end = window->m_logText->GetLastPosition();
    long column = 0;
    long line = 0;
    if (end == 0 || !window->m_logText->PositionToXY(end - 1, &column, &line))
        return false;
    return window->m_logText->GetLineText(line).Contains("soak-ende");
}

double linesPerSecond(const std::vector<Clock::time_point>& times, size_t block, size_t count = 1)
{
    const double seconds = std::chrono::duration<double>(times[block + count] - times[block]).count();
    return count * kBlock / seconds;
}
}  // namespace

class SoakApp : public wxApp
{
public:
    bool OnInit() override { return true; }
    int OnRun() override;

private:
    // Built before the toolkit starts, which then draws on it.
    PrivateDisplay m_display;
};

int SoakApp::OnRun()
{
    size_t lines = 5000000;
    for (int i = 1; i + 1 < argc; i += 2)
        if (wxString(argv[i]) == "--lines")
            lines = static_cast<size_t>(std::atol(wxString(argv[i + 1]).mb_str()));
    lines = std::max(lines, 3 * kBlock);

    DialogAnswers dialogs;
    dialogs.Register();
    FloodServer server(lines);
    FrontendProbe* window = openWindowAt(dialogs, server.port());
    // The start-up figure: the window shown, before the flood has been read.
    const long startKb = residentKilobytes();

    long ceilingKb = startKb;
    size_t reportedBlocks = 0;
    const Clock::time_point start = Clock::now();
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxEvtHandler owner;
    wxTimer timer(&owner);
    owner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ceilingKb = std::max(ceilingKb, residentKilobytes());
        const std::vector<Clock::time_point> times = server.blockTimes();
        for (; reportedBlocks + 1 < times.size(); ++reportedBlocks)
            std::printf("block %3zu: %8.0f lines/s, resident %ld MB\n", reportedBlocks + 1,
                        linesPerSecond(times, reportedBlocks), residentKilobytes() / 1024);
        std::fflush(stdout);
        if (lastLineShown(window) || Clock::now() - start > std::chrono::hours(2))
            loop.Exit();
    });
    timer.Start(100);
    loop.Run();
    timer.Stop();
    ceilingKb = std::max(ceilingKb, residentKilobytes());
    const bool finished = lastLineShown(window);
    const Clock::time_point closing = Clock::now();
    const bool closed = closeAndWaitForDestruction(window);
    const double closeSeconds = std::chrono::duration<double>(Clock::now() - closing).count();
    dialogs.Unregister();

    const std::vector<Clock::time_point> times = server.blockTimes();
    const size_t blocks = times.size() - 1;
    const double early = linesPerSecond(times, 1);
    const double late = linesPerSecond(times, blocks - 1);
    std::printf("\nsoak of %zu mixed lines (ZVEI, FMS, POCSAG, echoed), %s\n", lines,
                finished ? "all shown" : "NOT all shown");
    std::printf("| figure | value |\n|---|---|\n");
    std::printf("| resident memory at start-up | %ld MB |\n", startKb / 1024);
    std::printf("| resident memory ceiling | %ld MB |\n", ceilingKb / 1024);
    std::printf("| ceiling over start-up | %ld MB |\n", (ceilingKb - startKb) / 1024);
    std::printf("| pace, second block of 100,000 lines | %.0f lines/s |\n", early);
    std::printf("| pace, last block of 100,000 lines | %.0f lines/s |\n", late);
    std::printf("| last / second | %.2f |\n", late / early);
    // Single blocks alternate between faster and slower ones; five together
    // show the trend.
    const size_t span = std::min<size_t>(5, (blocks - 1) / 2);
    const double earlySpan = linesPerSecond(times, 1, span);
    const double lateSpan = linesPerSecond(times, blocks - span, span);
    std::printf("| pace, blocks 2 to %zu | %.0f lines/s |\n", span + 1, earlySpan);
    std::printf("| pace, last %zu blocks | %.0f lines/s |\n", span, lateSpan);
    std::printf("| last %zu / early %zu | %.2f |\n", span, span, lateSpan / earlySpan);
    std::printf("| closing the full window | %s after %.2f s |\n", closed ? "destroyed" : "NOT destroyed", closeSeconds);
    return finished ? 0 : 1;
}

wxIMPLEMENT_APP(SoakApp);
