/*
 * Builds two XML datagrams for programs on the same computer and sends them: a record of a logged
 * contact and a rotor turn command. Both are 8-bit text from EncodeText. TOutsideDatagrams::Send
 * opens a fresh socket for each call, bound to a localhost port the system picks, and sends to
 * ContactPort or RotorPort on localhost. Each call returns true or false and can hand back the
 * socket's error text.
 */
#include "net/outside_datagrams.h"
#include "platform/clock.h"
#include "platform/date_text.h"
#include "platform/errors.h"
#include "platform/text_file.h"
#include <QHostAddress>
#include <QUdpSocket>

namespace {

// Ampersands are replaced first, so the entities added next are not escaped again: "A&B<C" becomes
// "A&amp;B&lt;C". Quotes are left as they are.
QString Escaped(QString Value)
{
    Value.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    Value.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    Value.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return Value;
}

// Only a conversion error from ParseDMY is caught; an unreadable contact date falls back to
// today's UTC date.
QDate ContactDate(const QString &Text, const QDateTime &NowUtc)
{
    try {
        return ParseDMY(Text);
    } catch (const EConvertError &) {
        return NowUtc.date();
    }
}

}

QByteArray ContactInfoDatagram(const QString &OwnCall, const TQSORecord &Contact, const QDateTime &NowUtc)
{
    // The unit and the separators are removed: "144.300 kHz" becomes "144300", and that value
    // fills both rxfreq and txfreq.
    QString freq = Contact.Freq;
    freq.remove(QLatin1String(" kHz"));
    freq.remove(QLatin1Char('.'));
    freq.remove(QLatin1Char(','));
    freq = Escaped(freq);
    // The date is the contact's, but the time of day is the current UTC time, joined as dd-MM-yyyy
    // HH:mm:ss.
    const QString timestamp = ContactDate(Contact.Date, NowUtc).toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char(' ')
                              + NowUtc.time().toString(QStringLiteral("HH:mm:ss"));
    const QString tab = QStringLiteral("\t");
    const QString blank = QStringLiteral(" ");
    QString xml;
    xml += QStringLiteral("<?xml version=\"1.0\"?>");
    xml += QStringLiteral("<contactinfo>");
    // All elements stay on one line, each one preceded by a tab or a space.
    xml += tab + QStringLiteral("<contestname>VHFREG1</contestname>");
    xml += tab + QStringLiteral("<contestnr>4</contestnr>");
    xml += blank + QStringLiteral("<timestamp>") + timestamp + QStringLiteral("</timestamp>");
    xml += blank + QStringLiteral("<mycall>") + Escaped(OwnCall) + QStringLiteral("</mycall>");
    xml += blank + QStringLiteral("<band>") + Escaped(Contact.Band) + QStringLiteral("</band>");
    xml += blank + QStringLiteral("<rxfreq>") + freq + QStringLiteral("</rxfreq>");
    xml += blank + QStringLiteral("<txfreq>") + freq + QStringLiteral("</txfreq>");
    xml += blank + QStringLiteral("<operator>") + Escaped(Contact.Operator) + QStringLiteral("</operator>");
    xml += blank + QStringLiteral("<mode>") + Escaped(Contact.Mode) + QStringLiteral("</mode>");
    xml += blank + QStringLiteral("<call>") + Escaped(Contact.Call) + QStringLiteral("</call>");
    // These elements carry the same constant values in every datagram; none of them is taken from
    // Contact.
    static const char *const fixed[] = {
        "<countryprefix>S5</countryprefix>", "<wpxprefix>S59</wpxprefix>",
        "<stationprefix>S59ABC</stationprefix>", "<continent></continent>",
        "<snt>59</snt>", "<sntnr>11</sntnr>", "<rcv>59</rcv>", "<rcvnr>123</rcvnr>",
        "<gridsquare>JN76TA</gridsquare>", "<exchange1></exchange1>", "<section></section>",
        "<comment></comment>", "<qth></qth>", "<name></name>", "<power></power>",
        "<misctext>231</misctext>", "<section>14</section>", "<zone>15</zone>", "<prec></prec>",
        "<ck>0</ck>", "<ismultiplier1>0</ismultiplier1>", "<ismultiplier2>0</ismultiplier2>",
        "<ismultiplier3>0</ismultiplier3>", "<points>59</points>", "<radionr>1</radionr>",
        "<RoverLocation></RoverLocation>", "<RadioInterfaced>0</RadioInterfaced>",
        "<NetworkedCompNr>0</NetworkedCompNr>"};
    for (const char *piece : fixed)
        xml += tab + QLatin1String(piece);
    xml += QStringLiteral("</contactinfo>");
    return EncodeText(xml);
}

QByteArray RotorDatagram(const QString &Rotor, const QString &Azimuth, const QString &Band)
{
    QString band = Band;
    // The unit suffixes are stripped, so "144 MHz" becomes "144"; Rotor and Azimuth go in
    // unchanged.
    band.remove(QLatin1String(" MHz"));
    band.remove(QLatin1String(" GHz"));
    const QString xml = QStringLiteral("<N1MMRotor>    <rotor>") + Rotor + QStringLiteral("</rotor>")
                        + QStringLiteral("    <goazi>") + Azimuth + QStringLiteral("</goazi>")
                        + QStringLiteral("    <offset>0.0</offset>") + QStringLiteral("    <bidirectional>0</bidirectional>")
                        + QStringLiteral("    <freqband>") + band + QStringLiteral("</freqband>")
                        + QStringLiteral("</N1MMRotor>");
    return EncodeText(xml);
}

bool TOutsideDatagrams::Send(const QByteArray &Datagram, quint16 Port, QString *Error) const
{
    QUdpSocket socket;
    // Port 0 lets the system pick the source port; the socket is closed when it goes out of scope.
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0)) {
        if (Error)
            *Error = socket.errorString();
        return false;
    }
    const qint64 sent = socket.writeDatagram(Datagram, QHostAddress(QHostAddress::LocalHost), Port);
    // A short write and an error return (-1) both fail, and the error text is written only when
    // Error is given.
    if (sent != Datagram.size()) {
        if (Error)
            *Error = socket.errorString();
        return false;
    }
    return true;
}

bool TOutsideDatagrams::BroadcastContactInfo(const QString &OwnCall, const TQSORecord &Contact, QString *Error) const
{
    // A single clock reading supplies both the fallback date and the time of day.
    return Send(ContactInfoDatagram(OwnCall, Contact, Clock::UtcNow()), ContactPort, Error);
}

bool TOutsideDatagrams::SendRotorCommand(const QString &Rotor, const QString &Azimuth, const QString &Band,
                                         QString *Error) const
{
    return Send(RotorDatagram(Rotor, Azimuth, Band), RotorPort, Error);
}
