#include "entry/partial_call_search_form.h"
#include "core/library_import.h"
#include "frame/partial_search_control.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "entry/log_form.h"
#include "platform/messages.h"
#include "frame/placement.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

T_PartialCallSearch::T_PartialCallSearch(QWidget *Parent) : TVestaGroupForm(Parent)
{
    setObjectName(QStringLiteral("_PartialCallSearch"));
    setWindowTitle(QStringLiteral("Partial call search"));
    // Default place: right of the grid's columns and below the main window's menu bar and
    // band filter, which a window at the screen's corner would cover.
    setGeometry(720, 90, 280, 180);
    TVestaDockGroup *group = Group();
    group->IniSection = QStringLiteral("ParitalCallSearch");

    PartialSearch = new TCPartialSearch(group);
    PartialSearch->setObjectName(QStringLiteral("PartialSearch"));
    PartialSearch->InLogColor = Qt::red;
    PartialSearch->InLog2BandColor = Qt::blue;
    PartialSearch->InLibColor = Qt::black;
    PartialSearch->SetEngine(&FEngine);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PartialSearch);
    connect(PartialSearch, &TCPartialSearch::CallClicked, this,
            [this](const QString &call) { Guarded([&] { PartialSearchCallClicked(call); }); });
    // A click the list leaves (no call under it) comes on to the group, as does a click on the
    // group's margin.
    group->installEventFilter(this);

    // The menu belongs to the group: the form itself is never shown.
    PopupMenu1 = new QMenu(group);
    ImportfromLibvhf1 = PopupMenu1->addAction(QStringLiteral("Import from Tropolog library (*.vhf)"));
    Importex1 = PopupMenu1->addAction(QStringLiteral("Import .ex"));
    Importcsv1 = PopupMenu1->addAction(QStringLiteral("Import .csv"));
    connect(ImportfromLibvhf1, &QAction::triggered, this, [this] { Guarded([this] { ImportfromLibvhf1Click(); }); });
    connect(Importex1, &QAction::triggered, this, [this] { Guarded([this] { Importex1Click(); }); });
    connect(Importcsv1, &QAction::triggered, this, [this] { Guarded([this] { Importcsv1Click(); }); });
    group->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(group, &QWidget::customContextMenuRequested, this,
            [this, group](const QPoint &point) { PopupMenu1->popup(group->mapToGlobal(point)); });

    connect(this, &T_PartialCallSearch::StatusText, this, [](const QString &text) {
        if (LogForm)
            LogForm->PanelStatus->setText(text);
    });
}

T_PartialCallSearch::~T_PartialCallSearch()
{
    // The list lives in the group, which the base class frees after the engine is gone.
    PartialSearch->SetEngine(nullptr);
    if (PartialCallSearch == this)
        PartialCallSearch = nullptr;
}

void T_PartialCallSearch::LoadPlacement(TIniFile &MainIni, QAction *MenuItem)
{
    FloatGroup();
    LoadDockGroup(MainIni, Group(), MenuItem);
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

void T_PartialCallSearch::PartialSearchCallClicked(const QString &Call)
{
    if (!LogForm || !LogForm->Group()->isVisible())
        return;
    LogForm->Call->SetText(Call);
    LogForm->FocusEntryControl(LogForm->Call);
    LogForm->Call->setCursorPosition(int(LogForm->Call->text().size()));
    GiveEntryWindowTheKeyboard();
}

void T_PartialCallSearch::PartialSearchClickedBeside()
{
    if (!LogForm || !LogForm->Group()->isVisible())
        return;
    LogForm->ReturnKeysToEntryLine();
    GiveEntryWindowTheKeyboard();
}

void T_PartialCallSearch::GiveEntryWindowTheKeyboard()
{
    // The click may just be making this window the active one (the window system's answer to
    // the press can come after the click): the entry window is asked for the keyboard in any
    // case, so that the operator types on into the contact.
    QWidget *entryWindow = LogForm->Group()->window();
    if (entryWindow != Group()->window() && !QApplication::activeModalWidget()) {
        entryWindow->activateWindow();
    }
}

bool T_PartialCallSearch::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Group() && Event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton)
        Guarded([this] { PartialSearchClickedBeside(); });
    return TVestaGroupForm::eventFilter(Watched, Event);
}

bool T_PartialCallSearch::LibraryIsOpen()
{
    if (LibTable.IsOpen())
        return true;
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
    const QString fileName =
        QFileDialog::getOpenFileName(Group(), title, QString(), QStringLiteral("Tropolog library (*.vhf)"));
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    ImportVHF(fileName);
}

void T_PartialCallSearch::Importex1Click()
{
    ImportEX(QDir::current().filePath(QStringLiteral("initial.ex")));
}

void T_PartialCallSearch::Importcsv1Click()
{
    ImportCSV(QDir::current().filePath(QStringLiteral("kvpmstr.csv")));
}
