// Station data of one band: the contest data dialog's band frame, copied into the contest
// object's band data and written by the exports. Declared once for all three.
#pragma once
#include <QString>

struct TBandStation {
    QString Category;
    QString TXPower;
    QString RX;
    QString TX;
    QString Antennas;
    QString HeightAboveGround;

    bool operator==(const TBandStation &) const = default;
};
