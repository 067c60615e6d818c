// Access to the main INI file for the tool windows: every read or write opens the file by name,
// does the one access and lets go, so that windows read and write their own keys at any moment
// without sharing a handle. Also stores and restores the placement of a tool window in the
// section named after the window.
#pragma once
#include <QString>

class QWidget;

class TVestaSettings {
public:
    explicit TVestaSettings(const QString &IniFileName);

    QString FileName;

    QString ReadString(const QString &Section, const QString &Key, const QString &Default) const;
    void WriteString(const QString &Section, const QString &Key, const QString &Value) const;
    int ReadInteger(const QString &Section, const QString &Key, int Default) const;
    void WriteInteger(const QString &Section, const QString &Key, int Value) const;
    bool ReadBool(const QString &Section, const QString &Key, bool Default) const;
    void WriteBool(const QString &Section, const QString &Key, bool Value) const;

    // Writes FormWindowState, Floating, FloatingNew, FormParent (unless the window floats
    // without a parent), then puts the window in the normal state and writes its bounds.
    void SaveForm(QWidget *Form) const;
    // Restores what SaveForm wrote: window state, size, docking or parent, position, and the
    // desktop clamp.
    void LoadForm(QWidget *Form) const;

    // Depth-first search of Parent's child widgets in their order, names compared without
    // regard to letter case. An empty name finds nothing.
    static QWidget *FindControlByName(QWidget *Parent, const QString &Name);
    // FindControlByName on each of the application's windows; the first hit.
    static QWidget *FindControlInApplication(const QString &Name);
};
