/*
 * Checks the wave file code in four ways. It checks the numbered PCM formats and their
 * descriptions. It writes and reads back every format, checking header fields at fixed offsets. It
 * reads damaged or unusual files, and runs a TWaveWriter recording out of disk space over an
 * existing file. Each test works inside a QTemporaryDir, so its files go when the test ends.
 */
#include "platform/wave_file.h"
#include "fakes/file_size_limit.h"
#include "test_support.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

TEST(WaveFile, FormatNumbers)
{
    // In these cases each rate takes four numbers in turn: mono 8 bit, stereo 8 bit, mono 16 bit,
    // stereo 16 bit. So 12 is the fourth of 22050 Hz, stereo 16 bit, and 0 and 21 give a default
    // TWaveFormat.
    const struct {
        int Number;
        TWaveFormat Format;
    } cases[] = {
        {1, {8000, 1, 8}},   {2, {8000, 2, 8}},    {3, {8000, 1, 16}},  {4, {8000, 2, 16}},
        {5, {11025, 1, 8}},  {12, {22050, 2, 16}}, {16, {44100, 2, 16}}, {17, {48000, 1, 8}},
        {20, {48000, 2, 16}}, {0, {}},              {21, {}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(PCMFormat(row.Number), row.Format) << row.Number;
    // The rate is shown in kHz with three decimals, then the bits and Mono or Stereo. A number
    // past the table gives an empty string.
    EXPECT_EQ(PCMFormatDescription(1), QStringLiteral("8.000 kHz, 8 Bit, Mono"));
    EXPECT_EQ(PCMFormatDescription(6), QStringLiteral("11.025 kHz, 8 Bit, Stereo"));
    EXPECT_EQ(PCMFormatDescription(20), QStringLiteral("48.000 kHz, 16 Bit, Stereo"));
    EXPECT_EQ(PCMFormatDescription(21), QString());
}

// Every recording format written and read back: the same format, the same samples, and a
// header a player reads (byte rate, block align, sizes).
TEST(WaveFile, RoundTripOfAllFormats)
{
    QTemporaryDir dir;
    for (int number = 1; number <= PCMFormatCount; ++number) {
        const TWaveFormat format = PCMFormat(number);
        QByteArray data;
        // Writes 101 frames per format, where byte i is i*7+number. Each format's samples then
        // differ, and a shifted or dropped frame would not compare equal.
        for (int i = 0; i < 101 * format.BlockAlign(); ++i)
            data.append(char(i * 7 + number));
        const QString name = dir.filePath(QStringLiteral("f%1.wav").arg(number));
        QString error;
        ASSERT_TRUE(WriteWaveFile(name, format, data, error)) << error.toStdString();

        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.left(4), "RIFF");
        // These offsets are the canonical 44-byte header: 4 RIFF size (file minus 8), 28 byte
        // rate, 32 block align, 40 data size. For format 4 (8000 Hz, 4-byte frames) the byte rate
        // is 8000*4 = 32000.
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(bytes.size() - 8)) << number;
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 28), quint32(format.SampleRate * format.BlockAlign()))
            << number;
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 32), format.BlockAlign()) << number;
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(data.size())) << number;

        TWaveFormat read;
        QByteArray samples;
        ASSERT_TRUE(ReadWaveFile(name, read, samples, error)) << number;
        EXPECT_EQ(read, format) << number;
        EXPECT_EQ(samples, data) << number;
    }
}

// Files that are no PCM wave: a message and nothing read; a recording cut short gives the
// whole sample frames it holds; unknown chunks before the data are skipped.
TEST(WaveFile, DamagedFiles)
{
    QTemporaryDir dir;
    QString error;
    TWaveFormat format;
    QByteArray data;
    auto write = [&dir](const QString &Name, const QByteArray &Bytes) {
        QFile file(dir.filePath(Name));
        file.open(QIODevice::WriteOnly);
        file.write(Bytes);
        return dir.filePath(Name);
    };
    EXPECT_FALSE(ReadWaveFile(write(QStringLiteral("text.wav"), "hello"), format, data, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ReadWaveFile(dir.filePath(QStringLiteral("none.wav")), format, data, error));

    ASSERT_TRUE(WriteWaveFile(dir.filePath(QStringLiteral("ok.wav")), PCMFormat(4), QByteArray(400, 'x'), error));
    QFile ok(dir.filePath(QStringLiteral("ok.wav")));
    ok.open(QIODevice::ReadOnly);
    const QByteArray whole = ok.readAll();

    QByteArray compressed = whole;
    // Offset 20 holds the format tag of the fmt chunk, and 2 there marks the file as not PCM.
    compressed[20] = 2;  // not PCM
    EXPECT_FALSE(ReadWaveFile(write(QStringLiteral("adpcm.wav"), compressed), format, data, error));

    // Gives the header plus 203 of the 400 data bytes. With 4-byte frames the reader keeps 50
    // frames, 200 bytes, and drops the trailing 3.
    ASSERT_TRUE(ReadWaveFile(write(QStringLiteral("cut.wav"), whole.left(44 + 203)), format, data, error));
    EXPECT_EQ(data.size(), 200);  // whole frames of 4 bytes

    // Inserts a 12-byte LIST chunk at offset 36, between the fmt and data chunks. Its size is 3,
    // and a pad byte makes the body even, so the reader must honour the padding to find the data
    // chunk.
    QByteArray withList = whole.left(36) + QByteArray("LIST\x03\0\0\0abc\0", 12) + whole.mid(36);
    ASSERT_TRUE(ReadWaveFile(write(QStringLiteral("list.wav"), withList), format, data, error));
    EXPECT_EQ(data, QByteArray(400, 'x'));
}

// A recording over an older message on a full disk: the older file keeps its bytes, no temporary
// file stays and the error names the file. A recording that fits replaces it whole.
TEST(WaveFile, RecordingOnAFullDiskKeepsTheOldMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CQ.wav"));
    const TWaveFormat format = PCMFormat(3);
    QString error;
    ASSERT_TRUE(WriteWaveFile(path, format, QByteArray(1000, 'a'), error)) << error.toStdString();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = old.readAll();
    old.close();
    // The full-disk run comes first so the file still holds the 1000 'a' bytes that oldBytes was
    // read from. After the fitting run, those bytes are gone.
    for (const bool fits : {false, true}) {
        SCOPED_TRACE(fits ? "fits" : "disk full");
        TWaveWriter writer(path, format);
        {
            // Allows the header and 2999 data bytes, one short of the 3000 written, or exactly the
            // header and 3000.
            TFileSizeLimit limit(fits ? 44 + 3000 : 44 + 2999);
            ASSERT_TRUE(writer.Start());
            for (int i = 0; i < 3; ++i)
                writer.write(QByteArray(1000, char('b' + i)));
            writer.close();
        }
        QFile now(path);
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        const QByteArray bytes = now.readAll();
        if (fits) {
            EXPECT_TRUE(writer.ErrorText().isEmpty()) << writer.ErrorText().toStdString();
            TWaveFormat read;
            QByteArray data;
            ASSERT_TRUE(ReadWaveFile(path, read, data, error));
            EXPECT_EQ(data, QByteArray(1000, 'b') + QByteArray(1000, 'c') + QByteArray(1000, 'd'));
        } else {
            EXPECT_EQ(bytes, oldBytes);
            EXPECT_TRUE(writer.ErrorText().contains(path)) << writer.ErrorText().toStdString();
        }
        EXPECT_EQ(AllFilesIn(dir.path()), QStringList{QStringLiteral("CQ.wav")});
    }
}
