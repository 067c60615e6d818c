/*
 * Checks the two datagrams sent to outside programs. ContactInfoDatagram turns the station call, a
 * logged contact and a sending time into a contact record, and RotorDatagram turns a rotor name, a
 * bearing and a band into a rotor command; the tests pin their exact bytes. TOutsideDatagrams then
 * sends both to loopback sockets on free ports with the clock fixed, so the received contact can
 * be rebuilt and compared. A contact port of 0 must make the send fail with an error text.
 */
#include "net/outside_datagrams.h"
#include "platform/clock.h"
#include "test_support.h"
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// A 144 MHz contact logged at 14:05, with a decimal comma in its frequency; its time differs from
// Now, so the timestamp shows which of the two is used.
TQSORecord Contact()
{
    return MakeQSORecord(QStringLiteral("04.05.2024"), QStringLiteral("14:05"), QStringLiteral("144 MHz"),
                         QStringLiteral("144.300,00"), QStringLiteral("S51XYZ"), QStringLiteral("59"), 12,
                         QStringLiteral("SSB"), QStringLiteral("57"), QStringLiteral("3"),
                         QStringLiteral("JN65AB"), QString(), QString(), QStringLiteral("S51OP"));
}

const QDateTime Now(QDate(2024, 5, 4), QTime(14, 6, 7), Qt::UTC);

// The fields after <call> are the same in every contact datagram here. The tabs and single blanks
// between fields are pinned exactly as they stand.
const char Tail[] = "\t<countryprefix>S5</countryprefix>\t<wpxprefix>S59</wpxprefix>"
                    "\t<stationprefix>S59ABC</stationprefix>\t<continent></continent>\t<snt>59</snt>"
                    "\t<sntnr>11</sntnr>\t<rcv>59</rcv>\t<rcvnr>123</rcvnr>\t<gridsquare>JN76TA</gridsquare>"
                    "\t<exchange1></exchange1>\t<section></section>\t<comment></comment>\t<qth></qth>"
                    "\t<name></name>\t<power></power>\t<misctext>231</misctext>\t<section>14</section>"
                    "\t<zone>15</zone>\t<prec></prec>\t<ck>0</ck>\t<ismultiplier1>0</ismultiplier1>"
                    "\t<ismultiplier2>0</ismultiplier2>\t<ismultiplier3>0</ismultiplier3>\t<points>59</points>"
                    "\t<radionr>1</radionr>\t<RoverLocation></RoverLocation>\t<RadioInterfaced>0</RadioInterfaced>"
                    "\t<NetworkedCompNr>0</NetworkedCompNr></contactinfo>";

}

TEST(OutsideDatagrams, ContactInfoBytes)
{
    // The timestamp joins the contact's date with the sending time 14:06:07, not the logged 14:05.
    // Both rxfreq and txfreq carry the frequency's digits with the dot and comma dropped, so
    // "144.300,00" gives 14430000.
    const QByteArray expected =
        QByteArray("<?xml version=\"1.0\"?><contactinfo>\t<contestname>VHFREG1</contestname>\t<contestnr>4</contestnr>"
                   " <timestamp>04-05-2024 14:06:07</timestamp> <mycall>S59ABC</mycall> <band>144 MHz</band>"
                   " <rxfreq>14430000</rxfreq> <txfreq>14430000</txfreq> <operator>S51OP</operator>"
                   " <mode>SSB</mode> <call>S51XYZ</call>")
        + Tail;
    EXPECT_EQ(ContactInfoDatagram(QStringLiteral("S59ABC"), Contact(), Now), expected);
}

