/*
 * Exercises the text-file layer: reading lines ending in CRLF or LF, encoding through a code page
 * that can be changed by name, writing whole files or streaming them through a writer that
 * replaces the target only on a successful Close, refusing files over a size cap or that are not
 * regular files, and reporting the first line end read. The code page is shared state: tests that
 * change it set windows-1250 back, which other tests take as the default. WriteBytes, ReadBytes
 * and AllFilesIn read and write raw bytes and list a folder's files, so results are checked byte
 * for byte.
 */
#include "platform/text_file.h"
#include "fakes/fifo_guard.h"
#include "fakes/file_size_limit.h"
#include "test_support.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(TextFile, ReaderAcceptsCrLfLfAndMissingLastEnd)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo\n", {"one", "two"}},
        {"one\r\ntwo", {"one", "two"}},
        {"one\ntwo\r\n\r\nfour", {"one", "two", "", "four"}},
        {"\r\n", {""}},
        {"", {}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    for (const Case &c : cases) {
        WriteBytes(path, c.bytes);
        // Prefilled so the test shows the reader replaces the list rather than appending to it.
        QStringList lines{QStringLiteral("stale")};
        QString error;
        ASSERT_TRUE(ReadTextLines(path, lines, &error)) << error.toStdString();
        EXPECT_EQ(lines, c.lines) << c.bytes.toStdString();
    }

    QStringList lines;
    QString error;
    EXPECT_FALSE(ReadTextLines(dir.filePath(QStringLiteral("missing.txt")), lines, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TextFile, CodePageBothWays)
{
    ASSERT_EQ(TextCodePage(), QStringLiteral("windows-1250"));
    struct Case {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("š"), "\x9A"},
        {QStringLiteral("Č"), "\xC8"},
        {QStringLiteral("Žiga Šuštar, Čatež"), "\x8Eiga \x8Au\x9Atar, \xC8" "ate\x9E"},
        {QStringLiteral("€ ő ű"), "\x80 \xF5 \xFB"},
        // Characters the code page lacks, one "?" each (a surrogate pair is one character).
        {QStringLiteral("a\u0416b\U0001F600c"), "a?b?c"},
        {QStringLiteral("ß ä ö ü"), "\xDF \xE4 \xF6 \xFC"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncodeText(c.text), c.bytes) << c.text.toStdString();
        // A character written as "?" cannot come back, so those cases check only encoding.
        if (!c.bytes.contains('?')) {
            EXPECT_EQ(DecodeText(c.bytes), c.text) << c.text.toStdString();
        }
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.txt"));
    // The lines after one with a missing character are encoded as usual.
    const QStringList lines{QStringLiteral("Šime Čuček"), QString(), QStringLiteral("Ж Ž"), QStringLiteral("Žužemberk")};
    QString error;
    ASSERT_TRUE(WriteTextFile(path, lines, &error)) << error.toStdString();
    // Every line, the last one included, is ended with CRLF.
    EXPECT_EQ(ReadBytes(path), QByteArray("\x8Aime \xC8u\xE8" "ek\r\n\r\n? \x8E\r\n\x8Eu\x9E" "emberk\r\n"));
    QStringList read;
    ASSERT_TRUE(ReadTextLines(path, read, &error));
    EXPECT_EQ(read, QStringList({lines[0], lines[1], QStringLiteral("? Ž"), lines[3]}));
}

// A whole export written as one long line: each character as in a short one, wherever the
// writer cuts the text into blocks (a surrogate pair stays one "?").
TEST(TextFile, ALongLineIsWrittenAsShortOnesAre)
{
    const QString pair = QStringLiteral("\U0001F600");
    struct Case {
        const char *Name;
        QString Text;
        QByteArray Bytes;
    } cases[] = {
        {"pairs at odd places", QStringLiteral("a") + pair.repeated(20000) + QStringLiteral("č"),
         "a" + QByteArray(20000, '?') + "\xE8"},
        {"ASCII, then a letter of the code page", QString(100000, QLatin1Char('x')) + QStringLiteral("š"),
         QByteArray(100000, 'x') + "\x9A"},
        {"a letter of the code page, then ASCII", QStringLiteral("Č") + QString(100000, QLatin1Char('x')),
         "\xC8" + QByteArray(100000, 'x')},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QString error;
        ASSERT_TRUE(WriteTextFile(path, {c.Text, QStringLiteral("end")}, &error)) << error.toStdString();
        const QByteArray written = ReadBytes(path);
        // Seven extra bytes: the first line's CRLF (2), "end" (3) and its CRLF (2).
        EXPECT_EQ(written.size(), c.Bytes.size() + 7);
        // Compared with == in EXPECT_TRUE, so a failure does not print the two 100,000-byte
        // arrays; the size check above gives the readable mismatch.
        EXPECT_TRUE(written == c.Bytes + "\r\nend\r\n");
    }
}

TEST(TextFile, CodePageCanBeChangedByName)
{
    // An unknown name is refused and leaves the current code page as it was.
    EXPECT_FALSE(SetTextCodePage(QStringLiteral("no-such-code-page")));
    EXPECT_EQ(TextCodePage(), QStringLiteral("windows-1250"));
    ASSERT_TRUE(SetTextCodePage(QStringLiteral("ISO-8859-2")));
    // The euro sign is not in ISO-8859-2, so it becomes "?".
    EXPECT_EQ(EncodeText(QStringLiteral("š€")), QByteArray("\xB9?"));
    EXPECT_EQ(DecodeText("\xB9"), QStringLiteral("š"));
    EXPECT_EQ(EncodeText(QStringLiteral("S51ABC\r\n")), QByteArray("S51ABC\r\n"));
    // A code page that does not write ASCII as itself: its plain text is encoded too.
    ASSERT_TRUE(SetTextCodePage(QStringLiteral("IBM037")));
    // Plain ASCII must also go through the encoder; copying it unchanged would give wrong bytes
    // here.
    EXPECT_EQ(EncodeText(QStringLiteral("A1")), QByteArray("\xC1\xF1"));
    // Restores the default for the tests that assume it.
    ASSERT_TRUE(SetTextCodePage(QStringLiteral("windows-1250")));
    EXPECT_EQ(EncodeText(QStringLiteral("š")), QByteArray("\x9A"));
}

TEST(TextFile, StreamingWriterReplacesTheFileOnlyOnClose)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    WriteBytes(path, "old\r\n");

    {
        TTextFileWriter writer;
        ASSERT_TRUE(writer.Open(path)) << writer.ErrorText().toStdString();
        ASSERT_TRUE(writer.WriteLine(QStringLiteral("new")));
        // Until Close the lines go elsewhere, and the target keeps its old bytes.
        EXPECT_EQ(ReadBytes(path), QByteArray("old\r\n")); // not yet
    } // abandoned without Close
    EXPECT_EQ(ReadBytes(path), QByteArray("old\r\n"));
    // Destroying an open writer without Close discards what it wrote and leaves no temporary file
    // in the folder.
    EXPECT_EQ(AllFilesIn(dir.path()), QStringList{QStringLiteral("export.txt")}); // no temporary left

    TTextFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(writer.WriteLine(QStringLiteral("S5%1ABC;č").arg(i)));
    ASSERT_TRUE(writer.Close()) << writer.ErrorText().toStdString();
    const QByteArray written = ReadBytes(path);
    // The number goes between "S5" and "ABC": i = 0 gives S50ABC, i = 19999 gives S519999ABC.
    EXPECT_TRUE(written.startsWith("S50ABC;\xE8\r\nS51ABC;\xE8\r\n"));
    EXPECT_TRUE(written.endsWith("S519999ABC;\xE8\r\n"));
    EXPECT_EQ(written.count("\r\n"), 20000);
    // After Close the writer accepts neither more lines nor a second Close.
    EXPECT_FALSE(writer.WriteLine(QStringLiteral("after close")));
    EXPECT_FALSE(writer.Close());
}

TEST(TextFile, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    WriteBytes(path, "old\r\n");
    // Each line is 39 characters plus CRLF, 41 bytes, so 5000 lines make 205,000 bytes, far over
    // the 16 KB limit below.
    const QStringList big(5000, QStringLiteral("a line of forty characters or so......."));

    {
        TFileSizeLimit limit(16 * 1024); // the disk fills up half way through
        QString error;
        EXPECT_FALSE(WriteTextFile(path, big, &error));
        EXPECT_FALSE(error.isEmpty());

        TTextFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        // WriteLine's results are ignored here; the test requires only that Close reports the
        // failure.
        for (const QString &line : big)
            writer.WriteLine(line);
        EXPECT_FALSE(writer.Close());
        EXPECT_FALSE(writer.ErrorText().isEmpty());
    }
    // Both failed writes, whole-file and streamed, leave the old contents and no temporary behind.
    EXPECT_EQ(ReadBytes(path), QByteArray("old\r\n"));
    EXPECT_EQ(AllFilesIn(dir.path()), QStringList{QStringLiteral("report.txt")});

    // A folder that cannot exist: its parent is a file.
    QString error;
    EXPECT_FALSE(WriteTextFile(path + QStringLiteral("/x.txt"), {QStringLiteral("x")}, &error));
    EXPECT_FALSE(error.isEmpty());
    TTextFileWriter writer;
    EXPECT_FALSE(writer.Open(path + QStringLiteral("/x.txt")));
    // A writer whose Open failed refuses lines too.
    EXPECT_FALSE(writer.WriteLine(QStringLiteral("x")));
}

TEST(TextFile, ReaderRefusesAFileLargerThanItsCapNamingTheSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    // 1000 bytes plus CRLF, "b" and CRLF: 1000 + 2 + 1 + 2 = 1,005.
    WriteBytes(path, QByteArray(1000, 'a') + "\r\nb\r\n");  // 1,005 bytes
    struct Case {
        qint64 cap;
        bool read;
        QString message;
    } cases[] = {
        {1005, true, {}},
        {1004, false, QStringLiteral("Cannot read %1: the file is too large (1,005 bytes, at most 1,004 bytes).").arg(path)},
        {1024, true, {}},
        {3, false, QStringLiteral("Cannot read %1: the file is too large (1,005 bytes, at most 3 bytes).").arg(path)},
    };
    for (const Case &c : cases) {
        QStringList lines{QStringLiteral("stale")};
        QString error;
        EXPECT_EQ(ReadTextLines(path, lines, &error, c.cap), c.read) << c.cap;
        EXPECT_EQ(error, c.message);
        // On success the two lines are the run of a's and "b"; on refusal the stale entry is
        // cleared and nothing is read.
        EXPECT_EQ(lines.size(), c.read ? 2 : 0);
        TTextLineReader reader;
        EXPECT_EQ(reader.Open(path, c.cap), c.read);
        EXPECT_EQ(reader.ErrorText(), c.message);
    }
    // The size is written with thousands separators; the cap is written as 100 MB for
    // MaxTextFileBytes and as 4 KB for 4096, while 1,004 and 3 above stay in bytes.
    EXPECT_EQ(TextFileTooLargeText(QStringLiteral("x"), 150 * 1024 * 1024, MaxTextFileBytes),
              QStringLiteral("Cannot read x: the file is too large (157,286,400 bytes, at most 100 MB)."));
    EXPECT_EQ(TextFileTooLargeText(QStringLiteral("x"), 5000, 4096),
              QStringLiteral("Cannot read x: the file is too large (5,000 bytes, at most 4 KB)."));
}

TEST(TextFile, ReaderTakesLinesAcrossItsPieces)
{
    // Line ends that straddle the reader's 64 KB pieces, a CR at a piece's end, a line of
    // several pieces and no end on the last line.
    QByteArray bytes;
    QStringList expected;
    // Odd lengths end with LF and even ones with CRLF; 65533 bytes plus LF fill 65,534 bytes, so
    // the empty line's CR and LF are the first piece's last two bytes.
    for (int length : {65533, 0, 1, 65535, 200000, 3, 65534}) {
        // The letter follows the length mod 26, so adjacent lines are told apart.
        const QByteArray line(length, char('a' + length % 26));
        bytes += line;
        bytes += (length % 2 ? "\n" : "\r\n");
        expected << QString::fromLatin1(line);
    }
    // The last line has no end and holds a byte decoded through the code page.
    bytes += "\x8A" "ime";
    expected << QStringLiteral("Šime");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pieces.txt"));
    WriteBytes(path, bytes);
    QStringList lines;
    QString error;
    ASSERT_TRUE(ReadTextLines(path, lines, &error)) << error.toStdString();
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << i;

    // The streaming reader must give the same lines as ReadTextLines.
    TTextLineReader reader;
    ASSERT_TRUE(reader.Open(path));
    QString line;
    int count = 0;
    while (reader.ReadLine(line))
        EXPECT_EQ(line, expected[count++]);
    EXPECT_EQ(count, expected.size());
    EXPECT_TRUE(reader.ErrorText().isEmpty());
    // Once at the end, ReadLine keeps returning false.
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST(TextFile, ReaderStopsAtTheCapWhenTheFileGrowsWhileItIsRead)
{
    // Small when opened, then grown past the cap: the reader stops one byte past it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("growing.txt"));
    // Three bytes when opened, well under the 100,000-byte cap.
    WriteBytes(path, "a\r\n");
    TTextLineReader reader;
    ASSERT_TRUE(reader.Open(path, 100000));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(200000, 'b'));
    }
    QString line;
    while (reader.ReadLine(line)) {
    }
    // The message names the grown size: 3 + 200,000 = 200,003 bytes.
    EXPECT_TRUE(reader.ErrorText().startsWith(QStringLiteral("Cannot read %1: the file is too large (200,003 bytes").arg(path)))
        << reader.ErrorText().toStdString();
}

