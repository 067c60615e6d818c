// The small windows that follow the entry line: the reverse bearing ("Short statistics"), the
// map of the locator being typed ("QSO Map") and the KVP multipliers worked per mode
// ("Multiplier window").
#pragma once
#include "frame/dock_group.h"
#include "frame/vesta_form.h"
#include "reports/multiplier_tally.h"
#include "reports/statistics_paint.h"
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class TIniFile;
class TPaintBox;

// Dock group "ShortStatistics".
class T_ShortStatistics : public TVestaGroupForm {
    Q_OBJECT
public:
    explicit T_ShortStatistics(QWidget *Parent = nullptr);
    QLabel *LblReverseQTF = nullptr;
    // The group floats at the form's bounds and takes its placement and View item.
    void LoadPlacement(TIniFile &MainIni, QAction *MenuItem);
    void ShowReverseBearing(const QString &Text);
};

// Dock group "QSOMap".
class T_QSOMap : public TVestaGroupForm {
    Q_OBJECT
public:
    explicit T_QSOMap(QWidget *Parent = nullptr);
    TPaintBox *WorkedWWL = nullptr;
    QString Locator;
    QString MapsFolder;  // the program folder, which holds "Maps/"
    void LoadPlacement(TIniFile &MainIni, QAction *MenuItem);
    void SetLocator(const QString &Value);
};

class T_MultiplierWindow : public TVestaForm {
    Q_OBJECT
public:
    T_MultiplierWindow(QWidget *Owner, TVestaSettings *Settings);

    TPaintBox *PB = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *ShowCWMultipliers = nullptr;
    QAction *ShowSSBMultipliers = nullptr;
    QAction *HorizontalItem = nullptr;
    QString TablePath;
    bool ShowCW = true;
    bool ShowSSB = true;
    bool HorizontalLayout = false;
    QString LetnicaLicence = QStringLiteral("-1");
    // The own licence year, read at every repaint (the contest data's field).
    std::function<QString()> LicenceYear;
    // The worked sets as of the last SetTableName.
    TMultiplierSets Sets;
    // The worked multipliers counted from the table, brought up to date by each SetTableName.
    TMultiplierTally Tally;

    // Brings the worked multipliers up to date with the contest table at that path (reading
    // only what changed since the last call on the same table) and repaints when what the
    // window shows changed. A table that cannot be read leaves every number gray.
    void SetTableName(const QString &Path);
    void LoadSettings() override;
    void SaveSettings() override;
    TMultiplierView View() const { return {ShowCW, ShowSSB, HorizontalLayout}; }

signals:
    // The window closed itself (it goes at the next turn of the event loop).
    void Closed();

protected:
    // Closing stores the settings and frees the window.
    void closeEvent(QCloseEvent *Event) override;
};
