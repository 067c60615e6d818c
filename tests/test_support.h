// Small helpers shared by the test programs.
#pragma once
#include <QString>

// Full path of a fixture in tests/data.
QString TestDataPath(const QString &name);
