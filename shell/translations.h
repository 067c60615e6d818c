// The menu translator: the main menu's captions in another language from translations.xml,
// looked up by the form's name (context) and the item's name. A caption without a translation
// can be taught on the spot: the translator asks for it and adds it to the document, which the
// Language menu's "Save" writes. Without the file (or with one that does not parse) the menu
// keeps its designed captions, nothing is asked and "Save" is disabled.
#pragma once
#include <QDomDocument>
#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;

class TTranslations : public QObject {
    Q_OBJECT
public:
    // Loads FileName when it exists; a file that does not parse is reported once through
    // Message (MessageDlg when empty).
    explicit TTranslations(const QString &FileName, QObject *Parent = nullptr,
                           const std::function<void(const QString &)> &Message = {});

    int Language = 0;  // 0 "G", 1 "S5", 2 "Custom"
    QString FileName;  // empty without a document
    bool Learning = true;
    QDomDocument Document;
    QDomElement Root;
    bool HasDocument() const { return !Root.isNull(); }

    // Asks for a translation: true on OK with Text set. Empty: the translation dialog.
    std::function<bool(QString &Text, const QString &Name, const QString &Caption, const QString &Context,
                       const QString &Language)>
        Prompt;
    std::function<void()> OnLanguageChanged;

    static QString LanguageId(int Index);
    // The Language menu at top-level position Index; returns it.
    QMenu *AddLanguageMenu(QMenuBar *Menu, int Index);
    QAction *SaveItem = nullptr;
    void SelectLanguage(QAction *Item);
    void TranslateMenu(QMenuBar *Menu, const QString &Context);
    QString Lookup(const QString &Name, const QString &Caption, const QString &Context, int LanguageIndex);
    // Writes the document, indented, UTF-8; false when there is none or it cannot be written.
    bool Save();
    // The Language menu's "Save": Save, and a message when the file could not be written.
    void SaveItemClick();

private:
    void TranslateItems(QMenu *Menu, const QString &Context);
};

// The dialog "Translate": true on OK with Text := the typed translation.
bool ShowTranslateDialog(QString &Text, const QString &Name, const QString &Caption, const QString &Context,
                         const QString &Language);
