// Floods Pelvaro's real window with lines, as fast as it takes them, and
// prints its resident memory, its pace and what each view holds every 500,000
// lines, then the ceiling and the longest gaps between the event loop's turns
// (ticks of a 10 ms timer): over the whole flood, and over the turns in which
// a view was cut. The views must stay bounded, the pace must not fall as they
// fill, and no gap may pass 100 ms.
//
//   soak_bench [--lines N]            lines to send (default 5,000,000)
//              [--only-zvei]          ZVEI alarms only, so one page fills alone;
//                                     else ZVEI, FMS, POCSAG and an echoed line in turn
//              [--text-length N]      alarm texts and echoed lines of N characters
//                                     (default: short)
//              [--line-feeds N]       alarm texts of N line feeds each, which a
//                                     view shows cut to its line bound
//              [--limits-divided-by D] every view limit divided by D
//              [--report-every N]     lines between reports (default 500,000);
//                                     long lines take GTK long to lay out
//              [--then-line-feeds N]  after the flood, alarms whose texts are
//                                     N line feeds each (16 MiB lines at
//                                     8,388,608), once the views are full
//              [--then-lines M]       so many of those (default 30)

#include "demo_events.h"
#include "hex_codec.h"
#include "loopback_listener.h"
#include "private_display.h"
#include "repeated.h"
#include "resident_memory.h"
#include "window_probe.h"

#include <dlfcn.h>
#include <sys/resource.h>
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
// Bytes that the GUI thread has received, counted where the toolkit reads
// the socket: the window reads only once all it read before is shown, so
// this is the pace at which it takes the flood in. The X server's and the
// buses' messages come through recvmsg and are not counted.
std::atomic<size_t> g_receivedBytes{0};
std::thread::id g_guiThread;
}  // namespace

extern "C" ssize_t recv(int fd, void* buffer, size_t size, int flags)
{
    using Recv = ssize_t (*)(int, void*, size_t, int);
    static const Recv next = reinterpret_cast<Recv>(dlsym(RTLD_NEXT, "recv"));
    const ssize_t count = next(fd, buffer, size, flags);
    if (count > 0 && std::this_thread::get_id() == g_guiThread)
        g_receivedBytes += static_cast<size_t>(count);
    return count;
}

namespace
{
const char* const kLastLine = "205:soak-ende\n";

struct SoakOptions
{
    size_t lines = 5000000;
    bool onlyZvei = false;
    size_t textLength = 0;  // 0: the bursts' short texts
    size_t lineFeeds = 0;   // if not 0, every alarm text is so many line feeds
    size_t limitsDividedBy = 1;
    size_t reportEvery = 500000;  // lines; also the block over which a pace is taken
    size_t thenLineFeeds = 0;     // if not 0, alarms of so many line feeds follow the flood
    size_t thenLines = 30;
};

// Alarm `number`, of the three kinds in turn, with the text `hex`.
std::string alarmOfItsKind(size_t number, const std::string& hex)
{
    const std::string n = std::to_string(number);
    switch (number % 3)
    {
    case 0:
        return "300:12.00.00:1:" + n + ":Alarm:" + hex + "\n";
    case 1:
        return "310:12.00.00:2:" + n + ":3:2:0:1:" + hex + "\n";
    default:
        return "320:12.00.00:3:" + n + ":4:" + hex + "\n";
    }
}

// Alarm `number` with a text of `textLength` characters.
std::string longAlarmLine(size_t number, size_t textLength)
{
    std::string text = "Meldung " + std::to_string(number) + " ";
    text.resize(std::max(text.size(), textLength), 'x');
    std::string hex;
    convertStringToHex(text, hex);
    return alarmOfItsKind(number, hex);
}

// Alarm `number` with a text of `lineFeeds` line feeds.
std::string lineFeedsAlarmLine(size_t number, size_t lineFeeds)
{
    return alarmOfItsKind(number, repeated("0a", lineFeeds));
}

std::string alarmLine(size_t number, const SoakOptions& options)
{
    if (options.lineFeeds > 0)
        return lineFeedsAlarmLine(number, options.lineFeeds);
    return options.textLength > 0 ? longAlarmLine(number, options.textLength) : burstLine(number);
}

// Line `index` of the flood: ZVEI, FMS and POCSAG alarms and, with the server
// echo on, a line of no alarm code for the Log view, as long as the alarm
// texts, in turn; or ZVEI alarms only (every third alarm number is a ZVEI one).
std::string floodLine(size_t index, const SoakOptions& options)
{
    if (options.onlyZvei)
        return alarmLine(3 * index, options);
    const size_t round = index / 4;
    if (index % 4 < 3)
        return alarmLine(3 * round + index % 4, options);
    const std::string echoed = "205:status:" + std::to_string(round) + ":bereit";
    return echoed + std::string(options.textLength > echoed.size() ? options.textLength - echoed.size() : 0, 'x') +
           "\n";
}

ViewLimits dividedBy(const ViewLimits& limits, size_t divisor)
{
    return {limits.maxLines / divisor, limits.maxChars / divisor, limits.keptLines / divisor,
            limits.keptChars / divisor};
}

// Accepts one client and sends it the flood, noting when each block of lines
// has been taken by the client's socket.
class FloodServer
{
public:
    explicit FloodServer(const SoakOptions& options) : m_options(options)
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

