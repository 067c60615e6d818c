/*
 * Loads an XML translations file whose root is "translations", holding context elements, then
 * translation elements keyed by string name, then language elements keyed by id whose CDATA is the
 * text. Lookup walks that tree for a caption; in learning mode it prompts for a missing text and
 * adds it to the in-memory document, which Save later writes back. The language menu's actions
 * call SelectLanguage, which sets Language and fires OnLanguageChanged. TranslateMenu and
 * TranslateItems walk the menu tree recursively, calling Lookup for each named action. When the
 * constructor fails, the document stays empty and FileName stays unset, so lookups return captions
 * unchanged and Save does nothing.
 */
#include "shell/translations.h"
#include "frame/handler_guard.h"
#include "platform/atomic_file.h"
#include "platform/messages.h"
#include "platform/text_file.h"
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextStream>

namespace {

// Returns the first child with this tag whose attribute equals Value, or a null element. A null
// Parent also gives null, which lets Lookup chain three calls without checks.
QDomElement ChildWith(const QDomElement &Parent, const QString &Tag, const QString &Attribute, const QString &Value)
{
    for (QDomElement e = Parent.firstChildElement(Tag); !e.isNull(); e = e.nextSiblingElement(Tag))
        if (e.attribute(Attribute) == Value)
            return e;
    return QDomElement();
}

// The translation an element holds: its first CDATA section and the ones right after it (a text
// holding "]]>" is saved in several). Null without a CDATA section.
QString CDataText(const QDomElement &Element)
{
    // Plain text or comments before the first CDATA section are skipped.
    QDomNode n = Element.firstChild();
    while (!n.isNull() && !n.isCDATASection())
        n = n.nextSibling();
    if (n.isNull())
        return QString();
    // The result is non-null even when every section is empty, and Lookup treats that as a
    // translation found.
    QString text = QLatin1String("");
    for (; !n.isNull() && n.isCDATASection(); n = n.nextSibling())
        text += n.toCDATASection().data();
    return text;
}

// The text as an XML file can keep it: characters XML 1.0 cannot hold are left out, and line
// ends become LF, as every XML reader reads them.
QString XmlKeepable(const QString &Text)
{
    QString text = Text;
    // "\r\n" is replaced first, so a CRLF pair becomes one LF rather than two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid surrogate pair is kept whole; lone surrogates are dropped by the check below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            kept += c;
            kept += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        // This drops lone surrogates, U+FFFE, U+FFFF and control characters other than tab and LF;
        // CR is already gone by this point.
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF || (u < 0x20 && u != u'\t' && u != u'\n'))
            continue;
        kept += c;
    }
    return kept;
}

// The text as CDATA sections: "]]>" would end a section, so each one is split between two.
void AppendCData(QDomDocument &Document, QDomElement &Element, const QString &Text)
{
    // "a]]>b" splits into "a" and "b", which become the sections "a]]" and ">b"; CDataText joins
    // them back to "a]]>b". Empty text still yields one empty section.
    const QStringList pieces = Text.split(QStringLiteral("]]>"));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString head = i > 0 ? QStringLiteral(">") : QString();
        const QString tail = i + 1 < pieces.size() ? QStringLiteral("]]") : QString();
        Element.appendChild(Document.createCDATASection(head + pieces[i] + tail));
    }
}

int Tag(const QAction *Item)
{
    // An action without the property reads as 0, so only an explicitly negative Tag is skipped by
    // the translate walks.
    return Item->property("Tag").toInt();
}

}

