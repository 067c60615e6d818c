// Band masks: a set of bands as bits, 0x4000 for 50 MHz down to 1 for 248 GHz. The call library
// keeps the bands a station is active on, the partial search the bands a call was worked on.
#pragma once
#include <QString>

using TBandMask = quint32;

// The bit of a band text ("144 MHz" -> 0x1000); 0 for any other text, "3,5 MHz" included.
TBandMask BandBit(const QString &Band);
// The mask as "0" and "1" digits, most significant bit first, padded to 15 characters
// (50 MHz first, 248 GHz last); a mask of more than 15 bits gives a longer text.
QString BandMaskToBits(TBandMask Mask);
