// Conversions between a frequency in Hz, the program's band names, ADIF band names and the
// kHz text shown to the operator.
#pragma once
#include <QString>

// Band of the first band window holding Hz (both ends included) and, on "3,5 MHz", the
// section "CW" (up to 3 600 000 Hz) or "SSB". Both empty outside every window.
void FrequencyToBandSection(qint64 hz, QString &band, QString &section);
// The band of FrequencyToBandSection; empty outside every window.
QString FrequencyToBand(qint64 hz);
// LowMHz * 10^6 <= Hz <= HighMHz * 10^6.
bool FrequencyInWindow(qint64 hz, double lowMHz, double highMHz);
// The band's QSY target in Hz; 0 for a text that names no band window.
qint64 BandDefaultFrequency(const QString &bandName);
// Band name of an ADIF band ("70cm" -> "432 MHz"), compared without regard to case; empty when
// unknown.
QString ADIFBandToBand(const QString &adifBand);
// Band name of the ADIF band whose span in ADIF's band table holds Hz, both ends included
// (2mm spans 134 to 149 GHz, 70cm 420 to 450 MHz); empty when none does. The spans are wider
// than the band windows of FrequencyToBand on several bands.
QString ADIFFrequencyToBand(qint64 hz);
// ADIF band (lower case) of a band name, compared exactly; empty when unknown.
QString BandToADIFBand(const QString &bandName);
// Hz as kHz rounded to 8 significant digits, written with two decimals and the separators of
// the default locale, in fixed notation: 144 300 000 -> "144,300.00 kHz" (English).
QString FrequencyToKHzText(qint64 hz);
// Hz rounded as the frequency texts show it: 8 significant digits of kHz, no finer than 10 Hz,
// a half away from zero.
qint64 RoundFrequencyText(qint64 hz);
// The Freq column's text: kHz with two decimals, "." between thousands and "," before the
// decimals (144300000 -> "144.300,00", 0 -> "0,00"). Never in exponent notation; from 10 GHz up
// the text is longer than 12 characters and is stored whole.
QString FrequencyToFreqText(qint64 Hz);
