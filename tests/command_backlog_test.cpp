#include "command_backlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

// A connection that takes what the test lets it and says what the test tells
// it to.
class FakeLink : public CommandLink
{
public:
    std::string taken;                     // every byte it took, in order
    std::vector<size_t> offered;           // the size of every write it was handed
    size_t takesAtOnce = kUnlimited;       // the most one write takes
    std::optional<size_t> room;            // unknown if empty; what it takes is taken off
    std::optional<size_t> unacknowledged;  // unknown if empty

    size_t write(const char* bytes, size_t size) override
    {
        offered.push_back(size);
        const size_t count = std::min(size, takesAtOnce);
        taken.append(bytes, count);
        if (room)
            *room -= std::min(*room, count);
        return count;
    }

    size_t roomForSending(size_t unknown) override { return room ? *room : unknown; }

    bool countUnacknowledged(size_t& bytes) override
    {
        bytes = unacknowledged.value_or(0);
        return unacknowledged.has_value();
    }
};

std::string bytes(size_t count, char fill = 'c')
{
    return std::string(count, fill);
}

struct WriteCase
{
    const char* name;
    size_t takesAtOnce;
    std::optional<size_t> room;
    size_t largestWrite;
    std::vector<size_t> offered;
    size_t taken;
};
}  // namespace

// One flush hands over all that fits, however little each write takes, and
// never more than the system has room for or is to be given at a time.
TEST(CommandBacklog, HandsOverWhatFitsInWritesThatMayFallShort)
{
    const WriteCase cases[] = {
        {"all at once", kUnlimited, std::nullopt, kUnlimited, {10}, 10},
        {"short writes resumed", 3, std::nullopt, kUnlimited, {10, 7, 4, 1}, 10},
        {"a write that takes nothing ends the flush", 0, std::nullopt, kUnlimited, {10}, 0},
        {"room bounds the writes", kUnlimited, 4, kUnlimited, {4}, 4},
        {"no room, no write", kUnlimited, 0, kUnlimited, {}, 0},
        {"unknown room, limited writes", kUnlimited, std::nullopt, 4, {4, 4, 2}, 10},
        {"known room within the limit", kUnlimited, 3, 4, {3}, 3},
    };
    for (const WriteCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeLink link;
        link.takesAtOnce = c.takesAtOnce;
        link.room = c.room;
        link.unacknowledged = 0;
        CommandBacklog backlog(link);
        backlog.limitWrites(c.largestWrite);
        const std::string command = "0123456789";
        ASSERT_TRUE(backlog.queue(command));

        const bool waiting = backlog.flush();

        EXPECT_EQ(link.offered, c.offered);
        EXPECT_EQ(link.taken, command.substr(0, c.taken));
        EXPECT_EQ(waiting, c.taken < command.size());
    }
}

TEST(CommandBacklog, SendsWhatWasHeldBackOnceRoomOpens)
{
    FakeLink link;
    link.room = 0;
    link.unacknowledged = 0;
    CommandBacklog backlog(link);
    ASSERT_TRUE(backlog.queue("210\n"));
    ASSERT_TRUE(backlog.queue("202\n"));
    EXPECT_TRUE(backlog.flush());
    EXPECT_TRUE(backlog.flush()) << "still no room";
    EXPECT_EQ(link.taken, "");

    link.room = 6;
    EXPECT_TRUE(backlog.flush());
    EXPECT_EQ(link.taken, "210\n20");

    link.room = 100;
    EXPECT_FALSE(backlog.flush());
    EXPECT_EQ(link.taken, "210\n202\n");
}

// The flushes go on while the server has not acknowledged all it was sent,
// so that the count of what a dead connection lost stays fresh.
TEST(CommandBacklog, WaitsUntilTheServerHasAcknowledgedAll)
{
    FakeLink link;
    link.unacknowledged = 5;
    CommandBacklog backlog(link);
    ASSERT_TRUE(backlog.queue("12345"));
    EXPECT_TRUE(backlog.flush());
    EXPECT_EQ(link.taken, "12345");
    link.unacknowledged = 0;
    EXPECT_FALSE(backlog.flush());
}

namespace
{
struct RefusalCase
{
    const char* name;
    size_t waiting;  // bytes held back already
    size_t command;
    bool queued;
};
}  // namespace

// A full backlog refuses a new command whole, and keeps what it held.
TEST(CommandBacklog, RefusesACommandThatWouldOverfillIt)
{
    constexpr size_t kMost = CommandBacklog::kMaxUnsentBytes;
    const RefusalCase cases[] = {
        {"an over-long command on an empty backlog", 0, kMost + 1, true},
        {"filled to the limit exactly", kMost - 10, 10, true},
        {"one byte past the limit", kMost - 10, 11, false},
        {"a long command behind a short one", 1, kMost, false},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeLink link;
        link.room = 0;
        link.unacknowledged = 0;
        CommandBacklog backlog(link);
        const std::string held = bytes(c.waiting, 'h');
        if (!held.empty())
        {
            ASSERT_TRUE(backlog.queue(held));
            ASSERT_TRUE(backlog.flush());
        }

        EXPECT_EQ(backlog.queue(bytes(c.command, 'n')), c.queued);

        link.room = kUnlimited;
        EXPECT_FALSE(backlog.flush());
        EXPECT_EQ(link.taken, c.queued ? held + bytes(c.command, 'n') : held);
    }
}

namespace
{
struct LostCase
{
    const char* name;
    size_t room;                                     // what the system takes of the 10 bytes queued
    std::vector<std::optional<size_t>> countsAsked;  // what the system says at each flush
    size_t lost;
    bool exact;
};
}  // namespace

// What a connection lost is what was never handed over plus what the system
// last said it held unacknowledged; a floor where it never said.
TEST(CommandBacklog, CountsTheCommandsThatTheConnectionLost)
{
    const LostCase cases[] = {
        {"nothing sent, nothing held", 10, {0}, 0, true},
        {"unsent only", 0, {0}, 10, true},
        {"partly unsent, the rest unacknowledged", 4, {4}, 10, true},
        {"sent, acknowledged in part", 10, {7, 3}, 3, true},
        {"the last answer stands once the system cannot say", 10, {6, std::nullopt}, 6, true},
        {"never counted: the unsent bytes are a floor", 4, {std::nullopt}, 6, false},
    };
    for (const LostCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeLink link;
        link.room = c.room;
        CommandBacklog backlog(link);
        ASSERT_TRUE(backlog.queue(bytes(10)));
        for (const std::optional<size_t>& count : c.countsAsked)
        {
            link.unacknowledged = count;
            backlog.flush();
        }

        const LostCommands lost = backlog.drop();

        EXPECT_EQ(lost.bytes, c.lost);
        EXPECT_EQ(lost.exact, c.exact);
    }
}

TEST(CommandBacklog, HoldsNothingOnceDropped)
{
    FakeLink link;
    link.room = 0;
    link.unacknowledged = 5;
    CommandBacklog backlog(link);
    ASSERT_TRUE(backlog.queue(bytes(10)));
    ASSERT_TRUE(backlog.flush());
    ASSERT_EQ(backlog.drop().bytes, 15u);

    link.unacknowledged.reset();
    link.room = kUnlimited;
    EXPECT_FALSE(backlog.flush());
    EXPECT_EQ(link.taken, "");
    EXPECT_EQ(backlog.drop().bytes, 0u);
}
