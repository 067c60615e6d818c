// One-shot UDP datagrams to other programs on this computer (loggers, rotator controllers):
// "contactinfo" XML for each stored contact, "N1MMRotor" XML for each bearing change. Nothing
// is received on these ports.
#pragma once
#include "core/qso_record.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>

// The contactinfo datagram of a contact. The timestamp carries the contact's date ("dd.MM.yyyy";
// today's UTC date when it does not parse) and the time of NowUtc. The frequency elements carry
// the Freq text without " kHz" and separators ("144.300,00" gives 14430000, tens of Hz). "&", "<"
// and ">" in the values are escaped.
QByteArray ContactInfoDatagram(const QString &OwnCall, const TQSORecord &Contact, const QDateTime &NowUtc);
// The rotor datagram; the band without " MHz" and " GHz" (1,3 GHz gives 1,3).
QByteArray RotorDatagram(const QString &Rotor, const QString &Azimuth, const QString &Band);

class TOutsideDatagrams {
public:
    // Ports on 127.0.0.1; settable for tests.
    quint16 ContactPort = 12060;
    quint16 RotorPort = 12040;

    // Each sends one datagram from a new socket on any free local port. False with the reason
    // in *Error when it cannot be sent; nothing is retried and no answer is awaited.
    bool BroadcastContactInfo(const QString &OwnCall, const TQSORecord &Contact, QString *Error = nullptr) const;
    bool SendRotorCommand(const QString &Rotor, const QString &Azimuth, const QString &Band,
                          QString *Error = nullptr) const;

private:
    bool Send(const QByteArray &Datagram, quint16 Port, QString *Error) const;
};
