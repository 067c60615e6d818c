#include "platform/text_file.h"
#include "platform/atomic_file.h"
#include <QFile>
#include <QStringDecoder>

namespace {

QByteArray codePage = QByteArrayLiteral("windows-1250");

const QByteArray LineEnd = QByteArrayLiteral("\r\n");

// The encoder marks characters it cannot map (ICU writes SUB for them); such a text is encoded
// again one character at a time so that each of them becomes "?". A fresh encoder every time:
// resetState() does not clear the error mark of an ICU encoder in Qt 6.4.
QByteArray Encode(const QString &text)
{
    QStringEncoder encoder(codePage.constData());
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    bytes.clear();
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size();) {
        const qsizetype length = (view[i].isHighSurrogate() && i + 1 < view.size() && view[i + 1].isLowSurrogate()) ? 2 : 1;
        QStringEncoder one(codePage.constData());
        const QByteArray encoded = one.encode(view.mid(i, length));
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
    QByteArray bytes = Encode(text);
    bytes += LineEnd;
    if (!File->Write(bytes)) {
        Error = File->ErrorText();
        return false;
    }
    return true;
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
