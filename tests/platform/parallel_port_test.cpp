#include "platform/parallel_port.h"
#include "test_support.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void WriteBase(const QString &Root, const QString &Port, const QByteArray &Text)
{
    QDir(Root).mkpath(Port);
    QFile file(Root + QLatin1Char('/') + Port + QStringLiteral("/base-addr"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text);
}

}

// The device is the one whose base address the kernel lists as the port's address.
TEST(ParallelPort, DeviceByBaseAddress)
{
    QTemporaryDir proc;
    WriteBase(proc.path(), QStringLiteral("parport0"), "888\t1912\n");
    WriteBase(proc.path(), QStringLiteral("parport1"), "632\t-1\n");
    WriteBase(proc.path(), QStringLiteral("parport2"), "garbage\n");
    const struct {
        quint16 Address;
        const char *Device;
    } cases[] = {{888, "/dev/parport0"}, {632, "/dev/parport1"}, {956, ""}, {0, ""}};
    for (const auto &row : cases)
        EXPECT_EQ(FindParallelPortDevice(row.Address, proc.path(), QStringLiteral("/dev")), QString::fromLatin1(row.Device))
            << row.Address;
    EXPECT_EQ(FindParallelPortDevice(888, proc.path() + QStringLiteral("/none")), QString());
}

// A listed port whose device is missing, and an address no port has: the port stays closed and
// does nothing; its name is the one the keyer's message shows.
TEST(ParallelPort, MissingDeviceStaysClosed)
{
    QTemporaryDir proc, dev;
    WriteBase(proc.path(), QStringLiteral("parport3"), "888\t1912\n");
    TParallelPort port(888, proc.path(), dev.path());
    EXPECT_EQ(port.DeviceName(), dev.path() + QStringLiteral("/parport3"));
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.LastError().isEmpty());
    quint8 status = 0x55;
    EXPECT_FALSE(port.ReadStatus(status));
    port.WriteControl(5);  // nothing happens

    TParallelPort none(956, proc.path(), dev.path());
    EXPECT_EQ(none.DeviceName(), QStringLiteral("LPT $3BC"));
    EXPECT_FALSE(none.Open());
}
