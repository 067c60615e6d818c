#include "platform/text_file.h"
#include "platform/atomic_file.h"
#include <QFile>
#include <QStringDecoder>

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

bool ReadTextLines(const QString &path, QStringList &lines, QString *error)
{
    lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        SetError(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QString text = DecodeText(bytes);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            lines.append(text.mid(start)); // last line without an end
            break;
        }
        qsizetype length = end - start;
        if (length > 0 && text.at(end - 1) == QLatin1Char('\r'))
            --length;
        lines.append(text.mid(start, length));
        start = end + 1;
    }
    return true;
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
