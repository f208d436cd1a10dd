/*
 * Drives an InputPacing through notifications, reads and the end of a connection, checking along
 * the way whether a read is due. Each read is given as bytes got and buffer size: 100 of 65536
 * ends the due state, 65536 of 65536 keeps it.
 */
#include "input_pacing.h"

#include <gtest/gtest.h>

TEST(InputPacingTest, ANotificationMakesAReadDueThatAShortReadEnds)
{
    InputPacing pacing;
    EXPECT_FALSE(pacing.readDue());
    pacing.notified();
    EXPECT_TRUE(pacing.readDue()) << "the notification itself reads nothing";
    pacing.read(100, 65536);
    EXPECT_FALSE(pacing.readDue()) << "a short read took all there was";
}

TEST(InputPacingTest, AFullBufferKeepsTheNextReadDueWithoutANotification)
{
    InputPacing pacing;
    pacing.notified();
    pacing.read(65536, 65536);
    EXPECT_TRUE(pacing.readDue()) << "data may be left behind";
    pacing.read(65536, 65536);
    EXPECT_TRUE(pacing.readDue());
    // Data that ends exactly at a full buffer costs one more read, which gets 0 bytes.
    pacing.read(0, 65536);
    EXPECT_FALSE(pacing.readDue());
}

TEST(InputPacingTest, NothingIsDueOnceTheConnectionHasEnded)
{
    InputPacing pacing;
    pacing.notified();
    pacing.read(65536, 65536);
    pacing.ended();
    EXPECT_FALSE(pacing.readDue()) << "the lost connection's handler read what was left";
    pacing.notified();
    EXPECT_FALSE(pacing.readDue()) << "a notification queued before the loss";
    pacing.read(65536, 65536);
    EXPECT_FALSE(pacing.readDue());
}
