#include "platform/text_file.h"
#include "platform/atomic_file.h"
#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray codePage = QByteArrayLiteral("windows-1250");

const QByteArray LineEnd = QByteArrayLiteral("\r\n");

// Characters encoded in one piece when a long text is written: enough for the encoder to run at
// speed, and no copy of a whole export is made.
constexpr qsizetype EncodeBlock = 32 * 1024;

// Whether the code page writes every ASCII character as its own byte (the single-byte code
// pages do); plain ASCII text then needs no encoder.
bool MapsAsciiAsItself(const QByteArray &page)
{
    QString ascii;
    for (char16_t c = 0; c < 0x80; ++c)
        ascii += QChar(c);
    QStringEncoder encoder(page.constData());
    const QByteArray bytes = encoder.encode(ascii);
    return !encoder.hasError() && bytes == ascii.toLatin1();
}

bool asciiAsItself = MapsAsciiAsItself(codePage);

bool IsAscii(QStringView text)
{
    char16_t bits = 0;
    for (QChar c : text)
        bits |= c.unicode();
    return bits < 0x80;
}

// The encoder marks characters it cannot map (ICU writes SUB for them); such a text is encoded
// again one character at a time so that each of them becomes "?". A fresh encoder every time:
// resetState() does not clear the error mark of an ICU encoder in Qt 6.4.
QByteArray Encode(QStringView text)
{
    if (asciiAsItself && IsAscii(text))
        return text.toLatin1();
    QStringEncoder encoder(codePage.constData());
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    bytes.clear();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        QStringEncoder one(codePage.constData());
        const QByteArray encoded = one.encode(text.mid(i, length));
        bytes += one.hasError() ? QByteArray(1, '?') : encoded;
        i += length;
    }
    return bytes;
}

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

}

bool SetTextCodePage(const QString &name)
{
    const QByteArray latin = name.toLatin1();
    if (!QStringEncoder(latin.constData()).isValid() || !QStringDecoder(latin.constData()).isValid())
        return false;
    codePage = latin;
    asciiAsItself = MapsAsciiAsItself(codePage);
    return true;
}

QString TextCodePage()
{
    return QString::fromLatin1(codePage);
}

QByteArray EncodeText(const QString &text)
{
    return Encode(text);
}

QString DecodeText(const QByteArray &bytes)
{
    QStringDecoder decoder(codePage.constData());
    return decoder.decode(bytes);
}

