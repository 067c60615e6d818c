// The band table (band index <-> band text stored in the contest table) and FM simplex channels.
#pragma once
#include <QString>

// 0 "All bands", 1 "50 MHz" ... 15 "248 GHz", 16 "3,5 MHz".
using TBandIndex = int;

// Band text of index 0..16; empty for any other index.
QString BandName(TBandIndex index);
// Index of a band text (exact, case-sensitive); "145 MHz" and "435 MHz" also name bands 3 and 4.
// Any other text gives 0.
TBandIndex BandIndexOf(const QString &text);
// FM simplex channel of a frequency in kHz on 50, 144 or 432 MHz (51000 + 10 n,
// 145000 + 12.5 n, 430000 + 12.5 n kHz, n rounded half to even); 0 off those bands or outside
// the band's channel range (41-59, 16-47, 272-286).
int FMChannelOf(double kHz);