    // The bytes sent up to the end of each block, in order.
    std::vector<size_t> blockEnds() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blockEnds;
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
        size_t bytes = 0;
        for (size_t i = 0; i < m_options.lines; ++i)
        {
            const std::string line = floodLine(i, m_options);
            bytes += line.size();
            chunk += line;
            const bool blockEnds = (i + 1) % m_options.reportEvery == 0;
            if (chunk.size() >= 32 * 1024 || blockEnds || i + 1 == m_options.lines)
            {
                if (!sendAll(client, chunk))
                    break;
                chunk.clear();
            }
            if (blockEnds)
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_blockTimes.push_back(Clock::now());
                m_blockEnds.push_back(bytes);
            }
        }
        for (size_t i = 0; m_options.thenLineFeeds > 0 && i < m_options.thenLines; ++i)
        {
            if (!sendAll(client, lineFeedsAlarmLine(i, m_options.thenLineFeeds)))
                break;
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

    SoakOptions m_options;
    LoopbackListener m_listener;
    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_blockTimes;
    std::vector<size_t> m_blockEnds;
    std::thread m_thread;
};

// Looks at the Log's last lines only: reading the whole view would cost time
// that grows with it, and slow the run it measures. Notes of trims that end
// after the last line may follow it.
bool lastLineShown(FrontendProbe* window)
{
    const long end = window->m_logText->GetLastPosition();
    long column = 0;
    long line = 0;
    if (end == 0 || !window->m_logText->PositionToXY(end - 1, &column, &line))
        return false;
    for (long back = 0; back < 8 && back <= line; ++back)
        if (window->m_logText->GetLineText(line - back).Contains("soak-ende"))
            return !window->trimmingViews();
    return false;
}

double linesPerSecond(const std::vector<Clock::time_point>& times, size_t block, size_t blockLines)
{
    const double seconds = std::chrono::duration<double>(times[block + 1] - times[block]).count();
    return blockLines / seconds;
}

// The processor time of the calling thread so far.
double threadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// When the window had read the end of each block of the flood, and the
// processor time its GUI thread had used by then: looked at on every tick
// of the 10 ms timer, on that thread. Where the server sent a block is no
// measure of the window's pace, as the sockets' buffers hold megabytes
// between the two; the processor time tells a window that does more for a
// block from one that meets a busier machine.
class ReadBlocks
{
public:
    // `sent`: the server's start, then the end of each block it sent; `blockEnds`:
    // the bytes up to the end of each.
    void tick(const std::vector<Clock::time_point>& sent, const std::vector<size_t>& blockEnds)
    {
        if (m_times.empty())
        {
            if (sent.empty())
                return;
            m_times.push_back(sent.front());
            m_cpuSeconds.push_back(threadCpuSeconds());
        }
        const Clock::time_point now = Clock::now();
        while (m_times.size() - 1 < blockEnds.size() && g_receivedBytes >= blockEnds[m_times.size() - 1])
        {
            m_times.push_back(now);
            m_cpuSeconds.push_back(threadCpuSeconds());
        }
    }

