// Text files of the program (exports, imports, INI files): one single-byte code page,
// Windows-1250 unless set otherwise at start. Lines are written with CR LF; readers accept
// CR LF and LF and a last line without an end. Characters the code page lacks are written as "?".
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class TAtomicFile;

// Sets the code page by its name ("windows-1250", "ISO-8859-2", ...). Call once at start,
// before any file is read or written. An unknown name returns false and changes nothing.
bool SetTextCodePage(const QString &name);
// The name of the code page in use.
QString TextCodePage();

// Bytes in the code page <-> text.
QByteArray EncodeText(const QString &text);
QString DecodeText(const QByteArray &bytes);

// Reads a whole file into lines (without their ends). A missing or unreadable file returns
// false with the reason in *error (when given).
bool ReadTextLines(const QString &path, QStringList &lines, QString *error);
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
