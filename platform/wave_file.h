// RIFF wave files of PCM sound, read and written by our own code: the voice keyer plays and
// records them. The recording formats are numbered 1 to 20: for each rate of 8000, 11025, 22050,
// 44100 and 48000 Hz in turn, mono 8-bit, stereo 8-bit, mono 16-bit, stereo 16-bit.
#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

class TAtomicFile;

struct TWaveFormat {
    int SampleRate = 0;
    int Channels = 0;
    int BitsPerSample = 0;

    int BlockAlign() const { return Channels * BitsPerSample / 8; }
    bool Valid() const;
    bool operator==(const TWaveFormat &) const = default;
};

constexpr int PCMFormatCount = 20;
// The format numbered 1 to 20; an invalid format for any other number.
TWaveFormat PCMFormat(int Number);
// How the format is shown in a list: "8.000 kHz, 8 Bit, Mono".
QString PCMFormatDescription(int Number);

// The whole file: its format and sample data. False with a message for a file that cannot be
// read or is no PCM wave file.
bool ReadWaveFile(const QString &FileName, TWaveFormat &Format, QByteArray &Data, QString &Error);
bool WriteWaveFile(const QString &FileName, const TWaveFormat &Format, const QByteArray &Data, QString &Error);

// A wave file written as the data comes (a recording): the header's sizes are set on Close, and
// only then does the file replace an older one of that name; a failed write keeps the old file.
class TWaveWriter : public QIODevice {
public:
    TWaveWriter(const QString &FileName, const TWaveFormat &Format);
    ~TWaveWriter() override;
    // Opens the file for writing; false with ErrorText.
    bool Start();
    void close() override;
    QString ErrorText() const { return FError; }
    qint64 DataSize() const { return FDataSize; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *Data, qint64 Size) override;

private:
    QString FFileName;
    std::unique_ptr<TAtomicFile> FFile;
    TWaveFormat FFormat;
    qint64 FDataSize = 0;
    QString FError;
};
