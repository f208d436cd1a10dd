// Measures Pelvaro's real window against bursts from the bundled test server,
// side by side with a floor probe: the same window layout, whose views get
// the same blocks, prepared before the run, one append per view and
// notification, with nothing else done. Both are timed alike, from the
// connection until every block is shown and the event loop has gone idle,
// which it does only once GTK has laid the text out. The two take turns
// within one run; every figure is a median with its spread.
//
//   burst_bench [--lines N] [--runs R]
//   burst_bench --wake-ups     the wake-ups per alarm alone
//   burst_bench --only pelvaro|floor [--lines N] [--runs R]
//                              the bursts of one side alone, to profile it

#include "demo_events.h"
#include "gtk_complaints.h"
#include "loopback_listener.h"
#include "pelvaro_base.h"
#include "private_display.h"
#include "resident_memory.h"
#include "server_lines.h"
#include "testserver_process.h"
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
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace
{
// Receive calls made by the GUI thread, counted where the toolkit makes them.
std::atomic<long> g_receiveCalls{0};
std::thread::id g_guiThread;

void countReceive()
{
    if (std::this_thread::get_id() == g_guiThread)
        ++g_receiveCalls;
}
}  // namespace

extern "C" ssize_t recv(int fd, void* buffer, size_t size, int flags)
{
    using Recv = ssize_t (*)(int, void*, size_t, int);
    static const Recv next = reinterpret_cast<Recv>(dlsym(RTLD_NEXT, "recv"));
    countReceive();
    return next(fd, buffer, size, flags);
}

extern "C" ssize_t recvfrom(int fd, void* buffer, size_t size, int flags, sockaddr* from, socklen_t* length)
{
    using RecvFrom = ssize_t (*)(int, void*, size_t, int, sockaddr*, socklen_t*);
    static const RecvFrom next = reinterpret_cast<RecvFrom>(dlsym(RTLD_NEXT, "recvfrom"));
    countReceive();
    return next(fd, buffer, size, flags, from, length);
}

namespace
{
double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A median with the spread of the values around it.
struct Spread
{
    double median;
    double least;
    double most;
};

Spread spreadOf(const std::vector<double>& values)
{
    if (values.empty())
        return {0, 0, 0};
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    return {median(values), *least, *most};
}

std::string withSpread(const Spread& spread, const char* format)
{
    char text[128];
    const std::string pattern = std::string(format) + " (" + format + " to " + format + ")";
    std::snprintf(text, sizeof text, pattern.c_str(), spread.median, spread.least, spread.most);
    return text;
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

// Runs a real event loop until `done` holds or `timeout` passes, looking
// every 10 ms.
bool runLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    const Clock::time_point deadline = Clock::now() + timeout;
    bool finished = false;
    wxEvtHandler owner;
    wxTimer timer(&owner);
    owner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        finished = done();
        if (finished || Clock::now() >= deadline)
            loop.Exit();
    });
    timer.Start(10);
    loop.Run();
    timer.Stop();
    return finished;
}

// What Pelvaro shows for a burst, view by view, prepared before any run.
struct Prepared
{
    std::vector<std::pair<int, wxString>> perLine;  // view index, block
    size_t totalLength = 0;
};

Prepared prepareBurst(long lines)
{
    Prepared prepared;
    const AlarmLayout* layouts[] = {&kZveiLayout, &kFmsLayout, &kPocsagLayout};
    for (long i = 0; i < lines; ++i)
    {
        std::string line = burstLine(static_cast<size_t>(i));
        line.pop_back();
        const wxArrayString fields = splitFields(convertBytesToText(line));
        const int view = static_cast<int>(classifyLine(fields));
        const wxString block = buildAlarmBlock(*layouts[view], fields).text;
        prepared.totalLength += block.length();
        prepared.perLine.emplace_back(view, block);
    }
    return prepared;
}

