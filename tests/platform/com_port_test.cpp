/*
 * Exercises the serial port wrapper: baud-rate text conversion, a failed open on a missing device,
 * byte traffic through a pseudo-terminal pair whose far end a peer reads and writes, a fake lines
 * object standing in for the modem lines, automatic reopening after the pty is killed and
 * restarted, and line handles that outlive closing or the port itself. Signals are counted with
 * QSignalSpy, and the waits for asynchronous results go through WaitUntil and Pump from the test
 * helpers.
 */
#include "../fakes/fake_serial_lines.h"
#include "../fakes/pty_pair.h"
#include "platform/com_port.h"
#include <QBuffer>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(ComPort, BaudTexts)
{
    EXPECT_EQ(BaudRateToStr(brCustom), "Custom");
    EXPECT_EQ(BaudRateToStr(br256000), "256000");
    // rate starts at a known value so that the refused parses below can be seen to leave it as the
    // successful one set it.
    TBaudRate rate = br110;
    EXPECT_TRUE(StrToBaudRate(QStringLiteral("57600"), rate));
    EXPECT_EQ(rate, br57600);
    // Only plain digits parse: the enum's own name and a digit string with a trailing space are
    // both refused, and a refusal does not touch rate.
    EXPECT_FALSE(StrToBaudRate(QStringLiteral("brCustom"), rate));
    EXPECT_FALSE(StrToBaudRate(QStringLiteral("1200 "), rate));
    EXPECT_EQ(rate, br57600);
    EXPECT_EQ(BaudRateValue(br4800), 4800);
    EXPECT_EQ(BaudRateValue(brCustom), 0);
}

TEST(ComPort, MissingPortFailsWithTheSystemsText)
{
    TComPort port;
    port.Port = QStringLiteral("/dev/no-such-port-here");
    // The open fails and the system's error text is kept in LastError; after that, writing, line
    // calls and Lines() all fail instead of reaching a device.
    EXPECT_FALSE(port.SetConnected(true));
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(port.LastError(), QStringLiteral("No such file or directory"));
    EXPECT_EQ(port.WriteStr("x"), -1);
    bool on = true;
    EXPECT_FALSE(port.SetDTR(true));
    EXPECT_FALSE(port.DSR(on));
    EXPECT_EQ(port.Lines(), nullptr);
}

TEST(ComPort, BytesBothWaysOnAPtyAndLinesWithoutModem)
{
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    // The peer holds the other end of the pair: what the port writes arrives there, and what the
    // peer writes the port reads.
    TPtyPeer peer(pair.B());
    TComPort port;
    port.Port = pair.A();
    port.BaudRate = br4800;
    port.StopBits = sbTwoStopBits;
    ASSERT_TRUE(port.Open()) << port.LastError().toStdString();
    // The spy exists before the peer writes, so the RxChar emitted for the incoming bytes is
    // counted.
    QSignalSpy received(&port, &TComPort::RxChar);
    EXPECT_EQ(port.WriteStr("FA;"), 3);
    EXPECT_EQ(peer.Take(3), "FA;");
    peer.Write("FA00014200000;");
    QByteArray got;
    // The reply may arrive in several chunks, so ReadAll results are gathered until all 14 bytes
    // are in; RxChar must fire at least once, not once per byte.
    EXPECT_TRUE(WaitUntil([&] {
        got += port.ReadAll();
        return got.size() >= 14;
    }));
    EXPECT_EQ(got, "FA00014200000;");
    EXPECT_GE(received.count(), 1);
    // A pseudo-terminal has no modem lines: the call fails, the port stays usable.
    ASSERT_NE(port.Lines(), nullptr);
    EXPECT_FALSE(port.SetDTR(true));
    EXPECT_TRUE(port.Connected());
    // With the fake set, RTS and DTR calls go to it and succeed, and it records each change as a
    // letter and a state, in call order.
    TFakeSerialLines fake;
    port.SetLines(&fake);
    EXPECT_TRUE(port.SetRTS(true));
    EXPECT_TRUE(port.SetDTR(false));
    EXPECT_EQ(fake.Changes(), (QList<QPair<char, bool>>{{'R', true}, {'D', false}}));
    // Closing drops the lines, so Lines() is null again.
    port.Close();
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(port.Lines(), nullptr);
}

