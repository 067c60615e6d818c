/*
 * Reads and writes RIFF wave files of PCM sound with a fixed 44-byte header. The reader walks the
 * chunks after the 12-byte RIFF preamble and needs a "fmt " chunk before "data". TWaveWriter is a
 * write-only QIODevice. Start writes a header with zero sizes into a TAtomicFile, writeData
 * appends the samples and counts them, and close pads odd data, rewrites the header with the real
 * size and commits. WriteWaveFile runs such a writer over one buffer.
 */
#include "platform/wave_file.h"
#include "platform/text_file.h"
#include "platform/atomic_file.h"
#include <QFile>
#include <QtEndian>

namespace {

constexpr int HeaderSize = 44;

QByteArray Header(const TWaveFormat &Format, quint32 DataSize)
{
    QByteArray header(HeaderSize, '\0');
    char *h = header.data();
    memcpy(h, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes; 1001 data bytes give 36 + 1001 + 1 =
    // 1038.
    qToLittleEndian<quint32>(36 + DataSize + (DataSize & 1), h + 4);  // with the pad byte
    memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);  // PCM
    qToLittleEndian<quint16>(quint16(Format.Channels), h + 22);
    qToLittleEndian<quint32>(quint32(Format.SampleRate), h + 24);
    // This is the byte rate: 44100 Hz stereo 16-bit has BlockAlign 4, giving 176400.
    qToLittleEndian<quint32>(quint32(Format.SampleRate * Format.BlockAlign()), h + 28);
    qToLittleEndian<quint16>(quint16(Format.BlockAlign()), h + 32);
    qToLittleEndian<quint16>(quint16(Format.BitsPerSample), h + 34);
    memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(DataSize, h + 40);
    return header;
}

}

bool TWaveFormat::Valid() const
{
    return SampleRate > 0 && (Channels == 1 || Channels == 2) && (BitsPerSample == 8 || BitsPerSample == 16);
}

TWaveFormat PCMFormat(int Number)
{
    if (Number < 1 || Number > PCMFormatCount)
        return {};
    static const int rates[] = {8000, 11025, 22050, 44100, 48000};
    const int kind = (Number - 1) % 4;
    // Four formats per rate: Number 7 gives rate index 1 (11025) and kind 2, mono 16-bit; Number
    // 20 gives 48000 Hz stereo 16-bit.
    return {rates[(Number - 1) / 4], kind % 2 == 0 ? 1 : 2, kind < 2 ? 8 : 16};
}

QString PCMFormatDescription(int Number)
{
    const TWaveFormat format = PCMFormat(Number);
    if (!format.Valid())
        return {};
    // The remainder is padded to three digits, so 11025 shows as "11.025 kHz" and 44100 as "44.100
    // kHz".
    return QStringLiteral("%1.%2 kHz, %3 Bit, %4")
        .arg(format.SampleRate / 1000)
        .arg(format.SampleRate % 1000, 3, 10, QLatin1Char('0'))
        .arg(format.BitsPerSample)
        .arg(format.Channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo"));
}

bool ReadWaveFile(const QString &FileName, TWaveFormat &Format, QByteArray &Data, QString &Error)
{
    QFile file(FileName);
    if (!OpenRegularFile(file, &Error))
        return false;
    const QByteArray all = file.readAll();
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE") {
        Error = QStringLiteral("Not a wave file: ") + FileName;
        return false;
    }
    bool haveFormat = false;
    qsizetype pos = 12;
    // Each chunk starts with a 4-byte id and a 4-byte little-endian size; a trailing fragment
    // shorter than 8 bytes ends the walk.
    while (pos + 8 <= all.size()) {
        const QByteArray id = all.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(all.constData() + pos + 4);
        const qsizetype body = pos + 8;
        if (id == "fmt ") {
            // A truncated fmt chunk stops the walk and ends in "Not a wave file".
            if (size < 16 || body + 16 > all.size())
                break;
            const char *f = all.constData() + body;
            if (qFromLittleEndian<quint16>(f) != 1) {
                Error = QStringLiteral("Not a PCM wave file: ") + FileName;
                return false;
            }
            Format.Channels = qFromLittleEndian<quint16>(f + 2);
            Format.SampleRate = int(qFromLittleEndian<quint32>(f + 4));
            // Block align and byte rate are not taken from the file; BlockAlign is computed from
            // channels and bits.
            Format.BitsPerSample = qFromLittleEndian<quint16>(f + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || !Format.Valid()) {
                Error = QStringLiteral("Unsupported wave format: ") + FileName;
                return false;
            }
            // A recording cut short may claim more data than the file holds.
            Data = all.mid(body, std::min<qsizetype>(size, all.size() - body));
            // Drops a trailing partial frame: stereo 16-bit frames are 4 bytes, so 1003 bytes
            // become 1000.
            Data.truncate(Data.size() - Data.size() % Format.BlockAlign());
            return true;
        }
        // Chunks of odd size are followed by a pad byte: a 5-byte chunk puts the next id at body +
        // 6.
        pos = body + size + (size & 1);
    }
    Error = QStringLiteral("Not a wave file: ") + FileName;
    return false;
}

