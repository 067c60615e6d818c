#include "platform/ini_file.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/date_text.h"
#include "platform/file_lock.h"
#include "platform/text_file.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace {

// What identifies the file on disk as it was last loaded or saved.
struct TFileStamp {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    qint64 ModifiedSec = 0;
    qint64 ModifiedNsec = 0;
    qint64 ChangedSec = 0; // status change: also moves when a program puts back the old mtime
    qint64 ChangedNsec = 0;

    bool operator==(const TFileStamp &) const = default;
};

TFileStamp StampOf(const QString &path)
{
    TFileStamp stamp;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.Exists = true;
    stamp.Device = info.st_dev;
    stamp.Inode = info.st_ino; // a rename by another program gives a new inode
    stamp.Size = info.st_size;
    stamp.ModifiedSec = info.st_mtim.tv_sec;
    stamp.ModifiedNsec = info.st_mtim.tv_nsec;
    stamp.ChangedSec = info.st_ctim.tv_sec;
    stamp.ChangedNsec = info.st_ctim.tv_nsec;
    return stamp;
}

// Same file, same key, however the name was spelt.
QString DocumentPath(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Delphi's StrToIntDef after ReadInteger's "0x" to "$": optional sign, then decimal digits or
// hex digits after "$" or "0x". Hex may fill all 32 bits ("$FFFFFFFF" is -1).
bool ParseInteger(const QString &text, int &value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    bool hex = false;
    if (i < n && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i == n)
        return false;
    quint64 magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        if (magnitude > (hex ? 0xFFFFFFFFull : 2147483648ull))
            return false;
    }
    if (hex) {
        const quint32 bits = negative ? 0u - quint32(magnitude) : quint32(magnitude);
        value = qint32(bits);
        return true;
    }
    if (!negative && magnitude > 2147483647ull)
        return false;
    value = negative ? int(-qint64(magnitude)) : int(magnitude);
    return true;
}

bool ParseFloat(const QString &text, double &value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    const double parsed = QLocale::c().toDouble(text, &ok);
    if (ok)
        value = parsed;
    return ok;
}

const QByteArray CrLf = QByteArrayLiteral("\r\n");

std::mutex iniMutex; // guards the registry and every document
QHash<QString, std::weak_ptr<TIniDocument>> documents;

}

// One file's lines; section headers and keys are recognised, every line keeps its text.
class TIniDocument {
public:
    struct TLine {
        enum TKind { Other, Section, Key };
        TKind Kind = Other;
        QString Text;  // as in the file
        QString Name;  // section or key name, trimmed
        QString Value; // key value, trimmed
    };

    explicit TIniDocument(const QString &path) : Path(path) {}

    // Loads the file when it is not loaded yet or changed on disk since.
    void Refresh()
    {
        // Changes not saved yet (a batch's, or those waiting for the lock) are not thrown away by
        // a reload.
        if (Loaded && Dirty)
            return;
        const TFileStamp stamp = StampOf(Path);
        if (Loaded && stamp == Stamp)
            return;
        Load(stamp);
    }

    // Reads the file as it is on disk now, whatever its stamp says: under the file lock a write
    // starts from what the other writers saved (a file replaced within the clock's resolution
    // may show the old stamp).
    void Load(const TFileStamp &stamp)
    {
        Lines.clear();
        ReadError.clear();
        LineEnd = CrLf;
        if (stamp.Exists) {
            // A file that is there but cannot be read reads as empty and is not overwritten.
            TTextLineReader reader;
            if (reader.Open(Path, MaxIniFileBytes)) {
                QString text;
                while (reader.ReadLine(text))
                    Lines.push_back(Parse(text));
            }
            ReadError = reader.ErrorText();
            if (!ReadError.isEmpty())
                Lines.clear();
            else if (reader.LfLineEnds())
                LineEnd = QByteArrayLiteral("\n"); // written back as it was read
        }
        Stamp = stamp;
        Loaded = true;
    }

