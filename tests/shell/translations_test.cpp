// The menu translator: captions from translations.xml by form and item name, the learning
// prompt, and the file written back.
#include "frame/globals.h"
#include "platform/messages.h"
#include "platform/clock.h"
#include "shell/main_window.h"
#include "shell/translations.h"
#include "test_support.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test runs in a temporary current folder, because the translator is given the relative name
// translations.xml. The bar is small: File holds two named items, a separator and an unnamed
// recent-file item, and Keyer has a Tag of -1. The recorded prompts never ask for the unnamed item
// or for Keyer's contents.
class TranslationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Previous = QDir::currentPath();
        // The previous folder is kept so that TearDown can return to it; otherwise later tests
        // would resolve relative paths inside a removed folder.
        QDir::setCurrent(Dir.path());
        Bar = std::make_unique<QMenuBar>();
        QMenu *file = Bar->addMenu(QStringLiteral("&File"));
        file->menuAction()->setObjectName(QStringLiteral("MenuFile"));
        Add(file, "&New...", "MenuItemFileNew");
        file->addSeparator();
        Add(file, "recent.vhf", "");
        Add(file, "Exit", "MenuItemFileExit");
        QMenu *keyer = Bar->addMenu(QStringLiteral("Keyer"));
        keyer->menuAction()->setObjectName(QStringLiteral("MenuKeyer"));
        keyer->menuAction()->setProperty("Tag", -1);
        Add(keyer, "Escape", "MenuItemEscape");
    }
    void TearDown() override { QDir::setCurrent(Previous); }
    static QAction *Add(QMenu *menu, const char *caption, const char *name)
    {
        QAction *a = menu->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    }
    // Finds a menu action or an item by object name anywhere under the bar, including inside the
    // Language menu added later.
    QAction *Item(const char *name) const { return Bar->findChild<QAction *>(QLatin1String(name)); }
    // Collects the top-level captions, each followed by its menu's non-separator item captions in
    // order, so that a test can show nothing changed.
    QStringList Captions() const
    {
        QStringList captions;
        for (QAction *top : Bar->actions()) {
            captions << top->text();
            for (QAction *a : top->menu()->actions())
                if (!a->isSeparator())
                    captions << a->text();
        }
        return captions;
    }
    void Write(const QByteArray &text)
    {
        QFile f(Dir.filePath(QStringLiteral("translations.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The translator on the file, its Language menu at position 1, prompts recorded.
    std::unique_ptr<TTranslations> Open(QStringList *prompts, bool answer, const QString &text = QString())
    {
        // Error texts go to Messages. The Language menu is put between File and Keyer, so
        // Bar->actions()[1] is that menu.
        auto t = std::make_unique<TTranslations>(QStringLiteral("translations.xml"), nullptr,
                                                 [this](const QString &m) { Messages << m; });
        t->AddLanguageMenu(Bar.get(), 1);
        // Every prompt is logged as name|caption|context|language, and its answer is text,
        // accepted or aborted according to answer.
        t->Prompt = [prompts, answer, text](QString &typed, const QString &name, const QString &caption,
                                            const QString &context, const QString &language) {
            *prompts << name + "|" + caption + "|" + context + "|" + language;
            typed = text;
            return answer;
        };
        TTranslations *raw = t.get();
        // A language change retranslates the whole bar under the _Tropolog context, and that
        // retranslation is what raises the prompts.
        t->OnLanguageChanged = [this, raw] { raw->TranslateMenu(Bar.get(), QStringLiteral("_Tropolog")); };
        return t;
    }
    // Gives an item of the Language menu by index; in these tests, index 1 selects S5 and index 2
    // selects Custom.
    QAction *LanguageItem(int index) const { return Bar->actions()[1]->menu()->actions()[index]; }

    QTemporaryDir Dir;
    QString Previous;
    std::unique_ptr<QMenuBar> Bar;
    QStringList Messages;
};

// MenuFile has an S5 caption in CDATA and a Custom one as plain text. Because MenuFile is still
// prompted for under Custom, plain text is evidently not taken as a caption.
const QByteArray Custom = R"(<?xml version="1.0" encoding="UTF-8"?>
<translations>
  <context id="_Tropolog">
    <translation string="MenuFile">
      <language id="S5"><![CDATA[&Datoteka]]></language>
      <language id="Custom">plain text</language>
    </translation>
  </context>
</translations>
)";

}

TEST_F(TranslationsTest, AbortingThePromptStopsTheLearningForTheRun)
{
    Write(Custom);
    QStringList prompts;
    auto t = Open(&prompts, false);
    t->SelectLanguage(LanguageItem(2));  // Custom
    // The abort comes on the very first prompt, so no other item is asked for.
    EXPECT_EQ(prompts, QStringList{"MenuFile|&File|_Tropolog|Custom"});
    EXPECT_FALSE(t->Learning);
    t->SelectLanguage(LanguageItem(1));  // S5
    t->SelectLanguage(LanguageItem(2));
    // With the learning stopped, moving to S5 and back to Custom asks nothing more. MenuFile has
    // no Custom caption, so it still shows the S5 caption set one step earlier, and the Keyer item
    // is left as designed.
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(Item("MenuFile")->text(), QStringLiteral("&Datoteka"));
    EXPECT_EQ(Item("MenuItemEscape")->text(), QStringLiteral("Escape"));
    EXPECT_TRUE(LanguageItem(2)->isChecked());
}

// An answer is shown, stored as CDATA (also where the element held plain text) and saved; a
// reload finds it without asking.
TEST_F(TranslationsTest, AnAnswerIsShownSavedAsCDataAndFoundAfterAReload)
{
    Write(Custom);
    QStringList prompts;
    {
        // Every prompt is answered with Mine, and this translator ends with the block before the
        // saved file is read back.
        auto t = Open(&prompts, true, QStringLiteral("Mine"));
        t->SelectLanguage(LanguageItem(2));
        // The menu, its items and the Language menu's own items are asked for in menu order.
        EXPECT_EQ(prompts.mid(0, 4), (QStringList{"MenuFile|&File|_Tropolog|Custom", "MenuItemFileNew|&New...|_Tropolog|Custom",
                                                  "MenuItemFileExit|Exit|_Tropolog|Custom", "Language|Language|_Tropolog|Custom"}));
        EXPECT_EQ(Item("MenuItemFileNew")->text(), QStringLiteral("Mine"));
        EXPECT_EQ(Item("MenuItemEscape")->text(), QStringLiteral("Escape"));
        // After a learned answer the Save item is enabled, and Save then writes the file.
        EXPECT_TRUE(t->SaveItem->isEnabled());
        ASSERT_TRUE(t->Save());
    }
    QFile f(Dir.filePath(QStringLiteral("translations.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    EXPECT_TRUE(saved.contains("<translation string=\"MenuItemFileNew\">")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<language id=\"Custom\"><![CDATA[Mine]]></language>")) << saved.toStdString();
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << saved.toStdString();
    // The MenuFile element keeps its plain text and gets the answer appended as CDATA; this is how
    // the reload below finds a Custom caption for it.
    EXPECT_TRUE(saved.contains("<language id=\"Custom\">plain text<![CDATA[Mine]]></language>")) << saved.toStdString();

    // The designed caption is put back, so the reload has to set Mine on its own.
    Bar->findChild<QAction *>(QStringLiteral("MenuItemFileNew"))->setText(QStringLiteral("&New..."));
    prompts.clear();
    QAction *language = Bar->actions()[1];
    // The old Language menu is taken off the bar so that the new translator's menu lands at
    // position 1 again.
    Bar->removeAction(language);
    auto again = Open(&prompts, false);
    again->SelectLanguage(LanguageItem(2));
    // Every item asked for earlier now has a Custom caption in the file, so the aborting prompt is
    // never reached.
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(", ").toStdString();
    EXPECT_EQ(Item("MenuItemFileNew")->text(), QStringLiteral("Mine"));
    EXPECT_EQ(Item("MenuFile")->text(), QStringLiteral("Mine"));
}

// No file, or one that does not parse: designed captions, nothing asked, Save disabled; the bad
// file is told once.
TEST_F(TranslationsTest, WithoutAReadableFileTheMenuKeepsItsCaptions)
{
    const struct {
        const char *content;
        int messages;
    } cases[] = {{nullptr, 0}, {"<translations><context", 1}, {"<other/>", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content ? c.content : "no file");
        QFile::remove(Dir.filePath(QStringLiteral("translations.xml")));
        if (c.content)
            Write(c.content);
        Messages.clear();
        // Each pass adds a Language menu, so the one left by the previous pass is removed first.
        for (QAction *a : Bar->actions())
            if (a->objectName() == QStringLiteral("Language"))
                Bar->removeAction(a);
        QStringList prompts;
        auto t = Open(&prompts, true, QStringLiteral("X"));
        const QStringList before = Captions();
        // Neither language changes a caption or prompts, because there is no document to learn
        // into; Save stays disabled and returns false.
        t->SelectLanguage(LanguageItem(1));
        t->SelectLanguage(LanguageItem(2));
        EXPECT_EQ(Captions(), before);
        EXPECT_TRUE(prompts.isEmpty());
        EXPECT_FALSE(t->SaveItem->isEnabled());
        EXPECT_FALSE(t->Save());
        EXPECT_EQ(Messages.size(), c.messages);
    }
}

// Runs against the real main window with the test data's S5 file, which is expected to give each
// named visible item the caption Sl followed by its object name.
TEST(TranslationsProgram, S5TranslatesEveryNamedVisibleItemWithoutAPrompt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(TROPOLOG_TEST_DATA "/translations_s5.xml"), dir.filePath("translations.xml")));
    // The program folder and the current folder both point at the temporary one. Both are restored
    // at the end, after the forms and their deferred deletions are gone.
    qputenv("TROPOLOG_HOME", QFile::encodeName(dir.path()));
        LoopbackOnlyNetwork(dir.path());
    CreateForms();
    QStringList prompts;
    // Any prompt means an item lacks an S5 caption; the check below prints the names of such
    // items.
    MainWindow->Translations->Prompt = [&](QString &, const QString &name, const QString &, const QString &,
                                           const QString &) {
        prompts << name;
        return false;
    };
    QMenu *language = MainWindow->findChild<QMenu *>(QStringLiteral("Language"));
    ASSERT_TRUE(language);
    MainWindow->Translations->SelectLanguage(language->actions()[1]);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(", ").toStdString();
    int translated = 0;
    for (QAction *top : MainWindow->menuBar()->actions()) {
        // Menus tagged below zero count as hidden: none of their items may get the S5 caption,
        // while every named item of a visible menu must.
        const bool hidden = top->property("Tag").toInt() < 0;
        QList<QAction *> items{top};
        items << top->menu()->actions();
        for (QAction *a : items) {
            // Unnamed items and separators have no name to look up, so they are skipped.
            if (a->objectName().isEmpty() || a->isSeparator())
                continue;
            if (hidden) {
                EXPECT_FALSE(a->text().startsWith(QStringLiteral("Sl "))) << a->objectName().toStdString();
            } else {
                EXPECT_EQ(a->text(), QStringLiteral("Sl ") + a->objectName());
                ++translated;
            }
        }
    }
    EXPECT_EQ(translated, 49);
    // These two items keep their designed captions after the S5 selection.
    EXPECT_EQ(MainWindow->MenuItemEscape->text(), QStringLiteral("Escape"));
    EXPECT_EQ(MainWindow->MenuItemToCallField->text(), QStringLiteral("ToCallField"));
    DestroyForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("TROPOLOG_HOME");
    QDir::setCurrent(previous);
}

