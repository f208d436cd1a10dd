#include "testserver_process.h"

#include <windows.h>

#include <psapi.h>

#include <stdexcept>

struct TestServerProcess::Child
{
    HANDLE process = nullptr;
    HANDLE job = nullptr;    // ends the server with the test process, should that die first
    HANDLE input = nullptr;  // the write end of the server's standard input
};

namespace
{
std::wstring wide(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

// `arg` as the C library's start-up code splits it out of a command line
// again: in quotes, with the backslashes before a quote doubled.
std::wstring quoted(const std::wstring& arg)
{
    std::wstring text = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : arg)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

// The server is built beside the test programs that start it.
std::wstring serverPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD size = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (size == 0)
            throw std::runtime_error("cannot find the test program's own path");
        if (size < path.size())
        {
            path.resize(size);
            break;
        }
        path.resize(2 * path.size());
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1) + wide(BRENVAD_TESTSERVER_PATH);
}

struct Pipe
{
    // Neither end is inherited until the child's end is handed to it.
    Pipe()
    {
        if (!::CreatePipe(&readEnd, &writeEnd, nullptr, 0))
            throw std::runtime_error("CreatePipe failed");
    }

    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
};

// Handles are inherited by every child created while they are inheritable;
// one child at a time, so that each gets its own ends alone and a pipe ends
// with the child that holds its write end.
std::mutex creatingChild;

void inherit(HANDLE handle)
{
    ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

HANDLE jobThatKillsOnClose()
{
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (!job)
        throw std::runtime_error("CreateJobObject failed");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

double cpuSecondsOf(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    const auto seconds = [](const FILETIME& time) {
        return static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// What a reader thread reads from `pipe`, which it closes at the end.
std::function<size_t(char*, size_t)> readerOf(HANDLE pipe)
{
    return [pipe](char* buffer, size_t size) -> size_t {
        DWORD count = 0;
        if (::ReadFile(pipe, buffer, static_cast<DWORD>(size), &count, nullptr) && count > 0)
            return count;
        ::CloseHandle(pipe);
        return 0;
    };
}
}  // namespace

TestServerProcess::TestServerProcess(const std::vector<std::string>& args, Streams streams, int)
    : m_child(std::make_unique<Child>())
{
    const std::wstring program = serverPath();
    std::wstring commandLine = quoted(program);
    for (const std::string& arg : argumentsWith(args))
        commandLine += L" " + quoted(wide(arg));

    m_child->job = jobThatKillsOnClose();
    const Pipe input;
    const Pipe output;
    const bool apart = streams != Streams::Together;
    const Pipe errors = apart ? Pipe() : output;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.readEnd;
    startup.hStdOutput = output.writeEnd;
    startup.hStdError = errors.writeEnd;
    PROCESS_INFORMATION created{};
    bool started = false;
    {
        const std::lock_guard<std::mutex> lock(creatingChild);
        for (HANDLE end : {input.readEnd, output.writeEnd, errors.writeEnd})
            inherit(end);
        // Suspended until it is in the job, so that nothing it does escapes it;
        // detached from any console, as a service runs.
        started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                   CREATE_SUSPENDED | DETACHED_PROCESS, nullptr, nullptr, &startup, &created);
        ::CloseHandle(input.readEnd);
        ::CloseHandle(output.writeEnd);
        if (apart)
            ::CloseHandle(errors.writeEnd);
        if (streams == Streams::OutputClosed)
            ::CloseHandle(output.readEnd);
    }
    m_child->input = input.writeEnd;
    if (!started)
    {
        closeInput();
        if (streams != Streams::OutputClosed)
            ::CloseHandle(output.readEnd);
        if (apart)
            ::CloseHandle(errors.readEnd);
        ::CloseHandle(m_child->job);
        throw std::runtime_error("CreateProcess failed for the test server");
    }
    m_child->process = created.hProcess;
    ::AssignProcessToJobObject(m_child->job, created.hProcess);
    ::ResumeThread(created.hThread);
    ::CloseHandle(created.hThread);
    if (streams != Streams::OutputClosed)
        startReader(m_output, readerOf(output.readEnd));
    if (apart)
        startReader(m_errors, readerOf(errors.readEnd));
}

TestServerProcess::~TestServerProcess()
{
    stop();
    closeInput();
    ::CloseHandle(m_child->process);
    ::CloseHandle(m_child->job);
}

int TestServerProcess::waitForExit(int timeoutMs)
{
    if (!m_ended && ::WaitForSingleObject(m_child->process, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0)
    {
        DWORD code = 0;
        ::GetExitCodeProcess(m_child->process, &code);
        ended(static_cast<int>(code), cpuSecondsOf(m_child->process));
    }
    return m_ended ? m_status : -1;
}

void TestServerProcess::killAndWait()
{
    ::TerminateProcess(m_child->process, 1);
    ::WaitForSingleObject(m_child->process, INFINITE);
    ended(-1, cpuSecondsOf(m_child->process));
}

void TestServerProcess::closeInput()
{
    if (!m_child->input)
        return;
    ::CloseHandle(m_child->input);
    m_child->input = nullptr;
}

std::uintmax_t TestServerProcess::peakMemoryBytes() const
{
    PROCESS_MEMORY_COUNTERS counters{};
    if (!::GetProcessMemoryInfo(m_child->process, &counters, sizeof counters))
        return 0;
    return counters.PeakWorkingSetSize;
}