    // The file as it would be written, or false with *error when it would be larger than the
    // program reads back.
    bool Encoded(QByteArray &bytes, QString *error) const
    {
        bytes.clear();
        for (const TLine &line : Lines) {
            bytes += EncodeText(line.Text);
            bytes += LineEnd;
            if (bytes.size() > MaxIniFileBytes)
                break;
        }
        if (bytes.size() <= MaxIniFileBytes)
            return true;
        qint64 size = 0;
        for (const TLine &line : Lines)
            size += EncodeText(line.Text).size() + LineEnd.size();
        bytes.clear();
        *error = QStringLiteral("Cannot write %1: the file would be too large (%2 bytes, at most 1 MB), and could not be "
                                "read again; the file was left as it was")
                     .arg(QDir::toNativeSeparators(Path), QLocale(QLocale::English).toString(size));
        return false;
    }

    static TLine Parse(const QString &text)
    {
        TLine line;
        line.Text = text;
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            if (close > 0) {
                line.Kind = TLine::Section;
                line.Name = trimmed.mid(1, close - 1).trimmed();
            }
            return line;
        }
        if (trimmed.startsWith(QLatin1Char(';')))
            return line;
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (equals > 0) {
            line.Kind = TLine::Key;
            line.Name = trimmed.left(equals).trimmed();
            line.Value = trimmed.mid(equals + 1).trimmed();
        }
        return line;
    }

    static TLine KeyLine(const QString &name, const QString &value)
    {
        TLine line;
        line.Kind = TLine::Key;
        line.Text = name + QLatin1Char('=') + value;
        line.Name = name;
        line.Value = value.trimmed();
        return line;
    }

    // Index of the first header of the section, or -1.
    qsizetype FindSection(const QString &section, qsizetype from = 0) const
    {
        for (qsizetype i = from; i < qsizetype(Lines.size()); ++i)
            if (Lines[i].Kind == TLine::Section && SameName(Lines[i].Name, section))
                return i;
        return -1;
    }

    // Index after the last line of the section that starts at header.
    qsizetype SectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < qsizetype(Lines.size()) && Lines[i].Kind != TLine::Section)
            ++i;
        return i;
    }

    qsizetype FindKey(const QString &section, const QString &ident) const
    {
        const qsizetype header = FindSection(section);
        if (header < 0)
            return -1;
        const qsizetype end = SectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i)
            if (Lines[i].Kind == TLine::Key && SameName(Lines[i].Name, ident))
                return i;
        return -1;
    }

    // Saves changes made under the file lock: the file as it is on disk now, with each change
    // applied to it again, so that what other processes wrote since this one loaded stays.
    // Busy, with *error, when another program held the lock for timeoutMs; the document is then
    // left as it is. TooLarge, with *error, when the file would grow past what the program reads:
    // the file is left as it is and the document holds the changes. Failed with *error when the
    // file cannot be locked, read or written; the document then holds the file as it is.
    using TChange = std::function<bool(TIniDocument &)>;
    enum class TSaved { Done, Busy, TooLarge, Failed };
    TSaved SaveChanges(const std::vector<TChange> &changes, int timeoutMs, QString *error)
    {
        TFileLock lock;
        if (!lock.Lock(Path, timeoutMs, error)) {
            if (lock.WasBusy())
                return TSaved::Busy;
            Loaded = false; // read again: the changes did not reach the file
            return TSaved::Failed;
        }
        Load(StampOf(Path));
        if (!ReadError.isEmpty()) {
            *error = ReadError;
            return TSaved::Failed;
        }
        const std::vector<TLine> onDisk = Lines;
        bool changed = false;
        for (const TChange &change : changes)
            changed = change(*this) || changed;
        if (!changed)
            return TSaved::Done; // the file already says so
        QByteArray bytes;
        if (!Encoded(bytes, error))
            return TSaved::TooLarge;
        if (!WriteFileAtomically(Path, bytes, error)) {
            Lines = onDisk;
            return TSaved::Failed;
        }
        Stamp = StampOf(Path);
        return TSaved::Done;
    }

    // Saves the Pending changes. Kept: another program holds the lock, or held it before and the
    // file still cannot be written; the changes wait for the next try and reads go on seeing
    // them. Failed: the changes are dropped and the document holds the file as it is; but when
    // they would make the file too large to be read again, reads go on seeing them and the next
    // write tries them again.
    enum class TPending { Done, Kept, Failed };
    TPending SavePending(int timeoutMs, QString *error)
    {
        const TSaved saved = SaveChanges(Pending, timeoutMs, error);
        if (saved == TSaved::Done) {
            Pending.clear();
            Dirty = false;
            Waiting = false;
            return TPending::Done;
        }
        if (saved == TSaved::TooLarge) {
            Dirty = true;
            return TPending::Failed;
        }
        if (saved == TSaved::Busy || Waiting) {
            if (saved == TSaved::Failed) {
                // Back on top of the file as it is.
                if (!Loaded)
                    Load(StampOf(Path));
                for (const TChange &change : Pending)
                    change(*this);
            }
            Waiting = true;
            Dirty = true;
            return TPending::Kept;
        }
        Pending.clear();
        Dirty = false;
        return TPending::Failed;
    }

    std::vector<TLine> Lines;
    QByteArray LineEnd = CrLf; // as the file has them; CR LF in a new file
    QString ReadError; // why the existing file could not be loaded
    int BatchDepth = 0; // open TIniBatch objects: writes wait for the last one to end
    bool Dirty = false; // changed and not saved yet
    bool Waiting = false; // Pending waits for another program to let the file go
    std::vector<TChange> Pending; // the changes not saved yet, applied again when they are saved

