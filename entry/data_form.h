// The contest data dialog "User information": contest name and dates, the station, the
// responsible operator, the bands with their equipment, the operators and the comments. It lives
// for the whole run and its controls are the store of these values: other windows read them.
// The file sections it fills and writes are in entry/contest_data.h.
#pragma once
#include "entry/contest_data.h"
#include "frame/globals.h"
#include <QCheckBox>
#include <QDialog>
#include <QList>
#include <array>
#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class TCaseEdit;
class TIniFile;
class TLocatorEdit;
class TNREdit;

// The equipment of one band (frame "Band" + n).
class T_BandData : public QWidget {
    Q_OBJECT
public:
    T_BandData(int BandIndex, QWidget *Parent);

    const int BandIndex;
    QLineEdit *Category = nullptr;
    QLineEdit *TXPower = nullptr;  // designed "1500"
    QLineEdit *RX = nullptr;
    QLineEdit *TX = nullptr;
    QLineEdit *Antennas = nullptr;
    QLineEdit *HeightAboveGround = nullptr;
    QLineEdit *HeightAboveSea = nullptr;
    QLineEdit *OscilatorFrequency = nullptr;  // Hz, designed "0"
    QCheckBox *KategorijaNovinci = nullptr;   // hidden but for 3,5 MHz in KVP
    QLabel *LblTXPower = nullptr, *LblRX = nullptr, *LblTX = nullptr, *LblAntennas = nullptr, *LblHABG = nullptr,
           *LblHASL = nullptr, *LblTransverterOscFreq = nullptr;
    QPushButton *LoadDefault = nullptr;
    QPushButton *StoreDefault = nullptr;
};

// One row of the operators page: the check box follows whether the name is empty.
class TOperator : public QObject {
    Q_OBJECT
public:
    TOperator(int Row, QWidget *Parent);
    TCaseEdit *Edit = nullptr;
    QCheckBox *CheckBox = nullptr;
};

class T_DataForm : public QDialog {
    Q_OBJECT
public:
    explicit T_DataForm(QWidget *Parent = nullptr);
    ~T_DataForm() override;

    QTabWidget *PageControl = nullptr;
    // Contest information.
    QLineEdit *ContestName = nullptr;
    QDateEdit *DateStart = nullptr;
    QDateEdit *DateEnd = nullptr;
    TCaseEdit *Call = nullptr;
    TLocatorEdit *WWL_sent = nullptr;
    QLineEdit *Adress1 = nullptr, *Adress2 = nullptr, *RadioClub = nullptr;
    QComboBox *ContestType = nullptr;
    QLineEdit *Team = nullptr;
    TNREdit *LetnicaLicence = nullptr;
    QLabel *LblContestName = nullptr, *LblCall = nullptr, *LblWWL = nullptr, *LblDateStart = nullptr,
           *LblDateEnd = nullptr, *LblTeam = nullptr, *LblLetnicaLicence = nullptr;
    // Responsible operator.
    QLineEdit *RName = nullptr, *RCallSign = nullptr, *RAdress1 = nullptr, *RAdress2 = nullptr, *RPostalCode = nullptr,
              *RCity = nullptr, *RCountry = nullptr, *RPhone = nullptr, *RHBBS = nullptr;
    // Band info: check boxes and frames of band index 1..16 (index 0 unused).
    QGroupBox *GroupBands = nullptr;
    QTabWidget *EquipmentPages = nullptr;
    std::array<QCheckBox *, 17> Frequency{};
    std::array<T_BandData *, 17> BandFrames{};
    // Operators, rows 1..24 at 0..23, and the text that tells why closing refused one (hidden
    // until then).
    QList<TOperator *> OperatorRows;
    QLabel *LblOperatorRefused = nullptr;
    // Comments.
    QCheckBox *CheckSameCommentForAllBands = nullptr;
    QTabBar *TabControlComments = nullptr;
    QPlainTextEdit *MemoComments = nullptr;
    std::array<QStringList, 17> CommentLists;
    QPushButton *CloseButton = nullptr;

    // The controls as data, and back.
    TContestData Data() const;
    void SetData(const TContestData &Value);

    // The sections of the contest file (or UserInfo.ini) into and out of the controls.
    bool SaveContestData(TIniFile &Ini);
    void LoadContestData(const TIniFile &Ini);
    bool SaveContestGeneral(TIniFile &Ini);
    void LoadContestGeneral(const TIniFile &Ini);
    bool SaveResponsibleOperator(TIniFile &Ini);
    void LoadResponsibleOperator(const TIniFile &Ini);
    bool SaveEquipmentBand(TIniFile &Ini, int Band);
    void LoadEquipmentBand(const TIniFile &Ini, int Band);
    bool SaveOperators(TIniFile &Ini);
    void LoadOperators(const TIniFile &Ini);

    // The close check: true when the dialog may close. A refusal shows the page, turns the
    // caption red and focuses the control; nothing else changes.
    bool CloseQuery();
    // The band list, transverter offsets, exchange length and mode list of the entry window
    // and the open contest object, from the controls.
    void ApplyToEntryWindow();
    // ApplyToEntryWindow, the contest file written, the comment tabs rebuilt.
    void ApplyToLog();
    // Shows the dialog modally; it closes only through the close check.
    int ShowModal();

    void UpdateBandTabs();
    void ContestTypeChange();
    void RebuildCommentTabs();
    void StoreBandComment();
    void ShowBandComment();
    // Commands of the buttons.
    void SortOperators();
    void AllOperators();
    void NoneOperators();
    void EmptyOperators();
    void ClearComment();
    // "Load from txt file" / "Save to txt file" with a chosen name.
    void LoadCommentFromFile(const QString &FileName);
    bool SaveCommentToFile(const QString &FileName);

    // The main window's INI files of UserInfo.ini and of the open contest file (none while
    // closed); the main window sets them when it builds the forms.
    std::function<TIniFile *()> UserInfoIni;
    std::function<TIniFile *()> ContestIni;
    TIniFile *UserInfo() const { return UserInfoIni ? UserInfoIni() : nullptr; }

    // The label shows red.
    static bool IsRed(const QLabel *Label);

public slots:
    void done(int Result) override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void BuildContestPage();
    void BuildResponsiblePage();
    void BuildBandPage();
    void BuildOperatorsPage();
    void BuildCommentsPage();
    int CommentIndex(int Tab) const;
    void Refuse(int Page, QLabel *Label, QWidget *Focus);

    QWidget *FContestPage = nullptr;
    QWidget *FBandPage = nullptr;
    QWidget *FOperatorsPage = nullptr;
    int FCommentTab = -1;  // the tab whose list the memo shows
    bool FRebuildingTabs = false;
};


// Label colours of the close check.
void SetLabelRed(QLabel *Label, bool Red);