TEST(OutsideDatagrams, ContactInfoEdgeCases)
{
    TQSORecord contact = Contact();
    contact.Band = QStringLiteral("1,3 GHz");
    contact.Freq = QStringLiteral("1.296.200,00");
    contact.Call = QStringLiteral("A<B>&C");
    contact.Date = QStringLiteral("not a date");
    const QString xml = QString::fromLatin1(ContactInfoDatagram(QStringLiteral("S59ABC"), contact, Now));
    EXPECT_TRUE(xml.contains(QStringLiteral(" <band>1,3 GHz</band>")));
    // "1.296.200,00" gives 129620000 the same way, with both thousands dots and the comma dropped.
    EXPECT_TRUE(xml.contains(QStringLiteral(" <rxfreq>129620000</rxfreq> <txfreq>129620000</txfreq>")));
    // The XML special characters in the call are escaped.
    EXPECT_TRUE(xml.contains(QStringLiteral("<call>A&lt;B&gt;&amp;C</call>")));
    // A date that does not parse takes the day of sending.
    EXPECT_TRUE(xml.contains(QStringLiteral("<timestamp>04-05-2024 14:06:07</timestamp>")));

    // A contact of another day: its own date with the time of sending.
    contact.Date = QStringLiteral("03.05.2024");
    const QString late = QString::fromLatin1(ContactInfoDatagram(QStringLiteral("S59ABC"), contact, Now));
    EXPECT_TRUE(late.contains(QStringLiteral("<timestamp>03-05-2024 14:06:07</timestamp>")));
}

TEST(OutsideDatagrams, RotorBytes)
{
    // freqband keeps the band's number without its unit, decimal comma included: "1,3 GHz" gives
    // "1,3" and "144 MHz" gives "144".
    EXPECT_EQ(RotorDatagram(QStringLiteral("unknown"), QStringLiteral("123"), QStringLiteral("1,3 GHz")),
              QByteArray("<N1MMRotor>    <rotor>unknown</rotor>    <goazi>123</goazi>    <offset>0.0</offset>"
                         "    <bidirectional>0</bidirectional>    <freqband>1,3</freqband></N1MMRotor>"));
    EXPECT_EQ(RotorDatagram(QStringLiteral("unknown"), QStringLiteral("7"), QStringLiteral("144 MHz")),
              QByteArray("<N1MMRotor>    <rotor>unknown</rotor>    <goazi>7</goazi>    <offset>0.0</offset>"
                         "    <bidirectional>0</bidirectional>    <freqband>144</freqband></N1MMRotor>"));
}

TEST(OutsideDatagrams, SentToTheLoopbackPorts)
{
    QUdpSocket contacts;
    QUdpSocket rotor;
    ASSERT_TRUE(contacts.bind(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(rotor.bind(QHostAddress::LocalHost, 0));
    TOutsideDatagrams datagrams;
    datagrams.ContactPort = contacts.localPort();
    datagrams.RotorPort = rotor.localPort();
    // The received contact is compared with one built for Now, so the clock must be fixed while
    // BroadcastContactInfo stamps the datagram.
    Clock::SetFixedUtc(Now);
    QString error;
    EXPECT_TRUE(datagrams.BroadcastContactInfo(QStringLiteral("S59ABC"), Contact(), &error)) << error.toStdString();
    EXPECT_TRUE(datagrams.SendRotorCommand(QStringLiteral("unknown"), QStringLiteral("45"), QStringLiteral("432 MHz")));
    Clock::SetFixedUtc(QDateTime());
    // Delivery is asynchronous even over loopback, so both sockets are polled for up to 10 s
    // before either is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return contacts.hasPendingDatagrams() && rotor.hasPendingDatagrams(); }, 10000));
    EXPECT_EQ(contacts.receiveDatagram().data(), ContactInfoDatagram(QStringLiteral("S59ABC"), Contact(), Now));
    EXPECT_EQ(rotor.receiveDatagram().data(),
              RotorDatagram(QStringLiteral("unknown"), QStringLiteral("45"), QStringLiteral("432 MHz")));
}

TEST(OutsideDatagrams, AnUnsendableDatagramReportsItsError)
{
    TOutsideDatagrams datagrams;
    // With ContactPort 0 the send must fail and leave a non-empty error text.
    datagrams.ContactPort = 0;
    QString error;
    EXPECT_FALSE(datagrams.BroadcastContactInfo(QStringLiteral("S59ABC"), Contact(), &error));
    EXPECT_FALSE(error.isEmpty());
}