private:
    QString Path;
    TFileStamp Stamp;
    bool Loaded = false;
};

namespace {

// How often changes that wait for another program to let their file go are tried again.
constexpr int RetryIntervalMs = 500;

// Documents whose changes wait for the lock, guarded by iniMutex. Held here, so that the changes
// are written even when every TIniFile on the file is gone.
std::vector<std::shared_ptr<TIniDocument>> waitingDocuments;
QPointer<QTimer> retryTimer; // on the application's thread

// Tries the waiting documents without waiting; those written leave the list. A document in the
// middle of a batch waits for the batch's end. Caller holds iniMutex.
void RetryWaiting()
{
    std::erase_if(waitingDocuments, [](const std::shared_ptr<TIniDocument> &doc) {
        if (!doc->Waiting)
            return true;
        if (doc->BatchDepth > 0)
            return false;
        QString error;
        return doc->SavePending(0, &error) == TIniDocument::TPending::Done;
    });
}

// Puts the document on the list and starts the retries. Caller holds iniMutex.
void RetryLater(const std::shared_ptr<TIniDocument> &doc)
{
    if (std::find(waitingDocuments.begin(), waitingDocuments.end(), doc) == waitingDocuments.end())
        waitingDocuments.push_back(doc);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return; // no event loop: the next write or WriteWaitingIniChanges tries again
    const auto start = [] {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        if (!retryTimer) {
            retryTimer = new QTimer(app);
            retryTimer->setInterval(RetryIntervalMs);
            QObject::connect(retryTimer, &QTimer::timeout, retryTimer, [] {
                std::lock_guard lock(iniMutex);
                RetryWaiting();
                if (waitingDocuments.empty())
                    retryTimer->stop();
            });
        }
        if (!retryTimer->isActive())
            retryTimer->start();
    };
    if (QThread::currentThread() == app->thread())
        start();
    else
        QMetaObject::invokeMethod(app, start, Qt::QueuedConnection);
}

}

TIniFile::TIniFile(const QString &FileName) : Name(FileName)
{
    const QString path = DocumentPath(FileName);
    std::lock_guard lock(iniMutex);
    documents.removeIf([](const auto &entry) { return entry.value().expired(); });
    Document = documents.value(path).lock();
    if (!Document) {
        Document = std::make_shared<TIniDocument>(path);
        documents.insert(path, Document);
    }
}

TIniFile::~TIniFile()
{
    std::lock_guard lock(iniMutex);
    Document.reset();
}

QString TIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    std::lock_guard lock(iniMutex);
    Document->Refresh();
    const qsizetype i = Document->FindKey(Section.trimmed(), Ident.trimmed());
    return i < 0 ? Default : Document->Lines[i].Value;
}

int TIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) const
{
    int value = Default;
    return ParseInteger(ReadString(Section, Ident, QString()), value) ? value : Default;
}