// Only regular files are read: a pipe would hold the reader in its open for ever (the guard
// lets it go and fails the test), a device gives no end, a folder no lines. Each is refused
// naming what it is; a link to a file is read, and a name that is not there may be made.
TEST(TextFile, NamesThatAreNoFileAreRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file.txt"));
    WriteBytes(file, "one\r\n");
    const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
    const QString linkToPipe = dir.filePath(QStringLiteral("link-to-pipe.txt"));
    const QString linkToFile = dir.filePath(QStringLiteral("link-to-file.txt"));
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    TFifoGuard guard;
    // The guard unblocks a read that waits on the pipe and records that it had to, which Fired
    // reports at the end.
    ASSERT_TRUE(guard.Make(pipe));
    ASSERT_TRUE(QFile::link(pipe, linkToPipe));
    ASSERT_TRUE(QFile::link(file, linkToFile));
    struct Case {
        QString path;
        QString reason; // empty: read
    } cases[] = {
        {file, {}},
        {linkToFile, {}},
        {pipe, QStringLiteral("it is a pipe, not a file.")},
        {linkToPipe, QStringLiteral("it is a pipe, not a file.")},
        {QStringLiteral("/dev/zero"), QStringLiteral("it is a device, not a file.")},
        {dir.path(), QStringLiteral("it is a folder, not a file.")},
    };
    guard.Start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A refusal is "Cannot open", the path and what the name is instead of a file.
        const QString refused = c.reason.isEmpty() ? QString() : QStringLiteral("Cannot open %1: %2").arg(c.path, c.reason);
        QStringList lines;
        QString error;
        EXPECT_EQ(ReadTextLines(c.path, lines, &error), c.reason.isEmpty());
        EXPECT_EQ(error, refused);
        EXPECT_EQ(lines, c.reason.isEmpty() ? QStringList{QStringLiteral("one")} : QStringList{});
        TTextLineReader reader;
        EXPECT_EQ(reader.Open(c.path), c.reason.isEmpty());
        EXPECT_EQ(reader.ErrorText(), refused);
        error.clear();
        // RegularFileOrNone applies the same check without reading and gives the same text.
        EXPECT_EQ(RegularFileOrNone(c.path, &error), c.reason.isEmpty());
        EXPECT_EQ(error, refused);
    }
    // A name that does not exist passes this check, and a null error pointer is accepted.
    EXPECT_TRUE(RegularFileOrNone(missing, nullptr));
    QStringList lines;
    QString error;
    EXPECT_FALSE(ReadTextLines(missing, lines, &error));
    // For a missing file ReadTextLines reports the system's text instead.
    EXPECT_EQ(error, QStringLiteral("Cannot open %1: No such file or directory").arg(missing));
    guard.Stop();
    EXPECT_FALSE(guard.Fired()) << "a read waited on a pipe";
}

// The line end a file was read with, for writing it back the same way: its first one.
TEST(TextFile, ReaderTellsTheFirstLineEnd)
{
    QTemporaryDir dir;
    const struct {
        QByteArray bytes;
        bool lf;
    } cases[] = {
        {"a\nb\r\n", true},
        {"\r\na\nb\n", false},
        {"\n", true},
        {"no end", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const QString path = dir.filePath(QStringLiteral("ends.txt"));
        WriteBytes(path, c.bytes);
        TTextLineReader reader;
        ASSERT_TRUE(reader.Open(path));
        QString line;
        while (reader.ReadLine(line)) {
        }
        EXPECT_EQ(reader.LfLineEnds(), c.lf);
    }
}
