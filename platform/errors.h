// Exceptions of the platform layers. They never cross an event handler: the caller catches
// them and shows the message.
#pragma once
#include <stdexcept>
#include <string>
#include <QString>

// A text that is not a valid number, date or time.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};