bool TIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &Section, const QString &Ident, double Default) const
{
    double value = Default;
    return ParseFloat(ReadString(Section, Ident, QString()), value) ? value : Default;
}

bool TIniFile::Saved(bool ok, const QString &error)
{
    WriteFailed = !ok;
    WriteError = ok ? QString() : error;
    return ok;
}

bool TIniFile::Change(const std::function<bool(TIniDocument &)> &modify)
{
    std::lock_guard lock(iniMutex);
    TIniDocument &doc = *Document;
    // Reads see the change at once; the file gets it now, or when the batch ends.
    doc.Refresh();
    if (!doc.ReadError.isEmpty() && !doc.Waiting)
        return Saved(false, doc.ReadError);
    modify(doc);
    doc.Pending.push_back(modify);
    doc.Dirty = true;
    if (doc.BatchDepth > 0)
        return Saved(true, QString());
    return SavePending();
}

bool TIniFile::SavePending()
{
    TIniDocument &doc = *Document;
    // Once a wait for the lock ran out, the writes after it only try the lock, until the
    // changes are written: a burst of writes waits once.
    // Nor does the application's thread ever wait: the retries write what the first try could not.
    QCoreApplication *app = QCoreApplication::instance();
    const bool guiThread = app && QThread::currentThread() == app->thread();
    const bool waited = doc.Waiting;
    QString error;
    switch (doc.SavePending(waited || guiThread ? 0 : FileLockTimeoutMs, &error)) {
    case TIniDocument::TPending::Done:
        return Saved(true, QString());
    case TIniDocument::TPending::Kept:
        RetryLater(Document);
        return Saved(true, QString());
    case TIniDocument::TPending::Failed:
        break;
    }
    return Saved(false, error);
}

bool TIniFile::ChangesWaiting() const
{
    std::lock_guard lock(iniMutex);
    return Document->Waiting;
}

QString TIniFile::ReadErrorText() const
{
    std::lock_guard lock(iniMutex);
    Document->Refresh();
    return Document->ReadError;
}

bool WriteWaitingIniChanges(int TimeoutMs, QStringList *Errors)
{
    std::lock_guard lock(iniMutex);
    bool ok = true;
    std::erase_if(waitingDocuments, [&](const std::shared_ptr<TIniDocument> &doc) {
        if (!doc->Waiting)
            return true;
        QString error;
        if (doc->SavePending(TimeoutMs, &error) == TIniDocument::TPending::Done)
            return true;
        ok = false;
        if (Errors)
            Errors->append(error);
        return false;
    });
    return ok;
}

bool TIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    const QString section = Section.trimmed();
    const QString ident = Ident.trimmed();
    if (ident.isEmpty())
        return Saved(false, QStringLiteral("Empty key name in section [%1] of %2").arg(section, Name));
    return Change([section, ident, Value](TIniDocument &doc) {
        using TLine = TIniDocument::TLine;
        const qsizetype header = doc.FindSection(section);
        if (header < 0) {
            TLine line;
            line.Kind = TLine::Section;
            line.Text = QLatin1Char('[') + section + QLatin1Char(']');
            line.Name = section;
            doc.Lines.push_back(line);
            doc.Lines.push_back(TIniDocument::KeyLine(ident, Value));
            return true;
        }
        const qsizetype key = doc.FindKey(section, ident);
        if (key >= 0) {
            if (doc.Lines[key].Value == Value.trimmed())
                return false; // the file already says so
            doc.Lines[key] = TIniDocument::KeyLine(doc.Lines[key].Name, Value); // keeps the key's case
            return true;
        }
        // After the last non-blank line of the section, so that blank lines before the next
        // section stay there.
        qsizetype at = header + 1;
        const qsizetype end = doc.SectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i)
            if (!doc.Lines[i].Text.trimmed().isEmpty())
                at = i + 1;
        doc.Lines.insert(doc.Lines.begin() + at, TIniDocument::KeyLine(ident, Value));
        return true;
    });
}

bool TIniFile::WriteInteger(const QString &Section, const QString &Ident, int Value)
{
    return WriteString(Section, Ident, QString::number(Value));
}