TTranslations::TTranslations(const QString &Name, QObject *Parent, const std::function<void(const QString &)> &Message)
    : QObject(Parent)
{
    QFile file(Name);
    // A missing file is not an error: no message is shown, and the object works with no document.
    if (!file.exists())
        return;
    QString error;
    if (!OpenRegularFile(file, &error)) {
        if (Message)
            Message(error);
        else
            MessageDlg(error, mtWarning, mbOK);
        return;
    }
    int line = 0;
    const bool parsed = Document.setContent(&file, &error, &line);
    if (!parsed || Document.documentElement().tagName() != QStringLiteral("translations")) {
        const QString text = parsed ? QStringLiteral("%1 holds no translations.").arg(Name)
                                    : QStringLiteral("%1 could not be read: %2 (line %3).").arg(Name, error).arg(line);
        // The document is reset so that a partly read file, or one with the wrong root, is never
        // used for lookups.
        Document = QDomDocument();
        if (Message)
            Message(text);
        else
            MessageDlg(text, mtWarning, mbOK);
        return;
    }
    FileName = Name;
    Root = Document.documentElement();
}

QString TTranslations::LanguageId(int Index)
{
    switch (Index) {
    case 1: return QStringLiteral("S5");
    case 2: return QStringLiteral("Custom");
    // Any index other than 1 or 2, negative ones included, maps to "G".
    default: return QStringLiteral("G");
    }
}

QMenu *TTranslations::AddLanguageMenu(QMenuBar *Menu, int Index)
{
    auto *language = new QMenu(QStringLiteral("Language"), Menu);
    language->setObjectName(QStringLiteral("Language"));
    language->menuAction()->setObjectName(QStringLiteral("Language"));
    auto *group = new QActionGroup(language);
    for (int i = 0; i < 3; ++i) {
        QAction *item = language->addAction(LanguageId(i));
        item->setObjectName(QStringLiteral("Language") + LanguageId(i));
        item->setProperty("Tag", i);
        item->setCheckable(true);
        // The first language is checked at creation; the action group then keeps exactly one
        // checked.
        item->setChecked(i == 0);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { Guarded([&] { SelectLanguage(item); }); });
    }
    language->addSeparator();
    SaveItem = language->addAction(QStringLiteral("Save"));
    SaveItem->setObjectName(QStringLiteral("LanguageSave"));
    // This is fixed at creation, so the menu must be built after the constructor has loaded the
    // file.
    SaveItem->setEnabled(HasDocument());
    connect(SaveItem, &QAction::triggered, this, [this] { Guarded([this] { SaveItemClick(); }); });
    const QList<QAction *> top = Menu->actions();
    // The new menu goes before the existing top-level entry at Index; an Index past the end
    // appends it.
    Menu->insertMenu(Index < top.size() ? top[Index] : nullptr, language);
    return language;
}

void TTranslations::SelectLanguage(QAction *Item)
{
    Language = Tag(Item);
    Item->setChecked(true);
    if (OnLanguageChanged)
        OnLanguageChanged();
}

void TTranslations::TranslateMenu(QMenuBar *Menu, const QString &Context)
{
    for (QAction *item : Menu->actions()) {
        if (Tag(item) < 0)
            continue;
        if (!item->objectName().isEmpty())
            item->setText(Lookup(item->objectName(), item->text(), Context, Language));
        if (item->menu())
            TranslateItems(item->menu(), Context);
    }
}

void TTranslations::TranslateItems(QMenu *Menu, const QString &Context)
{
    for (QAction *item : Menu->actions()) {
        if (Tag(item) < 0)
            continue;
        // Separators and "-" captions are never translated.
        if (!item->objectName().isEmpty() && !item->isSeparator() && item->text() != QStringLiteral("-"))
            item->setText(Lookup(item->objectName(), item->text(), Context, Language));
        if (item->menu())
            TranslateItems(item->menu(), Context);
    }
}

