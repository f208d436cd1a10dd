#pragma once

#include <cstddef>
#include <limits>
#include <string>

// What the command backlog needs of the connection it sends on.
class CommandLink
{
public:
    virtual ~CommandLink() = default;

    // Hands the system up to `size` bytes without waiting; returns how many
    // it took.
    virtual size_t write(const char* bytes, size_t size) = 0;
    // How many bytes the system can be given now without their waiting for
    // the server; `unknown` where it cannot tell.
    virtual size_t roomForSending(size_t unknown) = 0;
    // The bytes the system holds that the server has not acknowledged; false
    // where it cannot tell, or no longer can since the connection is closing.
    virtual bool countUnacknowledged(size_t& bytes) = 0;
};

// Commands lost with the connection, in bytes; not exact where the system
// could not say what it still held, and then a floor.
struct LostCommands
{
    size_t bytes = 0;
    bool exact = true;
};

// The command bytes of one connection that the server has not taken yet.
// Nothing here waits: what the system does not take now stays here until the
// next flush, and what it took stays counted until the server acknowledges
// it, so that a connection that dies can say honestly what it lost.
class CommandBacklog
{
public:
    // Commands that the server does not take are held back up to this size,
    // room for a few of the longest logins (two fields of up to 65,535
    // characters each); past it a new command is refused rather than queued
    // without end.
    static constexpr size_t kMaxUnsentBytes = 512 * 1024;

    explicit CommandBacklog(CommandLink& link) : m_link(link) {}

    // Where the system cannot count what it holds, it is handed little at a
    // time (some systems take a whole write however large), so that what a
    // dead connection takes along is mostly still counted here.
    void limitWrites(size_t largestWrite) { m_largestWrite = largestWrite; }

    // Adds `wire` to the bytes to send; false, adding nothing, when bytes are
    // waiting already and `wire` would take them past kMaxUnsentBytes.
    bool queue(const std::string& wire);
    // Sends what fits and asks what the system still holds unacknowledged.
    // True while anything is left to send or to see acknowledged: the caller
    // flushes again until it is not.
    bool flush();
    // The connection has ended: what it lost. The backlog is empty after it.
    LostCommands drop();

private:
    void sendWhatFits();
    void countUnacknowledged();

    CommandLink& m_link;
    std::string m_unsent;
    // What the system held unacknowledged when last asked. The toolkit closes
    // the socket before it tells of a lost connection, so this is asked after
    // every write and then every flush until it is zero: it can be a flush
    // old, never less than what was lost.
    size_t m_unacknowledged = 0;
    bool m_unacknowledgedKnown = false;
    size_t m_largestWrite = std::numeric_limits<size_t>::max();
};