// The floor: Pelvaro's own window layout, a socket that never waits, a
// memchr split and one append per view and notification of the prepared text.
class FloorWindow : public Pelvaro
{
public:
    FloorWindow(const Prepared& prepared, int port)
        : Pelvaro(nullptr, wxID_ANY, "floor", wxDefaultPosition, wxSize(408, 300),
                  wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
          m_prepared(prepared), m_views{m_zveiText, m_fmsText, m_pocsagText}
    {
        m_socket.SetFlags(wxSOCKET_NOWAIT);
        m_socket.SetEventHandler(*this);
        m_socket.SetNotify(wxSOCKET_INPUT_FLAG);
        m_socket.Notify(true);
        Connect(wxEVT_SOCKET, wxSocketEventHandler(FloorWindow::onInput), nullptr, this);
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(port);
        m_socket.Connect(address, false);
    }

    ~FloorWindow() override { m_socket.Notify(false); }

    size_t shownLength() const
    {
        size_t length = 0;
        for (wxTextCtrl* view : m_views)
            length += static_cast<size_t>(view->GetLastPosition());
        return length;
    }

private:
    void onInput(wxSocketEvent&)
    {
        wxString batches[3];
        char buffer[64 * 1024];
        for (;;)
        {
            m_socket.Read(buffer, sizeof buffer);
            const size_t count = m_socket.LastReadCount();
            for (const char* at = buffer; (at = static_cast<const char*>(std::memchr(at, '\n', buffer + count - at)));
                 ++at)
            {
                const auto& [view, text] = m_prepared.perLine[m_nextLine++];
                batches[view] << text;
            }
            if (count < sizeof buffer)
                break;
        }
        for (int view = 0; view < 3; ++view)
            if (!batches[view].empty())
                m_views[view]->AppendText(batches[view]);
    }

    const Prepared& m_prepared;
    wxSocketClient m_socket;
    wxTextCtrl* m_views[3];
    size_t m_nextLine = 0;
};

size_t shownLength(FrontendProbe* window)
{
    return static_cast<size_t>(window->m_zveiText->GetLastPosition() + window->m_fmsText->GetLastPosition() +
                               window->m_pocsagText->GetLastPosition());
}

// The bundled test server in burst mode, once it listens on its free port.
std::unique_ptr<TestServerProcess> startBurstServer(long lines)
{
    auto server = std::make_unique<TestServerProcess>(std::vector<std::string>{"--burst", std::to_string(lines)});
    if (!runLoopUntil([&] { return server->port() != 0; }, std::chrono::seconds(10)))
        throw std::runtime_error("the test server did not start: " + server->output());
    return server;
}

double threadCpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A loopback server of the bench's own for the latency and idle figures: it
// accepts one client, then sends `lines` lines `gap` apart, noting each send.
class PacedServer
{
public:
    PacedServer(int lines, std::chrono::milliseconds gap) : m_sentAt(static_cast<size_t>(lines))
    {
        m_thread = std::thread([this, lines, gap] {
            const int client = m_listener.acceptClient();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            for (int i = 0; i < lines && !m_stop; ++i)
            {
                const std::string line = burstLine(static_cast<size_t>(3 * i));
                m_sentAt[static_cast<size_t>(i)] = Clock::now();
                ::send(client, line.data(), line.size(), MSG_NOSIGNAL);
                std::this_thread::sleep_for(gap);
            }
            while (!m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::close(client);
        });
    }

    ~PacedServer()
    {
        m_stop = true;
        m_thread.join();
    }

    std::uint16_t port() const { return m_listener.port(); }
    const std::vector<Clock::time_point>& sentAt() const { return m_sentAt; }

private:
    LoopbackListener m_listener;
    std::atomic<bool> m_stop{false};
    std::vector<Clock::time_point> m_sentAt;
    std::thread m_thread;
};

struct BurstFigures
{
    double milliseconds = 0;
    double cpuMs = 0;  // of the GUI thread, over the same span
    double longestStallMs = 0;
    long receiveCalls = 0;
};

// Ends `loop` at the first idle turn of a window that begins with `shown`
// holding: the turn after the one in which the last text went in. The
// toolkit's idle turn comes only when GTK has nothing left of higher priority
// to run, its drawing and text layout included; but the turn in which text is
// appended may well be the one that finds it shown (the floor appends in the
// socket's events, handled in the same idle turn), and its layout is still to
// come then.
class IdleAfterShown : public wxEvtHandler
{
public:
    IdleAfterShown(wxWindow& window, wxEventLoopBase& loop, std::function<bool()> shown)
        : m_window(window), m_loop(loop), m_shown(std::move(shown))
    {
        m_window.Connect(wxEVT_IDLE, wxIdleEventHandler(IdleAfterShown::onIdle), nullptr, this);
    }
    ~IdleAfterShown() override
    {
        m_window.Disconnect(wxEVT_IDLE, wxIdleEventHandler(IdleAfterShown::onIdle), nullptr, this);
    }