QString TTranslations::Lookup(const QString &Name, const QString &Caption, const QString &Context, int LanguageIndex)
{
    if (!HasDocument())
        return Caption;
    const QString id = LanguageId(LanguageIndex);
    QDomElement context = ChildWith(Root, QStringLiteral("context"), QStringLiteral("id"), Context);
    QDomElement translation = ChildWith(context, QStringLiteral("translation"), QStringLiteral("string"), Name);
    QDomElement language = ChildWith(translation, QStringLiteral("language"), QStringLiteral("id"), id);
    // A language element found with CDATA, even empty CDATA, wins over the caption; one without
    // CDATA is treated as missing.
    if (!language.isNull()) {
        const QString text = CDataText(language);
        if (!text.isNull())
            return text;
    }
    if (!Learning)
        return Caption;
    // The context and translation elements are added before the prompt, so they remain in the
    // document, and in any later save, even when the prompt is cancelled or left empty.
    if (context.isNull()) {
        context = Document.createElement(QStringLiteral("context"));
        context.setAttribute(QStringLiteral("id"), Context);
        Root.appendChild(context);
    }
    if (translation.isNull()) {
        translation = Document.createElement(QStringLiteral("translation"));
        translation.setAttribute(QStringLiteral("string"), Name);
        context.appendChild(translation);
    }
    QString typed;
    // The Prompt hook replaces the dialog when set; both fill typed and report whether it was
    // accepted.
    const bool ok = Prompt ? Prompt(typed, Name, Caption, Context, id) : ShowTranslateDialog(typed, Name, Caption, Context, id);
    if (!ok) {
        // One cancel turns learning off for every later lookup, so the rest of a menu walk stops
        // prompting.
        Learning = false;
        return Caption;
    }
    typed = XmlKeepable(typed); // shown as it will read back
    // Nothing is stored for empty input, so the same string is asked for again on the next lookup.
    if (typed.isEmpty())
        return Caption;
    // A language element holding plain text gets the translation as its CDATA, so that it is
    // found the next time.
    if (language.isNull()) {
        language = Document.createElement(QStringLiteral("language"));
        language.setAttribute(QStringLiteral("id"), id);
        translation.appendChild(language);
    }
    // When the element already holds plain text, the CDATA goes after it, and CDataText skips that
    // text to find it.
    AppendCData(Document, language, typed);
    return typed;
}

bool TTranslations::Save()
{
    if (!HasDocument() || FileName.isEmpty())
        return false;
    QByteArray bytes;
    {
        // The inner scope ends the stream, so its output is flushed into bytes before they are
        // written.
        QTextStream out(&bytes, QIODevice::WriteOnly);
        out.setEncoding(QStringConverter::Utf8);
        // Indented by 2; the XML declaration names the stream's encoding, UTF-8.
        Document.save(out, 2, QDomNode::EncodingFromTextStream);
    }
    return WriteFileAtomically(FileName, bytes, nullptr);
}

void TTranslations::SaveItemClick()
{
    if (!Save())
        MessageDlg(QStringLiteral("The translations could not be saved to %1. Make sure the file and its folder can "
                                  "be written to and choose Language > Save again.")
                       .arg(QDir::toNativeSeparators(QFileInfo(FileName).absoluteFilePath())),
                   mtError, mbOK);
}

// Returns true only on OK, and only then sets Text; otherwise Text is left as passed in.
bool ShowTranslateDialog(QString &Text, const QString &Name, const QString &Caption, const QString &Context,
                         const QString &Language)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("_Translate"));
    dialog.setWindowTitle(QStringLiteral("Translate"));
    auto *layout = new QFormLayout(&dialog);
    auto *text = new QLabel(Name, &dialog);
    text->setObjectName(QStringLiteral("LabelTranslateText"));
    layout->addRow(text);
    auto *source = new QComboBox(&dialog);
    source->setObjectName(QStringLiteral("ComboBoxLanguage"));
    source->addItems({QStringLiteral("G"), QStringLiteral("S5"), QStringLiteral("Custom")});
    source->setCurrentIndex(0);
    layout->addRow(QStringLiteral("Source language:"), source);
    auto *context = new QLabel(Context, &dialog);
    context->setObjectName(QStringLiteral("LabelContext"));
    layout->addRow(context);
    auto *caption = new QLabel(Caption, &dialog);
    caption->setObjectName(QStringLiteral("LabelTranslation"));
    layout->addRow(caption);
    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("EditTranslation"));
    layout->addRow(Language, edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Abort, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Text = edit->text();
    return true;
}