bool TIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value)
{
    return WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::WriteFloat(const QString &Section, const QString &Ident, double Value)
{
    return WriteString(Section, Ident, QString::number(Value, 'g', 15));
}

bool TIniFile::SectionExists(const QString &Section) const
{
    QStringList keys;
    ReadSection(Section, keys);
    return !keys.isEmpty();
}

bool TIniFile::ValueExists(const QString &Section, const QString &Ident) const
{
    std::lock_guard lock(iniMutex);
    Document->Refresh();
    return Document->FindKey(Section.trimmed(), Ident.trimmed()) >= 0;
}

void TIniFile::ReadSection(const QString &Section, QStringList &Strings) const
{
    Strings.clear();
    std::lock_guard lock(iniMutex);
    Document->Refresh();
    const qsizetype header = Document->FindSection(Section.trimmed());
    if (header < 0)
        return;
    const qsizetype end = Document->SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (Document->Lines[i].Kind == TIniDocument::TLine::Key)
            Strings.append(Document->Lines[i].Name);
}

void TIniFile::ReadSections(QStringList &Strings) const
{
    Strings.clear();
    std::lock_guard lock(iniMutex);
    Document->Refresh();
    for (const auto &line : Document->Lines)
        if (line.Kind == TIniDocument::TLine::Section)
            Strings.append(line.Name);
}

void TIniFile::ReadSectionValues(const QString &Section, QStringList &Strings) const
{
    Strings.clear();
    std::lock_guard lock(iniMutex);
    Document->Refresh();
    const qsizetype header = Document->FindSection(Section.trimmed());
    if (header < 0)
        return;
    const qsizetype end = Document->SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const auto &line = Document->Lines[i];
        if (line.Kind == TIniDocument::TLine::Key)
            Strings.append(line.Name + QLatin1Char('=') + line.Value);
    }
}

bool TIniFile::EraseSection(const QString &Section)
{
    const QString section = Section.trimmed();
    return Change([section](TIniDocument &doc) {
        bool changed = false;
        for (qsizetype header = doc.FindSection(section); header >= 0; header = doc.FindSection(section, header)) {
            doc.Lines.erase(doc.Lines.begin() + header, doc.Lines.begin() + doc.SectionEnd(header));
            changed = true;
        }
        return changed;
    });
}

bool TIniFile::DeleteKey(const QString &Section, const QString &Ident)
{
    const QString section = Section.trimmed();
    const QString ident = Ident.trimmed();
    return Change([section, ident](TIniDocument &doc) {
        // Every copy of the key in the section, so that the key is gone afterwards.
        bool changed = false;
        for (qsizetype key = doc.FindKey(section, ident); key >= 0; key = doc.FindKey(section, ident)) {
            doc.Lines.erase(doc.Lines.begin() + key);
            changed = true;
        }
        return changed;
    });
}

void OpenIniFile(const QString &FileName, std::unique_ptr<TIniFile> &Ini)
{
    Ini.reset();
    Ini = std::make_unique<TIniFile>(FileName);
}

void FreeIniFile(std::unique_ptr<TIniFile> &Ini)
{
    Ini.reset();
}

bool WriteIniDate(TIniFile &Ini, const QString &Section, const QString &Key, const QDate &Date)
{
    return Ini.WriteString(Section, Key, DateToDMY(Date));
}

QDate ReadIniDate(const TIniFile &Ini, const QString &Section, const QString &Key)
{
    return ParseDMY(Ini.ReadString(Section, Key, DateToDMY(Clock::UtcNow().date())));
}

TIniBatch::TIniBatch(TIniFile &Ini) : FIni(Ini)
{
    std::lock_guard lock(iniMutex);
    ++FIni.Document->BatchDepth;
}

TIniBatch::~TIniBatch()
{
    Commit();
}

bool TIniBatch::Commit()
{
    if (FDone)
        return FOk;
    FDone = true;
    std::lock_guard lock(iniMutex);
    TIniDocument &doc = *FIni.Document;
    if (--doc.BatchDepth > 0 || !doc.Dirty)
        return FOk = true;
    FOk = FIni.SavePending();
    return FOk;
}