    bool reached() const { return m_reached; }

private:
    void onIdle(wxIdleEvent& event)
    {
        event.Skip();
        if (m_reached)
            return;
        if (m_shownAtLastTurn)
        {
            m_reached = true;
            m_loop.Exit();
            return;
        }
        m_shownAtLastTurn = m_shown();
        // The next turn comes once GTK has laid out what went in.
        if (m_shownAtLastTurn)
            event.RequestMore();
    }

    wxWindow& m_window;
    wxEventLoopBase& m_loop;
    std::function<bool()> m_shown;
    bool m_shownAtLastTurn = false;
    bool m_reached = false;
};

// Runs the event loop from `start` until `window` has shown the whole burst
// and gone idle, noting the longest gap between ticks of a 10 ms timer.
BurstFigures timeUntilShownAndIdle(wxWindow& window, const std::function<bool()>& shown, Clock::time_point start)
{
    BurstFigures figures;
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    IdleAfterShown idle(window, loop, shown);
    Clock::time_point lastTick = start;
    wxEvtHandler owner;
    wxTimer timer(&owner);
    owner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Clock::time_point now = Clock::now();
        figures.longestStallMs = std::max(figures.longestStallMs, millisecondsBetween(lastTick, now));
        lastTick = now;
        if (now - start > std::chrono::minutes(5))
            loop.Exit();
    });
    timer.Start(10);
    loop.Run();
    timer.Stop();
    figures.milliseconds = millisecondsBetween(start, Clock::now());
    if (!idle.reached())
        throw std::runtime_error("the burst was not shown within 5 minutes");
    return figures;
}

BurstFigures measurePelvaroBurst(DialogAnswers& dialogs, const TestServerProcess& server, const Prepared& prepared)
{
    const long callsBefore = g_receiveCalls;
    const double cpuBefore = threadCpuMilliseconds();
    const Clock::time_point start = Clock::now();
    FrontendProbe* window = openWindowAt(dialogs, server.port());
    BurstFigures figures =
        timeUntilShownAndIdle(*window, [&] { return shownLength(window) >= prepared.totalLength; }, start);
    figures.cpuMs = threadCpuMilliseconds() - cpuBefore;
    figures.receiveCalls = g_receiveCalls - callsBefore;
    closeAndWaitForDestruction(window);
    return figures;
}

BurstFigures measureFloorBurst(const TestServerProcess& server, const Prepared& prepared)
{
    const double cpuBefore = threadCpuMilliseconds();
    const Clock::time_point start = Clock::now();
    auto* floor = new FloorWindow(prepared, server.port());
    floor->Show(true);
    BurstFigures figures =
        timeUntilShownAndIdle(*floor, [&] { return floor->shownLength() >= prepared.totalLength; }, start);
    figures.cpuMs = threadCpuMilliseconds() - cpuBefore;
    closeAndWaitForDestruction(floor);
    return figures;
}

std::vector<double> measureLatency(DialogAnswers& dialogs, int lines)
{
    PacedServer server(lines, std::chrono::milliseconds(50));
    std::vector<Clock::time_point> shownAt;
    FrontendProbe* window = openWindowAt(dialogs, server.port());
    window->m_zveiText->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { shownAt.push_back(Clock::now()); });
    runLoopUntil([&] { return shownAt.size() >= static_cast<size_t>(lines); }, std::chrono::minutes(1));
    std::vector<double> latencies;
    for (size_t i = 0; i < shownAt.size(); ++i)
        latencies.push_back(millisecondsBetween(server.sentAt()[i], shownAt[i]));
    closeAndWaitForDestruction(window);
    return latencies;
}

