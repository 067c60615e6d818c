// Text files of the program (exports, imports, INI files): one single-byte code page,
// Windows-1250 unless set otherwise at start. Lines are written with CR LF; readers accept
// CR LF and LF and a last line without an end. Characters the code page lacks are written as "?".
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <memory>

class QFile;
class TAtomicFile;

// Files opened by name are opened only when they are regular files, and never wait: an open of a
// pipe waits for a writer for ever, and a device or a folder is no file to read. A name that is
// there but is something else is refused with its kind ("it is a pipe, not a file.").
//
// What a name of that mode is, in words: "a pipe", "a folder", "a device", "a socket", "a link",
// "a special file"; empty for a regular file.
QString FileKindName(unsigned Mode);
// Opens Path for reading when it is a regular file (a link to one will do), without blocking on
// whatever it is. Returns the descriptor (close-on-exec, in blocking mode), or -1 with the reason
// in *Error ("Cannot open <path>: <reason>").
int OpenRegularFile(const QString &Path, QString *Error);
// OpenRegularFile into File (which then owns the descriptor), read-only.
bool OpenRegularFile(QFile &File, QString *Error);
// True when Path is a regular file or is not there (what a database or a writer may make);
// else false with *Error as OpenRegularFile words it.
bool RegularFileOrNone(const QString &Path, QString *Error);

// Sets the code page by its name ("windows-1250", "ISO-8859-2", ...). Call once at start,
// before any file is read or written. An unknown name returns false and changes nothing.
bool SetTextCodePage(const QString &name);
// The name of the code page in use.
QString TextCodePage();

// Bytes in the code page <-> text.
QByteArray EncodeText(const QString &text);
QString DecodeText(const QByteArray &bytes);

// The largest text file a reader takes unless the caller names a smaller cap.
constexpr qint64 MaxTextFileBytes = 100 * 1024 * 1024;

// Reads a whole file into lines (without their ends). A missing or unreadable file, or one larger
// than maxBytes, returns false with the reason in *error (when given), lines left empty; the
// reason of a file too large names its size ("Cannot read <path>: the file is too large
// (<size>, at most <cap>)."). The file is read and decoded a piece at a time, so what it holds
// at once is the lines themselves; each line costs about 24 bytes beside its text, so a reader
// of a file that may hold millions of short lines uses TTextLineReader and keeps only what it needs.
bool ReadTextLines(const QString &path, QStringList &lines, QString *error, qint64 maxBytes = MaxTextFileBytes);

// The message of a file refused for its size, as ReadTextLines gives it.
QString TextFileTooLargeText(const QString &path, qint64 size, qint64 maxBytes);

// Reads a file one line at a time, holding only the piece being read and the current line.
// Open refuses a file larger than maxBytes with the same message as ReadTextLines.
class TTextLineReader {
public:
    TTextLineReader();
    ~TTextLineReader();
    TTextLineReader(const TTextLineReader &) = delete;
    TTextLineReader &operator=(const TTextLineReader &) = delete;

    bool Open(const QString &path, qint64 maxBytes = MaxTextFileBytes);
    // The next line without its end; false at the end of the file or after a failure
    // (ErrorText then says why).
    bool ReadLine(QString &line);
    // The reason of the last failure; empty at a plain end of the file.
    QString ErrorText() const { return Error; }
    // True when the first line end read was a bare LF (a file written so is written back so).
    bool LfLineEnds() const { return LfEnds; }

private:
    bool Fill();

    std::unique_ptr<class QFile> File;
    QStringDecoder Decoder;
    QString Path;
    QByteArray Buffer;
    qsizetype Position = 0;
    qint64 Limit = 0;
    qint64 Taken = 0;
    bool AtEnd = false;
    bool EndSeen = false;
    bool LfEnds = false;
    QString Error;
};
// Writes the lines, each ended by CR LF. The file is replaced only when all of it was written,
// so a failed write leaves the old file as it was.
bool WriteTextFile(const QString &path, const QStringList &lines, QString *error);

// Line by line writer for large exports. The lines go to a temporary file that replaces the
// target on Close only when all of them reached the disk; a failed write, or a writer destroyed
// without Close, leaves the old file untouched and no temporary file behind.
class TTextFileWriter {
public:
    TTextFileWriter();
    ~TTextFileWriter();
    TTextFileWriter(const TTextFileWriter &) = delete;
    TTextFileWriter &operator=(const TTextFileWriter &) = delete;

    bool Open(const QString &path);
    // Writes the text and CR LF.
    bool WriteLine(const QString &text);
    // Commits the file. Returns false when any write failed or the file cannot be replaced.
    bool Close();
    bool IsOpen() const { return File != nullptr; }
    // The reason of the last failure.
    QString ErrorText() const { return Error; }

private:
    bool Put(const QByteArray &bytes);

    std::unique_ptr<TAtomicFile> File;
    QString Error;
};
