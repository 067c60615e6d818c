/*
 * Acts as a tool window that holds a partial search list bound to its own search engine and call
 * library. The log table and the library are attached to the engine as they open and detached
 * before they close, and the list is asked to repaint after each change. A click on a call in the
 * list is passed on as CallClicked. Each of the three context-menu imports first checks that the
 * library is open, then loads a file into it and refreshes the list.
 */
#include "core/partial_call_search_form.h"
#include "core/library_import.h"
#include "core/partial_search_control.h"
#include "platform/messages.h"
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QVBoxLayout>

T_PartialCallSearch::T_PartialCallSearch(QWidget *Parent) : QWidget(Parent, Qt::Tool)
{
    setObjectName(QStringLiteral("_PartialCallSearch"));
    setWindowTitle(QStringLiteral("Partial call search"));

    PartialSearch = new TCPartialSearch(this);
    PartialSearch->setObjectName(QStringLiteral("PartialSearch"));
    PartialSearch->InLogColor = Qt::red;
    PartialSearch->InLog2BandColor = Qt::blue;
    PartialSearch->InLibColor = Qt::black;
    // The list reads the engine through this pointer, so the destructor must unbind it before the
    // engine goes away.
    PartialSearch->SetEngine(&FEngine);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PartialSearch);
    connect(PartialSearch, &TCPartialSearch::CallClicked, this, &T_PartialCallSearch::CallClicked);

    PopupMenu1 = new QMenu(this);
    ImportfromLibvhf1 = PopupMenu1->addAction(QStringLiteral("Import from Tropolog library (*.vhf)"));
    Importex1 = PopupMenu1->addAction(QStringLiteral("Import .ex"));
    Importcsv1 = PopupMenu1->addAction(QStringLiteral("Import .csv"));
    connect(ImportfromLibvhf1, &QAction::triggered, this, &T_PartialCallSearch::ImportfromLibvhf1Click);
    connect(Importex1, &QAction::triggered, this, &T_PartialCallSearch::Importex1Click);
    connect(Importcsv1, &QAction::triggered, this, &T_PartialCallSearch::Importcsv1Click);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the clicked point, which is mapped from widget coordinates to screen
    // coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &point) { PopupMenu1->popup(mapToGlobal(point)); });
}

T_PartialCallSearch::~T_PartialCallSearch()
{
    // Members such as FEngine are destroyed before QWidget deletes its children, so the child list
    // would otherwise keep a dangling engine pointer.
    PartialSearch->SetEngine(nullptr);
}

void T_PartialCallSearch::LogTableAfterOpen(TDatabase *LogTable)
{
    FEngine.SetLogDatabase(LogTable);
    PartialSearch->update();
}

void T_PartialCallSearch::LogTableBeforeClose()
{
    FEngine.SetLogDatabase(nullptr);
    PartialSearch->update();
}

void T_PartialCallSearch::OpenLibrary(const QString &Name)
{
    // Unbinding before Open means that if Open throws, the engine is left without a library rather
    // than bound to a half-opened one.
    FEngine.SetLibrary(nullptr);
    LibTable.Open(Name);
    FEngine.SetLibrary(&LibTable);
}

void T_PartialCallSearch::CloseLibrary()
{
    FEngine.SetLibrary(nullptr);
    LibTable.Close();
    PartialSearch->update();
}

bool T_PartialCallSearch::LibraryIsOpen()
{
    if (LibTable.IsOpen())
        return true;
    // Every import reaches this check, so an import with no open library shows this error and
    // changes nothing.
    MessageDlg(QStringLiteral("The call library is not open."), mtError, mbOK);
    return false;
}

void T_PartialCallSearch::LibraryChanged()
{
    // The search sees the imported rows from its next keystroke on.
    PartialSearch->update();
}

void T_PartialCallSearch::ImportVHF(const QString &FileName)
{
    if (!LibraryIsOpen())
        return;
    // The status and the refresh happen only when the importer's result tests true; the status
    // text is built from the count it holds.
    if (const auto count = ImportVHFLibrary(LibTable, FileName)) {
        emit StatusText(LibraryImportStatus(*count));
        LibraryChanged();
    }
}

void T_PartialCallSearch::ImportEX(const QString &FileName)
{
    if (LibraryIsOpen() && ImportEXLibrary(LibTable, FileName))
        LibraryChanged();
}

void T_PartialCallSearch::ImportCSV(const QString &FileName)
{
    if (LibraryIsOpen() && ImportCSVLibrary(LibTable, FileName))
        LibraryChanged();
}

void T_PartialCallSearch::ImportfromLibvhf1Click()
{
    const QString title = QStringLiteral("Import from Tropolog library (*.vhf)");
    const QString fileName = QFileDialog::getOpenFileName(this, title, QString(), QStringLiteral("Tropolog library (*.vhf)"));
    // An empty name is what the dialog returns on cancel.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    ImportVHF(fileName);
}

void T_PartialCallSearch::Importex1Click()
{
    // This import and the CSV one take a fixed file name in the current working directory instead
    // of asking for one.
    ImportEX(QDir::current().filePath(QStringLiteral("initial.ex")));
}

void T_PartialCallSearch::Importcsv1Click()
{
    ImportCSV(QDir::current().filePath(QStringLiteral("kvpmstr.csv")));
}

void T_PartialCallSearch::closeEvent(QCloseEvent *Event)
{
    // Closed is emitted for every close event, before the base handler runs.
    emit Closed();
    QWidget::closeEvent(Event);
}