void measureMemory(DialogAnswers& dialogs, long blocks, long& beforeKb, long& afterKb)
{
    const auto server = startBurstServer(blocks);
    const Prepared prepared = prepareBurst(blocks);
    beforeKb = residentKilobytes();
    FrontendProbe* window = openWindowAt(dialogs, server->port());
    runLoopUntil([&] { return shownLength(window) >= prepared.totalLength; }, std::chrono::minutes(10));
    afterKb = residentKilobytes();
    closeAndWaitForDestruction(window);
}

long voluntaryContextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// How often the GUI thread gave up the processor (each time it waits and is
// woken again) per alarm, with `lines` alarms `gap` apart: the wake-ups
// that each alarm costs the system.
double measureWakeUpsPerAlarm(DialogAnswers& dialogs, int lines, std::chrono::milliseconds gap)
{
    PacedServer server(lines, gap);
    FrontendProbe* window = openWindowAt(dialogs, server.port());
    size_t shown = 0;
    window->m_zveiText->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++shown; });
    // One timer for the whole span, as for the idle figure, started at the
    // first alarm: the bench itself does not wake the loop meanwhile.
    runLoopUntil([&] { return shown > 0; }, std::chrono::seconds(10));
    const long before = voluntaryContextSwitches();
    const size_t shownBefore = shown;
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    stop.StartOnce(static_cast<int>((gap * (lines - 10)).count()));
    loop.Run();
    const long switches = voluntaryContextSwitches() - before;
    const size_t alarms = shown - shownBefore;
    closeAndWaitForDestruction(window);
    return alarms ? static_cast<double>(switches) / alarms : 0;
}

double measureIdleCpu(DialogAnswers& dialogs, std::chrono::seconds settle, std::chrono::seconds span)
{
    PacedServer silent(0, std::chrono::milliseconds(0));
    FrontendProbe* window = openWindowAt(dialogs, silent.port());
    const Clock::time_point settled = Clock::now() + settle;
    runLoopUntil([&] { return Clock::now() >= settled; }, settle + std::chrono::seconds(1));
    const double before = threadCpuMilliseconds();
    // One timer for the whole span, so that the bench itself does not wake the loop.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    stop.StartOnce(static_cast<int>(std::chrono::milliseconds(span).count()));
    loop.Run();
    const double used = threadCpuMilliseconds() - before;
    closeAndWaitForDestruction(window);
    return used;
}

}  // namespace

class BenchApp : public wxApp
{
public:
    BenchApp()
    {
        watchGtkComplaints([this](const std::string&) { ++m_gtkComplaints; });
    }
    bool OnInit() override { return true; }
    int OnRun() override;

private:
    long m_lines = 20000;
    int m_runs = 5;
    wxString m_only;
    long m_gtkComplaints = 0;
    // Built before the toolkit starts, which then draws on it.
    PrivateDisplay m_display;
};

