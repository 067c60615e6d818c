// Cluster lines as nodes send them, built column by column.
#pragma once
#include <QString>

// "DX de <spotter>:" then the kHz ending at column 24, the call from column 27, the remarks
// from column 40 and "hhmmZ" at columns 71 to 75.
inline QString ClusterSpotLine(const QString &Spotter, const QString &KHz, const QString &Call,
                               const QString &Remarks, const QString &Time, const QString &Tail = QStringLiteral(" JN76"))
{
    QString line = QStringLiteral("DX de ") + Spotter + QLatin1Char(':');
    line += KHz.rightJustified(24 - line.size(), QLatin1Char(' '));
    line += QStringLiteral("  ") + Call.leftJustified(13, QLatin1Char(' '));
    line += Remarks.leftJustified(31, QLatin1Char(' ')).left(31);
    line += Time + QLatin1Char('Z') + Tail;
    return line;
}

// The answer to SH/DX: "  <kHz with two decimals> <call> <date> <hhmm>Z  <remarks> <spotter>".
inline QString ClusterListingLine(const QString &KHz, const QString &Call, const QString &Time, const QString &Remarks,
                                  const QString &Spotter)
{
    return KHz.rightJustified(10, QLatin1Char(' ')) + QLatin1Char(' ') + Call.leftJustified(13, QLatin1Char(' ')) +
           QStringLiteral("12-May-2024 ") + Time + QStringLiteral("Z  ") + Remarks.leftJustified(30, QLatin1Char(' ')) +
           QLatin1Char('<') + Spotter + QLatin1Char('>');
}