TEST(ComPort, PulledCableClosesThePortAndTellsOnceLater)
{
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TComPort port;
    port.Port = pair.A();
    ASSERT_TRUE(port.Open());
    QSignalSpy failed(&port, &TComPort::PortFailed);
    bool closedWhenTold = false;
    // Checked inside the handler: the port must already be closed at the moment PortFailed is
    // emitted.
    QObject::connect(&port, &TComPort::PortFailed, [&] { closedWhenTold = !port.Connected(); });
    pair.Kill();
    EXPECT_TRUE(WaitUntil([&] { return failed.count() > 0; }));
    // Pumping after the first signal gives any duplicate time to arrive before the count is
    // required to be exactly one, with a non-empty reason.
    Pump(100);
    EXPECT_TRUE(closedWhenTold);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_FALSE(failed.at(0).at(0).toString().isEmpty());
    // The cable back in: the port opens again by itself and talks.
    EXPECT_TRUE(port.Reopening());
    QSignalSpy reopened(&port, &TComPort::Reopened);
    // Restarting the pty makes the same path usable again; within 5 s the port reconnects by
    // itself, emits Reopened once, leaves the reopening state and emits no further PortFailed.
    ASSERT_TRUE(pair.Start());
    TPtyPeer peer(pair.B());
    ASSERT_TRUE(WaitUntil([&] { return port.Connected(); }, 5000));
    EXPECT_FALSE(port.Reopening());
    EXPECT_EQ(reopened.count(), 1);
    port.WriteStr("IF;");
    EXPECT_EQ(peer.Take(3), "IF;");
    EXPECT_EQ(failed.count(), 1);
    // Pulled again and closed on purpose: it stays closed when the cable is back.
    pair.Kill();
    EXPECT_TRUE(WaitUntil([&] { return failed.count() == 2; }));
    // Close during the reopening state cancels it.
    port.Close();
    EXPECT_FALSE(port.Reopening());
    ASSERT_TRUE(pair.Start());
    // Waiting longer than one reopen interval plus a margin shows that no retry reopens the port
    // after it was closed on purpose.
    Pump(TComPort::ReopenIntervalMs + 300);
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(reopened.count(), 1);
}

// Lines handed out stay safe to call after the port closed, or was freed: they fail and never
// reach the port's lines again. Closing is announced while the lines still work.
TEST(ComPort, LinesHeldPastClosingNeverReachThePort)
{
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    auto port = std::make_unique<TComPort>();
    port->Port = pair.A();
    QStringList events;
    TComPort *raw = port.get();
    QObject::connect(raw, &TComPort::Opened, [&] { events << QStringLiteral("opened"); });
    QObject::connect(raw, &TComPort::Closing, [&, raw] {
        events << (raw->Lines() ? QStringLiteral("closing with lines") : QStringLiteral("closing without lines"));
    });
    ASSERT_TRUE(port->Open());
    TFakeSerialLines fake;
    port->SetLines(&fake);
    // held is a shared_ptr, so it survives Close; after Close it refuses calls, and the fake
    // records only the DTR change made while the port was open.
    const std::shared_ptr<ISerialLines> held = port->Lines();
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->SetDTR(true));
    port->Close();
    bool on = false;
    EXPECT_FALSE(held->SetDTR(false));
    EXPECT_FALSE(held->DSR(on));
    EXPECT_EQ(fake.Changes(), (QList<QPair<char, bool>>{{'D', true}}));

    // The descriptor's own lines, held past the port itself.
    port->SetLines(nullptr);
    // With no fake set, the port hands out its descriptor's own lines; after the port is destroyed
    // they fail with a closed-port error.
    ASSERT_TRUE(port->Open());
    const std::shared_ptr<ISerialLines> own = port->Lines();
    ASSERT_NE(own, nullptr);
    port.reset();
    EXPECT_FALSE(own->SetRTS(true));
    EXPECT_EQ(own->LastError(), QStringLiteral("The port is closed"));
    // Each open logs once, and each Closing is emitted while Lines() still returns the lines; the
    // second Closing comes from destroying the port, since it is never closed by hand.
    EXPECT_EQ(events, QStringList({"opened", "closing with lines", "opened", "closing with lines"}));
}

TEST(ComPort, InjectedDevice)
{
    // A QBuffer is given as the device: writes land in it, Close closes it, and such a port has no
    // modem lines.
    QBuffer buffer;
    TComPort port(&buffer);
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(port.WriteStr("abc"), 3);
    EXPECT_EQ(buffer.data(), "abc");
    EXPECT_EQ(port.Lines(), nullptr);
    port.Close();
    EXPECT_FALSE(buffer.isOpen());
}