int BenchApp::OnRun()
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (wxString(argv[i]) == "--lines")
            m_lines = std::atol(wxString(argv[i + 1]).mb_str());
        else if (wxString(argv[i]) == "--runs")
            m_runs = std::atoi(wxString(argv[i + 1]).mb_str());
        else if (wxString(argv[i]) == "--only")
            m_only = argv[i + 1];
    }
    g_guiThread = std::this_thread::get_id();
    DialogAnswers dialogs;
    dialogs.Register();
    if (argc == 2 && wxString(argv[1]) == "--wake-ups")
    {
        std::printf("| GUI thread wake-ups per alarm, 10 alarms/s for 30 s | %.2f | <= 2.5 |\n",
                    measureWakeUpsPerAlarm(dialogs, 310, std::chrono::milliseconds(100)));
        dialogs.Unregister();
        return 0;
    }

    const Prepared prepared = prepareBurst(m_lines);
    const auto server = startBurstServer(m_lines);
    if (!m_only.empty())
    {
        std::vector<double> times, cpu;
        for (int run = 0; run < m_runs; ++run)
        {
            const BurstFigures figures = m_only == "floor" ? measureFloorBurst(*server, prepared)
                                                           : measurePelvaroBurst(dialogs, *server, prepared);
            times.push_back(figures.milliseconds);
            cpu.push_back(figures.cpuMs);
        }
        std::printf("| %s alone, %ld lines, %d runs | %s ms, GUI thread CPU %s ms |\n",
                    static_cast<const char*>(m_only.utf8_str()), m_lines, m_runs,
                    withSpread(spreadOf(times), "%.0f").c_str(), withSpread(spreadOf(cpu), "%.0f").c_str());
        dialogs.Unregister();
        return 0;
    }
    std::vector<double> pelvaroMs, floorMs, ratios, stalls, calls;
    for (int run = 0; run < m_runs; ++run)
    {
        // Each goes first in every other run, so that neither always meets
        // the machine as the other left it.
        BurstFigures figures;
        double floorRun = 0;
        if (run % 2 == 0)
        {
            figures = measurePelvaroBurst(dialogs, *server, prepared);
            floorRun = measureFloorBurst(*server, prepared).milliseconds;
        }
        else
        {
            floorRun = measureFloorBurst(*server, prepared).milliseconds;
            figures = measurePelvaroBurst(dialogs, *server, prepared);
        }
        pelvaroMs.push_back(figures.milliseconds);
        floorMs.push_back(floorRun);
        ratios.push_back(figures.milliseconds / floorRun);
        stalls.push_back(figures.longestStallMs);
        calls.push_back(static_cast<double>(figures.receiveCalls) / m_lines * 100);
    }
    const std::vector<double> latencies = measureLatency(dialogs, 200);
    long beforeKb = 0;
    long afterKb = 0;
    measureMemory(dialogs, 100000, beforeKb, afterKb);
    const double idleMs = measureIdleCpu(dialogs, std::chrono::seconds(10), std::chrono::seconds(10));
    const double wakeUps = measureWakeUpsPerAlarm(dialogs, 310, std::chrono::milliseconds(100));

    const Spread pelvaro = spreadOf(pelvaroMs);
    const Spread floor = spreadOf(floorMs);
    std::printf("burst of %ld mixed ZVEI/FMS/POCSAG lines, each figure the median of %d runs (least to most)\n",
                m_lines, m_runs);
    std::printf("| figure | value | target |\n|---|---|---|\n");
    std::printf("| Pelvaro, connect to last block shown, laid out and idle | %s ms (%.0f lines/s) | |\n",
                withSpread(pelvaro, "%.0f").c_str(), m_lines / pelvaro.median * 1000);
    std::printf("| floor probe, same blocks in the same views, timed alike | %s ms (%.0f lines/s) | |\n",
                withSpread(floor, "%.0f").c_str(), m_lines / floor.median * 1000);
    std::printf("| Pelvaro / floor, run by run | %s | <= 1.1 |\n", withSpread(spreadOf(ratios), "%.2f").c_str());
    std::printf("| receive calls per 100 lines | %s | <= 1 |\n", withSpread(spreadOf(calls), "%.2f").c_str());
    std::printf("| longest gap between 10 ms timer ticks in a burst | %s ms | <= 100 ms |\n",
                withSpread(spreadOf(stalls), "%.0f").c_str());
    std::printf("| latency at 20 lines/s, median | %.3f ms | |\n", median(latencies));
    std::printf("| latency at 20 lines/s, 99th percentile | %.3f ms | <= 1 ms |\n", percentile(latencies, 0.99));
    std::printf("| resident memory before / after 100,000 blocks | %ld / %ld KB | |\n", beforeKb, afterKb);
    std::printf("| memory per block | %.2f KB | <= 1 KB |\n", (afterKb - beforeKb) / 100000.0);
    std::printf("| GUI thread CPU over 10 s, connected and silent | %.1f ms | 0 |\n", idleMs);
    std::printf("| GUI thread wake-ups (voluntary context switches) per alarm, 10 alarms/s for 30 s | %.2f | <= 2.5 |\n",
                wakeUps);
    std::printf("| GTK warnings and criticals beyond the known layout ones | %ld | 0 |\n", m_gtkComplaints);
    dialogs.Unregister();
    return 0;
}

wxIMPLEMENT_APP(BenchApp);
