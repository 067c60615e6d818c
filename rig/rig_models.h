// The model table: the factory that makes a rig object of a model name, and the maker, model
// and baud lists of the CAT settings dialog.
#pragma once
#include "rig/station.h"
#include <QStringList>
#include <memory>

// The rig object of a model name (compared exactly); the plain rig for a name not listed.
std::unique_ptr<TStation> CreateRig(const QString &ModelName);
QStringList GetRigMakers();
// The models of a maker; "NONE" for a maker not listed.
QStringList GetRigModels(const QString &Maker);
// The models of every maker in maker order ("NONE" first).
QStringList GetAllRigModels();
// The baud texts of a model's rates, ascending; empty for a model not listed.
QStringList GetRigBaudRates(const QString &ModelName);
int GetRigQueryInterval(const QString &ModelName);
// "Custom" for a model not listed.
QString GetRigDefaultBaudRate(const QString &ModelName);