// Any answer is saved so that the file reads back and gives it again: "]]>" (which would end a
// CDATA section) in every place, markup characters, letters beyond the code page; characters an
// XML file cannot hold are left out and line ends become LF, as shown at once.
TEST_F(TranslationsTest, AwkwardAnswersReadBackAfterASaveAndAReload)
{
    Write(Custom);
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {QStringLiteral("a]]>b"), QStringLiteral("a]]>b")},
        {QStringLiteral("]]>"), QStringLiteral("]]>")},
        {QStringLiteral("]]>]]>x]]>"), QStringLiteral("]]>]]>x]]>")},
        {QStringLiteral("]]]>>"), QStringLiteral("]]]>>")},
        {QStringLiteral("ends in ]]"), QStringLiteral("ends in ]]")},
        {QStringLiteral("<![CDATA[x]]>"), QStringLiteral("<![CDATA[x]]>")},
        {QStringLiteral("<&>\"' &amp;"), QStringLiteral("<&>\"' &amp;")},
        {QStringLiteral("Šč€ Ж \U0001F600"), QStringLiteral("Šč€ Ж \U0001F600")},
        {QStringLiteral("tab\there"), QStringLiteral("tab\there")},
        {QStringLiteral("two\r\nlines\rthree"), QStringLiteral("two\nlines\nthree")},
        {QStringLiteral("bell\a nul") + QChar(0) + QChar(0xFFFF) + QChar(0xD800) + QStringLiteral("x"), QStringLiteral("bell nulx")},
        {QStringLiteral("  spaces  "), QStringLiteral("  spaces  ")},
    };
    // Each case gets its own unknown item name, so each Lookup prompts exactly once and takes the
    // next answer through asked.
    const auto name = [](int i) { return QStringLiteral("MenuItemAwkward%1").arg(i); };
    {
        auto t = std::make_unique<TTranslations>(QStringLiteral("translations.xml"));
        int asked = 0;
        // Answers are given in case order. Because Lookup already returns the kept form, the
        // cleaning happens before the answer is shown, not only when the file is saved.
        t->Prompt = [&](QString &typed, const QString &, const QString &, const QString &, const QString &) {
            typed = cases[asked++].typed;
            return true;
        };
        for (int i = 0; i < int(std::size(cases)); ++i)
            EXPECT_EQ(t->Lookup(name(i), QStringLiteral("Caption"), QStringLiteral("_Tropolog"), 2), cases[i].kept) << i;
        ASSERT_EQ(asked, int(std::size(cases)));
        // The save must write every awkward answer in a way that still parses, and HasDocument on
        // the new instance checks that.
        ASSERT_TRUE(t->Save());
    }
    auto again = std::make_unique<TTranslations>(QStringLiteral("translations.xml"), nullptr,
                                                 [this](const QString &m) { Messages << m; });
    ASSERT_TRUE(again->HasDocument()) << Messages.join(QLatin1Char('|')).toStdString();
    // A prompt at this point would mean an answer was lost or changed on its way through the file,
    // so it fails the test.
    again->Prompt = [](QString &, const QString &name, const QString &, const QString &, const QString &) {
        ADD_FAILURE() << "asked again for " << name.toStdString();
        return false;
    };
    // Lookup's last argument picks the language: 2 reaches the answers written above, and 1
    // reaches the S5 caption already in the file.
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(again->Lookup(name(i), QStringLiteral("Caption"), QStringLiteral("_Tropolog"), 2), cases[i].kept) << i;
    // The earlier translations are read as before.
    EXPECT_EQ(again->Lookup(QStringLiteral("MenuFile"), QStringLiteral("&File"), QStringLiteral("_Tropolog"), 1),
              QStringLiteral("&Datoteka"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
}