QString FileKindName(unsigned Mode)
{
    if (S_ISREG(Mode))
        return QString();
    if (S_ISFIFO(Mode))
        return QStringLiteral("a pipe");
    if (S_ISDIR(Mode))
        return QStringLiteral("a folder");
    if (S_ISCHR(Mode) || S_ISBLK(Mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(Mode))
        return QStringLiteral("a socket");
    if (S_ISLNK(Mode))
        return QStringLiteral("a link");
    return QStringLiteral("a special file");
}

namespace {

QString FileKindReason(unsigned Mode)
{
    return QStringLiteral("it is %1, not a file.").arg(FileKindName(Mode));
}

QString CannotOpen(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot open %1: %2").arg(path, reason);
}

}

int OpenRegularFile(const QString &Path, QString *Error)
{
    const QByteArray name = QFile::encodeName(Path);
    // Looked at before it is opened: an open may already do something to a device.
    struct stat seen;
    if (::stat(name.constData(), &seen) != 0) {
        SetError(Error, CannotOpen(Path, qt_error_string(errno)));
        return -1;
    }
    if (!S_ISREG(seen.st_mode)) {
        SetError(Error, CannotOpen(Path, FileKindReason(seen.st_mode)));
        return -1;
    }
    // Without waiting even when a pipe was put in its place meanwhile; looked at again once open.
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetError(Error, CannotOpen(Path, qt_error_string(errno)));
        return -1;
    }
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
        SetError(Error, CannotOpen(Path, qt_error_string(errno)));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(opened.st_mode)) {
        SetError(Error, CannotOpen(Path, FileKindReason(opened.st_mode)));
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool OpenRegularFile(QFile &File, QString *Error)
{
    const int fd = OpenRegularFile(File.fileName(), Error);
    if (fd < 0)
        return false;
    if (!File.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        SetError(Error, CannotOpen(File.fileName(), File.errorString()));
        ::close(fd);
        return false;
    }
    return true;
}

bool RegularFileOrNone(const QString &Path, QString *Error)
{
    struct stat seen;
    if (::stat(QFile::encodeName(Path).constData(), &seen) != 0)
        return true; // not there, or nothing that can be looked at: the open itself tells
    if (S_ISREG(seen.st_mode))
        return true;
    SetError(Error, CannotOpen(Path, FileKindReason(seen.st_mode)));
    return false;
}

QString TextFileTooLargeText(const QString &path, qint64 size, qint64 maxBytes)
{
    const QLocale english(QLocale::English);
    QString cap;
    if (maxBytes >= 1024 * 1024 && maxBytes % (1024 * 1024) == 0)
        cap = english.toString(maxBytes / (1024 * 1024)) + QStringLiteral(" MB");
    else if (maxBytes >= 1024 && maxBytes % 1024 == 0)
        cap = english.toString(maxBytes / 1024) + QStringLiteral(" KB");
    else
        cap = english.toString(maxBytes) + QStringLiteral(" bytes");
    return QStringLiteral("Cannot read %1: the file is too large (%2 bytes, at most %3).")
        .arg(path, english.toString(size), cap);
}

bool ReadTextLines(const QString &path, QStringList &lines, QString *error, qint64 maxBytes)
{
    lines.clear();
    TTextLineReader reader;
    if (!reader.Open(path, maxBytes)) {
        SetError(error, reader.ErrorText());
        return false;
    }
    QString line;
    while (reader.ReadLine(line))
        lines.append(line);
    if (!reader.ErrorText().isEmpty()) {
        lines.clear();
        SetError(error, reader.ErrorText());
        return false;
    }
    return true;
}

TTextLineReader::TTextLineReader() = default;
TTextLineReader::~TTextLineReader() = default;

bool TTextLineReader::Open(const QString &path, qint64 maxBytes)
{
    Path = path;
    Buffer.clear();
    Position = 0;
    Limit = maxBytes;
    Taken = 0;
    AtEnd = false;
    EndSeen = false;
    LfEnds = false;
    Error.clear();
    Decoder = QStringDecoder(codePage.constData());
    File = std::make_unique<QFile>(path);
    if (!OpenRegularFile(*File, &Error)) {
        File.reset();
        return false;
    }
    if (File->size() > maxBytes) {
        Error = TextFileTooLargeText(path, File->size(), maxBytes);
        File.reset();
        return false;
    }
    return true;
}

// Reads the next piece of the file behind what is left of the buffer.
bool TTextLineReader::Fill()
{
    constexpr qint64 PieceBytes = 64 * 1024;
    if (AtEnd || !File)
        return false;
    Buffer.remove(0, Position);
    Position = 0;
    const qsizetype kept = Buffer.size();
    // One byte past the cap tells a file that grew while it was read.
    const qint64 wanted = qMin(PieceBytes, Limit + 1 - Taken);
    if (Buffer.capacity() < kept + wanted)
        Buffer.reserve(qMax<qsizetype>(kept + wanted, 2 * Buffer.capacity())); // a long line grows in doublings
    Buffer.resize(kept + wanted);
    const qint64 got = File->read(Buffer.data() + kept, wanted);
    if (got < 0) {
        Buffer.resize(kept);
        Error = QStringLiteral("Cannot read %1: %2").arg(Path, File->errorString());
        AtEnd = true;
        return false;
    }
    Buffer.resize(kept + got);
    Taken += got;
    if (Taken > Limit) {
        Error = TextFileTooLargeText(Path, qMax(Taken, File->size()), Limit);
        Buffer.clear();
        AtEnd = true;
        return false;
    }
    if (got == 0)
        AtEnd = true;
    return got > 0;
}

bool TTextLineReader::ReadLine(QString &line)
{
    line.clear();
    if (!Error.isEmpty())
        return false;
    qsizetype searched = Position;
    for (;;) {
        const qsizetype end = Buffer.indexOf('\n', searched);
        if (end >= 0) {
            qsizetype length = end - Position;
            const bool crLf = length > 0 && Buffer.at(end - 1) == '\r';
            if (crLf)
                --length;
            if (!EndSeen) {
                EndSeen = true;
                LfEnds = !crLf;
            }
            line = Decoder.decode(QByteArrayView(Buffer.constData() + Position, length));
            Position = end + 1;
            return true;
        }
        const qsizetype unread = Buffer.size() - Position;
        if (!Fill()) {
            if (!Error.isEmpty())
                return false;
            if (Position >= Buffer.size())
                return false; // plain end
            line = Decoder.decode(QByteArrayView(Buffer.constData() + Position, Buffer.size() - Position)); // last line without an end
            Position = Buffer.size();
            return true;
        }
        searched = Position + unread; // Fill moved the unread bytes to the front
    }
}

bool WriteTextFile(const QString &path, const QStringList &lines, QString *error)
{
    TTextFileWriter writer;
    bool ok = writer.Open(path);
    for (qsizetype i = 0; ok && i < lines.size(); ++i)
        ok = writer.WriteLine(lines.at(i));
    if (ok)
        ok = writer.Close();
    if (!ok)
        SetError(error, writer.ErrorText());
    return ok;
}

TTextFileWriter::TTextFileWriter() = default;

// The temporary file goes with the writer when Close did not commit it.
TTextFileWriter::~TTextFileWriter() = default;

bool TTextFileWriter::Open(const QString &path)
{
    Error.clear();
    File = std::make_unique<TAtomicFile>(path);
    if (!File->Open()) {
        Error = File->ErrorText();
        File.reset();
        return false;
    }
    return true;
}

bool TTextFileWriter::WriteLine(const QString &text)
{
    if (!File) {
        if (Error.isEmpty())
            Error = QStringLiteral("The file is not open");
        return false;
    }
    if (!Error.isEmpty())
        return false; // an earlier line failed; Close reports it
    // A long text (a whole export) is encoded and written block by block.
    const QStringView view(text);
    for (qsizetype start = 0; start < view.size();) {
        qsizetype length = qMin(EncodeBlock, view.size() - start);
        if (start + length < view.size() && view[start + length - 1].isHighSurrogate())
            --length; // a surrogate pair stays in one block
        if (!Put(Encode(view.sliced(start, length))))
            return false;
        start += length;
    }
    return Put(LineEnd);
}

bool TTextFileWriter::Put(const QByteArray &bytes)
{
    if (File->Write(bytes))
        return true;
    Error = File->ErrorText();
    return false;
}

bool TTextFileWriter::Close()
{
    if (!File) {
        if (Error.isEmpty())
            Error = QStringLiteral("The file is not open");
        return false;
    }
    const bool ok = Error.isEmpty() && File->Commit();
    if (!ok && Error.isEmpty())
        Error = File->ErrorText();
    File.reset();
    return ok;
}
