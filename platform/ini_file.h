// INI files with the behaviour of the Windows profile routines: section and key names are
// case-insensitive and keep the case they were first written with, values are raw text (blanks
// around key and value trimmed, nothing else), the order of sections and keys and every other
// line (comments, blanks) survive a rewrite. Files are in the text code page; a file read with LF
// line ends is written with LF, any other with CR LF.
//
// All TIniFile objects on one path share one document: a write through one is seen by the
// others at once. Every write is saved immediately (temporary file and rename). When the file
// on disk changed since it was last loaded or saved (another program edited it), it is loaded
// again before the next read. A write locks the file against the other processes of this
// program (platform/file_lock.h), reads it as it is on disk and saves it with the change made,
// so that keys other processes wrote meanwhile stay. When another program keeps the lock past a
// short wait, the changes are kept (reads see them) and written as soon as it lets go: tried
// again every half second (by the application's event loop) and at each write, which no longer
// waits until they are written, and at the latest by WriteWaitingIniChanges at exit. Writes on
// the application's thread never wait for the lock: they only try it. A missing file reads as empty; the first write
// creates it. A file larger than MaxIniFileBytes is not read: it reads as empty, every write to
// it is refused, and ReadErrorText names its size; nor is a file written that would be larger:
// that write is refused and the file kept, while reads go on seeing the change.
#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TIniDocument;

// INI files hold a few KB of settings; a megabyte is far beyond any of them, and keeps what a
// planted file costs to read (about 100 bytes of memory a line) to some tens of megabytes.
constexpr qint64 MaxIniFileBytes = 1024 * 1024;

class TIniFile {
public:
    explicit TIniFile(const QString &FileName);
    ~TIniFile();
    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    // The name as given to the constructor.
    QString FileName() const { return Name; }

    // A missing key reads as Default; a key with an empty value reads as "".
    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const;
    // Decimal with an optional sign, or hex written "$1F" or "0x1F"; anything else reads as Default.
    int ReadInteger(const QString &Section, const QString &Ident, int Default) const;
    // ReadInteger(..., Default ? 1 : 0) != 0.
    bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;
    // A point as the decimal separator; anything else reads as Default.
    double ReadFloat(const QString &Section, const QString &Ident, double Default) const;

    // Writes return false when the file cannot be saved; the document then stays as it was and
    // LastWriteFailed() / LastWriteError() tell why. A change that would make the file too large
    // stays in the document (and is tried again with the next write) though it is not saved.
    bool WriteString(const QString &Section, const QString &Ident, const QString &Value);
    bool WriteInteger(const QString &Section, const QString &Ident, int Value);
    bool WriteBool(const QString &Section, const QString &Ident, bool Value); // "1" or "0"
    bool WriteFloat(const QString &Section, const QString &Ident, double Value);

    // True when the section holds at least one key (a bare "[Section]" line does not count).
    bool SectionExists(const QString &Section) const;
    bool ValueExists(const QString &Section, const QString &Ident) const;
    // The keys of a section, in file order.
    void ReadSection(const QString &Section, QStringList &Strings) const;
    // The section names, in file order.
    void ReadSections(QStringList &Strings) const;
    // "key=value" for every key of a section.
    void ReadSectionValues(const QString &Section, QStringList &Strings) const;
    // Removes the section with its keys and comments.
    bool EraseSection(const QString &Section);
    bool DeleteKey(const QString &Section, const QString &Ident);

    // The outcome of the last write through this object. A write whose change waits for another
    // program to let the file go has not failed.
    bool LastWriteFailed() const { return WriteFailed; }
    QString LastWriteError() const { return WriteError; }
    // True while changes to the file wait for another program to let it go.
    bool ChangesWaiting() const;
    // Why the file on disk cannot be read (too large, unreadable); empty when it can. Such a file
    // reads as empty and is never written.
    QString ReadErrorText() const;

private:
    friend class TIniBatch;
    // Saves the document's changes; false (with the error kept) when they were dropped.
    bool SavePending();
    // Runs modify on the loaded document and saves it when modify reports a change; a failed
    // save puts the document back.
    bool Change(const std::function<bool(TIniDocument &)> &modify);
    bool Saved(bool ok, const QString &error);

    QString Name;
    std::shared_ptr<TIniDocument> Document;
    bool WriteFailed = false;
    QString WriteError;
};

// Holds back the saves of every write to the file while it lives: the changes are saved once,
// when the last batch on the file ends (or at Commit), made again on the file as it is on disk
// then. Reads see the changes at once. A failed save leaves the document as the file is and is
// told by LastWriteFailed().
class TIniBatch {
public:
    explicit TIniBatch(TIniFile &Ini);
    ~TIniBatch();
    TIniBatch(const TIniBatch &) = delete;
    TIniBatch &operator=(const TIniBatch &) = delete;
    // Ends the batch now; false when the save failed.
    bool Commit();

private:
    TIniFile &FIni;
    bool FDone = false;
    bool FOk = true;
};

// Writes the changes that wait for other programs to let their files go, waiting up to TimeoutMs
// for each file. False when some are still not written; *Errors (when given) then gets the
// reason for each such file, naming it.
bool WriteWaitingIniChanges(int TimeoutMs, QStringList *Errors);

// Creates the object (a previous one in Ini is freed first).
void OpenIniFile(const QString &FileName, std::unique_ptr<TIniFile> &Ini);
// Frees the object when there is one and clears the pointer.
void FreeIniFile(std::unique_ptr<TIniFile> &Ini);
// Dates as "dd.mm.yyyy".
bool WriteIniDate(TIniFile &Ini, const QString &Section, const QString &Key, const QDate &Date);
// Reads a date written by WriteIniDate; a missing key gives today's UTC date. A text that is not
// a date throws EConvertError.
QDate ReadIniDate(const TIniFile &Ini, const QString &Section, const QString &Key);