    // The start, then the end of each block read; empty before the start.
    const std::vector<Clock::time_point>& times() const { return m_times; }
    // The GUI thread's processor time for block `block`.
    double cpuSecondsOf(size_t block) const { return m_cpuSeconds[block + 1] - m_cpuSeconds[block]; }

private:
    std::vector<Clock::time_point> m_times;
    std::vector<double> m_cpuSeconds;
};

SoakOptions parseOptions(int argc, const wxCmdLineArgsArray& argv)
{
    SoakOptions options;
    for (int i = 1; i < argc; ++i)
    {
        const wxString option(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (option == "--only-zvei")
            options.onlyZvei = true;
        else if (option == "--lines" && hasValue)
            options.lines = static_cast<size_t>(std::atol(wxString(argv[++i]).mb_str()));
        else if (option == "--text-length" && hasValue)
            options.textLength = static_cast<size_t>(std::atol(wxString(argv[++i]).mb_str()));
        else if (option == "--line-feeds" && hasValue)
            options.lineFeeds = static_cast<size_t>(std::atol(wxString(argv[++i]).mb_str()));
        else if (option == "--limits-divided-by" && hasValue)
            options.limitsDividedBy = std::max<size_t>(1, std::atol(wxString(argv[++i]).mb_str()));
        else if (option == "--then-line-feeds" && hasValue)
            options.thenLineFeeds = static_cast<size_t>(std::atol(wxString(argv[++i]).mb_str()));
        else if (option == "--then-lines" && hasValue)
            options.thenLines = static_cast<size_t>(std::atol(wxString(argv[++i]).mb_str()));
        else if (option == "--report-every" && hasValue)
            options.reportEvery = std::max<size_t>(1, std::atol(wxString(argv[++i]).mb_str()));
    }
    options.lines = std::max(options.lines, 3 * options.reportEvery);
    return options;
}

// The views of the window, each with its name in the report.
std::vector<std::pair<const char*, wxTextCtrl*>> viewsOf(FrontendProbe* window)
{
    return {{"ZVEI", window->m_zveiText},
            {"FMS", window->m_fmsText},
            {"POCSAG", window->m_pocsagText},
            {"Log", window->m_logText}};
}

// Gaps between ticks of the 10 ms timer; a tick that finds a view shorter
// than at the tick before closes a gap in which that view was cut.
class LoopGaps
{
public:
    explicit LoopGaps(FrontendProbe* window) : m_views(viewsOf(window)), m_lengths(m_views.size(), 0) {}

    void tick()
    {
        const Clock::time_point now = Clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - m_lastTick).count();
        m_lastTick = now;
        bool cut = false;
        for (size_t i = 0; i < m_views.size(); ++i)
        {
            const long length = m_views[i].second->GetLastPosition();
            cut = cut || length < m_lengths[i];
            m_lengths[i] = length;
        }
        m_longestMs = std::max(m_longestMs, gap);
        if (!cut)
            return;
        ++m_cutTicks;
        m_longestAtCutMs = std::max(m_longestAtCutMs, gap);
    }

    double longestMs() const { return m_longestMs; }
    double longestAtCutMs() const { return m_longestAtCutMs; }
    size_t cutTicks() const { return m_cutTicks; }

private:
    std::vector<std::pair<const char*, wxTextCtrl*>> m_views;
    std::vector<long> m_lengths;
    Clock::time_point m_lastTick = Clock::now();
    double m_longestMs = 0;
    double m_longestAtCutMs = 0;
    size_t m_cutTicks = 0;
};

// What each view holds now: lines and characters as the view counts them.
std::string viewFills(FrontendProbe* window)
{
    std::string fills;
    for (const auto& [name, view] : viewsOf(window))
        fills += wxString::Format(" %s %d/%.1fM", name, view->GetNumberOfLines(), view->GetLastPosition() / 1e6)
                     .ToStdString();
    return fills;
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
    g_guiThread = std::this_thread::get_id();
    const SoakOptions options = parseOptions(argc, argv);

    DialogAnswers dialogs;
    dialogs.Register();
    FloodServer server(options);
    FrontendProbe* window = openWindowAt(dialogs, server.port());
    window->limitViews(dividedBy(kAlarmViewLimits, options.limitsDividedBy),
                       dividedBy(kLogViewLimits, options.limitsDividedBy));
    // The start-up figure: the window shown, before the flood has been read.
    const long startKb = residentKilobytes();
    const std::string texts = options.lineFeeds > 0    ? std::to_string(options.lineFeeds) + " line feeds"
                              : options.textLength > 0 ? std::to_string(options.textLength) + " characters"
                                                       : "about 12 characters";
    std::printf("soak of %zu %s lines, alarm texts of %s, limits divided by %zu; resident at start %ld MB\n",
                options.lines, options.onlyZvei ? "ZVEI" : "mixed (ZVEI, FMS, POCSAG, echoed)", texts.c_str(),
                options.limitsDividedBy, startKb / 1024);
    if (options.thenLineFeeds > 0)
        std::printf("then %zu alarms of %zu line feeds each\n", options.thenLines, options.thenLineFeeds);
    std::printf("lines read: pace read (sent), GUI thread CPU, resident over start, longest gap so far; per view: lines/characters\n");

    long ceilingKb = startKb;
    size_t reportedBlocks = 0;
    size_t ticks = 0;
    LoopGaps gaps(window);
    ReadBlocks read;
    const Clock::time_point start = Clock::now();
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxEvtHandler owner;
    wxTimer timer(&owner);
    owner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        gaps.tick();
        read.tick(server.blockTimes(), server.blockEnds());
        ceilingKb = std::max(ceilingKb, residentKilobytes());
        // The rest costs time that grows with the views; not on every tick.
        if (++ticks % 10 != 0)
            return;
        const std::vector<Clock::time_point> sent = server.blockTimes();
        for (; reportedBlocks + 1 < read.times().size(); ++reportedBlocks)
            std::printf("%8zu: %7.0f (%7.0f) lines/s, CPU %.2f s, +%ld MB, gap %.0f ms;%s\n",
                        (reportedBlocks + 1) * options.reportEvery,
                        linesPerSecond(read.times(), reportedBlocks, options.reportEvery),
                        linesPerSecond(sent, reportedBlocks, options.reportEvery), read.cpuSecondsOf(reportedBlocks),
                        (residentKilobytes() - startKb) / 1024, gaps.longestMs(), viewFills(window).c_str());
        std::fflush(stdout);
        if (lastLineShown(window) || Clock::now() - start > std::chrono::hours(2))
            loop.Exit();
    });
    timer.Start(10);
    loop.Run();
    timer.Stop();
    ceilingKb = std::max(ceilingKb, residentKilobytes());
    const bool finished = lastLineShown(window);
    const std::string fills = viewFills(window);
    const Clock::time_point closing = Clock::now();
    const bool closed = closeAndWaitForDestruction(window);
    const double closeSeconds = std::chrono::duration<double>(Clock::now() - closing).count();
    dialogs.Unregister();

    const std::vector<Clock::time_point>& times = read.times();
    const std::vector<Clock::time_point> sent = server.blockTimes();
    // The paces need the third block, read and sent.
    if (times.size() < 4 || sent.size() < 4)
    {
        std::printf("\nsoak of %zu lines: only %zu blocks read, too few for a pace\n", options.lines,
                    times.empty() ? 0 : times.size() - 1);
        return 1;
    }
    const size_t blocks = times.size() - 1;
    // The third block: the first two also meet the window's start.
    const double early = linesPerSecond(times, 2, options.reportEvery);
    const double late = linesPerSecond(times, blocks - 1, options.reportEvery);
    const double earlySent = linesPerSecond(sent, 2, options.reportEvery);
    const double lateSent = linesPerSecond(sent, sent.size() - 2, options.reportEvery);
    std::printf("\nsoak of %zu lines, %s; at the end:%s\n", options.lines, finished ? "all shown" : "NOT all shown",
                fills.c_str());
    std::printf("| figure | value |\n|---|---|\n");
    std::printf("| resident memory at start-up | %ld MB |\n", startKb / 1024);
    std::printf("| resident memory ceiling | %ld MB |\n", ceilingKb / 1024);
    std::printf("| ceiling over start-up | %ld MB |\n", (ceilingKb - startKb) / 1024);
    std::printf("| longest gap between 10 ms timer ticks | %.0f ms |\n", gaps.longestMs());
    std::printf("| longest gap at a tick that found a view cut (%zu such ticks) | %.0f ms |\n", gaps.cutTicks(),
                gaps.longestAtCutMs());
    std::printf("| pace read, third block of %zu lines | %.0f lines/s |\n", options.reportEvery, early);
    std::printf("| pace read, last block of %zu lines | %.0f lines/s |\n", options.reportEvery, late);
    std::printf("| time of the last block / the third's, read | %.2f |\n", early / late);
    std::printf("| the same, as the server sent them | %.2f |\n", earlySent / lateSent);
    std::printf("| GUI thread CPU of the last block / the third's | %.2f |\n",
                read.cpuSecondsOf(blocks - 1) / read.cpuSecondsOf(2));
    std::printf("| closing the full window | %s after %.2f s |\n", closed ? "destroyed" : "NOT destroyed", closeSeconds);
    return finished ? 0 : 1;
}

wxIMPLEMENT_APP(SoakApp);
