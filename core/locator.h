// Maidenhead locator arithmetic: subsquare centres, distance and bearing between two
// 6-character locators, and the home-country subsquares.
#pragma once
#include <QString>

// Centre of the subsquare of a 6-character locator (AA00AA to RR99XX, lower case accepted), in
// radians. False, with both set to 0, for anything else (also an incomplete locator with "?").
bool LocatorToLatLon(const QString &wwl, double &latitude, double &longitude);

// True for a 6-character locator: two letters A-R, two digits, two letters A-X (lower case
// accepted).
bool IsLocator(const QString &wwl);

// True for a 6-character locator in which any character may be "?" for one not known, as in
// JN76??; the others in their ranges as for IsLocator.
bool IsLocatorOrUnknown(const QString &wwl);

// Distance in whole km, the truncated great-circle distance plus 1 (equal locators are 1 km
// apart); 0 when either locator is incomplete or invalid.
int QRB(const QString &wwl1, const QString &wwl2);

// Bearing in whole degrees 0..359 from the first locator towards the second; 361 when either
// locator is incomplete or invalid.
int Azimuth(const QString &wwl1, const QString &wwl2);

// True when the text is one of the 784 home-country subsquares (exact, case-sensitive).
bool IsHomeCountryLocator(const QString &wwl);
