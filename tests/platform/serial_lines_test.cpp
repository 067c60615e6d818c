#include "platform/serial_lines.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

// A pseudo-terminal has no modem lines: every call fails with the system's text and nothing
// else happens; a closed port fails the same way.
TEST(SerialLines, APtyHasNoModemLines)
{
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    TSerialLines lines(slave);
    bool on = true;
    EXPECT_FALSE(lines.SetDTR(true));
    EXPECT_FALSE(lines.LastError().isEmpty());
    EXPECT_FALSE(lines.SetRTS(false));
    EXPECT_FALSE(lines.DSR(on));
    EXPECT_FALSE(lines.CD(on));
    close(master);
    close(slave);

    TSerialLines closed(-1);
    EXPECT_FALSE(closed.SetDTR(true));
    EXPECT_EQ(closed.LastError(), QStringLiteral("The port is not open"));
}
