// A contest table in a temporary folder with a contest log on it and a fake entry line.
#pragma once
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "fake_entry_view.h"
#include "platform/database.h"
#include "test_support.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ContestFixture : public ::testing::Test {
protected:
    using C = TEntryControl;

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        FileName = Dir.filePath(QStringLiteral("Contest.dat"));
        CreateLogTable(FileName);
        Db = OpenLogTable(FileName);
    }

    void TearDown() override
    {
        Log.reset();
        Db.reset();
    }

    // A log of the kind on the table, bound to the fake entry line on 144 MHz in SSB, cleared.
    void MakeLog(TContestKind kind)
    {
        Log = CreateContestLog(kind, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
        Log->OwnWWL = QStringLiteral("JN76TA");
        Log->OwnCall = QStringLiteral("S59ABC");
        Log->DefaultWWL = QStringLiteral("JN");
        Log->AttachControls(&View);
        Log->OnChange = [this](TCustomLog *sender) {
            EXPECT_EQ(sender, Log.get());
            ++Changes;
        };
        View.Set(C::Date, QStringLiteral("04.05.2024"));
        View.Set(C::Time, QStringLiteral("14:05"));
        View.Set(C::Band, QStringLiteral("144 MHz"));
        View.Set(C::Mode, QStringLiteral("SSB"));
        View.Set(C::Operator, QStringLiteral("S51OP"));
        View.FrequencyHz = 144300000;
        Log->ClearEntry();
    }

    // Types a contact into the entry line and saves it; returns the number it was saved with.
    int Enter(const QString &call, const QString &wwl, const QString &mode = QStringLiteral("SSB"),
              const QString &received = QStringLiteral("001"), const QString &exchange = QString())
    {
        View.Set(C::Mode, mode);
        View.Set(C::Call, call);
        View.Set(C::Received_WWL, wwl);
        View.Set(C::Received_QSO_number, received);
        View.Set(C::Received_Exchange, exchange);
        const int number = View[C::Sent_QSO_number].toInt();
        EXPECT_TRUE(Log->SaveEntry());
        return number;
    }

    void SetBand(const QString &band)
    {
        View.Set(C::Band, band);
        Log->ClearEntry();
    }

    // A column of the contact as stored; "NULL" for no value.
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
    int Points(int number, const QString &band = QStringLiteral("144 MHz"))
    {
        return Cell(band, number, QStringLiteral("QSO_points")).toInt();
    }
    QString Flag(int number, const QString &column, const QString &band = QStringLiteral("144 MHz"))
    {
        const QString value = Cell(band, number, column);
        return value == QLatin1String("NULL") ? QString() : value;
    }

    int RowCount()
    {
        TQuery query(*Db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(ContestTableName));
        query.Next();
        return query.Int(0);
    }

    // Every row in key order, all columns: to compare the table before and after an operation.
    QStringList Dump()
    {
        QStringList rows;
        TQuery query(*Db, QStringLiteral("SELECT * FROM %1 ORDER BY Band, Sent_QSO_number, Date, Time, Call")
                              .arg(ContestTableName));
        const int columns = ContestTableColumns().size();
        while (query.Next())
            rows << RowText(query, columns);
        return rows;
    }

    void Exec(const QString &sql) { Db->Exec(sql.arg(ContestTableName)); }

    QTemporaryDir Dir;
    QString FileName;
    std::unique_ptr<TDatabase> Db;
    TFakeEntryView View;
    std::unique_ptr<TCustomLog> Log;
    int Changes = 0;
};
