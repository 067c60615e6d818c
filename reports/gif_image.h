// GIF pictures through giflib: a picture reduced to at most 256 colours and written in one
// step (the file appears whole or not at all), and the first frame of a GIF file read back.
#pragma once
#include <QImage>
#include <QString>

// False with the reason in Error when the picture is empty or the file cannot be written; an
// older file of that name is then left as it was.
bool WriteGif(const QImage &Image, const QString &FileName, QString *Error = nullptr);
// The first frame as an RGB picture; a null picture when the file is missing or no GIF.
QImage ReadGif(const QString &FileName);
