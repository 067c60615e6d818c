// The entry window in the benchmarks: keys sent to it as the keyboard sends them, and the window
// on a contest with the partial call search window beside it, both floating and shown.
#pragma once
#include "bench_data.h"
#include "core/call_library.h"
#include "core/contest_types.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "entry/partial_call_search_form.h"
#include "frame/globals.h"
#include "platform/database.h"
#include "platform/tone.h"
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <chrono>
#include <memory>
#include <vector>

using SteadyClock = std::chrono::steady_clock;

inline double Micros(SteadyClock::time_point start, SteadyClock::time_point stop)
{
    return std::chrono::duration<double, std::micro>(stop - start).count();
}

// A key press and its release, as the keyboard sends them.
inline void SendKey(QWidget *widget, QChar key)
{
    const QString text(key);
    QKeyEvent press(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key.toUpper().unicode(), Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Waits for what a key typed into Call brings: the character drawn (the time of that returned
// in Drawn), then the call's search, which runs on the next turn of the event loop, and the
// repaints it asks for.
inline void AwaitTypedKey(T_LogForm *form, SteadyClock::time_point start, std::vector<double> *drawn = nullptr)
{
    QApplication::processEvents();
    if (drawn)
        drawn->push_back(Micros(start, SteadyClock::now()));
    while (form->CallSearchPending())
        QApplication::processEvents();
    QApplication::processEvents();
}

// The entry window on the contest file (used in place) and the call library in LibraryFolder,
// with the partial call search window beside it and the focus in Call.
struct TBenchEntryWindow {
    std::unique_ptr<TDatabase> Db;
    TCallLibrary Library;
    TToneRecorder Tones;
    T_LogForm *Form = nullptr;
    T_PartialCallSearch *Search = nullptr;

    TBenchEntryWindow(const QString &contest, const QString &libraryFolder)
    {
        Db = OpenLogTable(contest);
        Library.Open(QStringLiteral("vhfmstr"), libraryFolder);
        Options = new T_Options;
        Form = new T_LogForm;
        LogForm = Form;
        Form->Tone = &Tones;
        Form->SetBandList({QStringLiteral("50 MHz"), BenchBand144, QStringLiteral("432 MHz"), QStringLiteral("1,3 GHz")});
        Form->Band->setCurrentIndex(1);
        Form->Date->setText(QStringLiteral("04.05.2024"));
        Form->Time->SetText(QStringLiteral("14:05"));
        Search = new T_PartialCallSearch;
        PartialCallSearch = Search;
        Search->Engine().SetLogDatabase(Db.get());
        Search->Engine().SetLibrary(&Library);
        Search->resize(600, 200);
        Search->FloatGroup();
        Search->Group()->show();
        auto log = CreateContestLog(ckReg1Test, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
        log->OwnCall = QStringLiteral("S59ABC");
        log->OwnWWL = QStringLiteral("JN76TA");
        log->DefaultWWL = QStringLiteral("JN");
        Form->resize(900, 160);
        Form->FloatGroup();
        Form->Group()->show();
        Form->SetLog(std::move(log));
        Form->Group()->window()->activateWindow();
        QApplication::processEvents();
        Form->Call->setFocus();
    }
    ~TBenchEntryWindow()
    {
        delete Search;
        PartialCallSearch = nullptr;
        delete Form;
        LogForm = nullptr;
        delete Options;
        Options = nullptr;
    }
    TBenchEntryWindow(const TBenchEntryWindow &) = delete;
    TBenchEntryWindow &operator=(const TBenchEntryWindow &) = delete;
};
