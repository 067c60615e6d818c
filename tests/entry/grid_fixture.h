// A contest table in a temporary folder with a contest log, a fake entry line that hands the
// grid calls of the contest object on to a real log grid, and a fake entry window for the grid.
#pragma once
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "core/fake_entry_view.h"
#include "entry/log_grid.h"
#include "frame/vesta_db_grid.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "test_support.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The entry line of the fake, with the grid part going to the log grid as in the entry window.
class TGridEntryView : public TFakeEntryView {
public:
    bool HasLogGrid() const override { return Target != nullptr; }
    void ReopenLogGridAtEnd() override
    {
        ++GridReopens;
        if (Target)
            Target->ReopenAtEnd();
    }
    TGridFilter LogGridFilter() const override { return Target ? Target->Filter() : TGridFilter{}; }
    void SetLogGridFilter(const TGridFilter &filter) override
    {
        if (Target)
            Target->SetFilter(filter);
    }
    void FilterLogGridToContact(const QString &band, int number) override
    {
        if (Target)
            Target->FilterToContact(band, number);
    }

    TLogGrid *Target = nullptr;
};

class TFakeGridHost : public ILogGridHost {
public:
    explicit TFakeGridHost(const TFakeEntryView &view) : View(view) {}
    QString CurrentBand() const override { return View[TEntryControl::Band]; }
    QString CurrentMode() const override { return View[TEntryControl::Mode]; }
    int EntryMode() const override
    {
        ++ModeReads;
        return Mode;
    }
    void SetEntryMode(int mode) override { Mode = mode; }
    int DupeSentQSONumber() const override { return Dupe; }
    void FocusEntryControl() override { ++Focus; }
    void RefreshScoreInfo() override { ++ScoreRefreshes; }

    const TFakeEntryView &View;
    int Mode = 0;
    mutable int ModeReads = 0;  // calls of EntryMode: what reached the host
    int Dupe = 0;
    int Focus = 0;
    int ScoreRefreshes = 0;
};

class GridFixture : public ::testing::Test {
protected:
    using C = TEntryControl;
    using M = TLogGridModel;

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        FileName = Dir.filePath(QStringLiteral("Contest.dat"));
        CreateLogTable(FileName);
        Db = OpenLogTable(FileName);
        Ini = std::make_unique<TIniFile>(Dir.filePath(QStringLiteral("Tropolog.ini")));
        MakeLog(ckReg1Test);
    }

    void TearDown() override
    {
        Grid.reset();
        Log.reset();
        Db.reset();
    }

    // A log of the kind with a grid on the table, the entry line on 144 MHz in SSB, cleared.
    void MakeLog(TContestKind kind)
    {
        Grid.reset();
        View.Target = nullptr;
        Log = CreateContestLog(kind, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
        Log->OwnWWL = QStringLiteral("JN76TA");
        Log->OwnCall = QStringLiteral("S59ABC");
        Log->DefaultWWL = QStringLiteral("JN");
        Log->AttachControls(&View);
        Log->OnChange = [this](TCustomLog *) { ++Changes; };
        View.Set(C::Date, QStringLiteral("04.05.2024"));
        View.Set(C::Time, QStringLiteral("14:05"));
        View.Set(C::Band, QStringLiteral("144 MHz"));
        View.Set(C::Mode, QStringLiteral("SSB"));
        View.Set(C::Operator, QStringLiteral("S51OP"));
        View.FrequencyHz = 144300000;
        Grid = std::make_unique<TLogGrid>(&Host);
        Grid->SetIni(Ini.get());
        Grid->resize(900, 300);
        Grid->show();
        QCoreApplication::processEvents();
        View.Target = Grid.get();
        Grid->SetContest(Db.get(), Log.get());
        // The entry window's band change: the designed filter takes the band.
        Grid->FollowBand(View[C::Band]);
        Log->ClearEntry();
    }

    // Types a contact into the entry line at the given time and saves it; its number.
    int Enter(const QString &call, const QString &wwl, const QString &time = QStringLiteral("14:05"))
    {
        View.Set(C::Time, time);
        View.Set(C::Call, call);
        View.Set(C::Received_WWL, wwl);
        View.Set(C::Received_QSO_number, QStringLiteral("001"));
        const int number = View[C::Sent_QSO_number].toInt();
        EXPECT_TRUE(Log->SaveEntry());
        return number;
    }

    // A stored row written directly, as another program or station would.
    void Insert(const QString &band, int number, const QString &call, const QString &time, int points = 100,
                const QString &date = QStringLiteral("2024-05-04"), TDatabase *db = nullptr)
    {
        TQuery query(db ? *db : *Db,
                     QStringLiteral("INSERT INTO %1 (Date, Time, Band, Freq, Sent_QSO_number, Call, BaseCall, Mode,"
                                    " Sent_RST, Received_RST, Received_WWL, QSO_points, QSO_distance, QSO_azimuth,"
                                    " Operator) VALUES (:Date, :Time, :Band, '144.300,00', :N, :Call, :Call, 'SSB',"
                                    " '59', '59', 'JN86AA', :P, :D, 45, 'S51OP')")
                         .arg(ContestTableName));
        query.BindText(QStringLiteral("Date"), date);
        query.BindText(QStringLiteral("Time"), time);
        query.BindText(QStringLiteral("Band"), band);
        query.BindInt(QStringLiteral("N"), number);
        query.BindText(QStringLiteral("Call"), call);
        query.BindInt(QStringLiteral("P"), points);
        query.BindInt(QStringLiteral("D"), points);
        query.Exec();
    }

    // A column of the stored contact; "NULL" for no value.
    QString Cell(const QString &band, int number, const QString &column)
    {
        TQuery query(*Db, QStringLiteral("SELECT %1 FROM %2 WHERE Band=:Band AND Sent_QSO_number=:N")
                              .arg(column, ContestTableName));
        query.BindText(QStringLiteral("Band"), band);
        query.BindInt(QStringLiteral("N"), number);
        if (!query.Next())
            return QStringLiteral("<no row>");
        return query.IsNull(0) ? QStringLiteral("NULL") : query.Text(0);
    }

    // The calls the grid shows, top to bottom.
    QStringList GridCalls() const
    {
        QStringList calls;
        for (int row = 0; row < Grid->Model->rowCount(); ++row)
            calls << Grid->Model->Text(row, M::cCall);
        return calls;
    }

    QString CurrentCall() const
    {
        return Grid->CurrentRow() < 0 ? QString() : Grid->Model->Text(Grid->CurrentRow(), M::cCall);
    }

    QTemporaryDir Dir;
    QString FileName;
    std::unique_ptr<TDatabase> Db;
    std::unique_ptr<TIniFile> Ini;
    TGridEntryView View;
    TFakeGridHost Host{View};
    std::unique_ptr<TCustomLog> Log;
    std::unique_ptr<TLogGrid> Grid;
    int Changes = 0;
};