bool WriteWaveFile(const QString &FileName, const TWaveFormat &Format, const QByteArray &Data, QString &Error)
{
    TWaveWriter writer(FileName, Format);
    if (!writer.Start()) {
        Error = writer.ErrorText();
        return false;
    }
    // QIODevice::write returns -1 when writeData fails, so a short count means the file write
    // failed.
    if (writer.write(Data) != Data.size()) {
        Error = writer.ErrorText();
        return false;
    }
    writer.close();
    // close can still fail while padding, rewriting the header or committing, and it leaves that
    // message in ErrorText.
    Error = writer.ErrorText();
    return Error.isEmpty();
}

TWaveWriter::TWaveWriter(const QString &FileName, const TWaveFormat &Format) : FFileName(FileName), FFormat(Format) {}

TWaveWriter::~TWaveWriter()
{
    // A writer that is still open is finished by close, so the file is committed here when no
    // write failed.
    close();
}

bool TWaveWriter::Start()
{
    if (!FFormat.Valid()) {
        FError = QStringLiteral("Unsupported wave format");
        return false;
    }
    FError.clear();
    FFile = std::make_unique<TAtomicFile>(FFileName);
    // The header written now is a placeholder with zero sizes; close overwrites it once the data
    // size is known.
    if (!FFile->Open() || !FFile->Write(Header(FFormat, 0))) {
        FError = FFile->ErrorText();
        FFile.reset();
        return false;
    }
    FDataSize = 0;
    // The device opens only after the file and header exist, so writeData has FFile whenever it
    // runs.
    return open(QIODevice::WriteOnly);
}

qint64 TWaveWriter::writeData(const char *Data, qint64 Size)
{
    if (!FFile || !FFile->Write(Data, Size)) {
        // Only the first failure's message is kept.
        if (FFile && FError.isEmpty())
            FError = FFile->ErrorText();
        return -1;
    }
    FDataSize += Size;
    return Size;
}

void TWaveWriter::close()
{
    // After a failed Start or an earlier close, the device is not open and nothing is written
    // again.
    if (!isOpen())
        return;
    QIODevice::close();
    if (!FFile)
        return;
    bool ok = FError.isEmpty();
    if (ok && (FDataSize & 1) != 0)
        ok = FFile->Write("\0", 1);  // chunks are padded to an even size
    // The header is rewritten and the file committed only when every earlier step succeeded.
    ok = ok && FFile->WriteAt(0, Header(FFormat, quint32(FDataSize))) && FFile->Commit();
    if (!ok && FError.isEmpty())
        FError = FFile->ErrorText();
    FFile.reset();
}
