// While a call is typed: the call search, the duplicate display and alarm, the band strip and
// the known locators; while a locator is typed: distance, bearing and the rotor command.
#include "core/band_mask.h"
#include "core/contest_types.h"
#include "core/custom_log.h"
#include "core/locator.h"
#include "core/partial_search.h"
#include "frame/partial_search_control.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "entry/log_form.h"
#include "entry/log_grid.h"
#include "entry/options_form.h"
#include "entry/partial_call_search_form.h"
#include "platform/database.h"
#include "platform/tone.h"
#include "platform/errors.h"
#include "frame/handler_guard.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace {

const char TagProperty[] = "Tag";

int Tag(const QObject *Object)
{
    return Object->property(TagProperty).toInt();
}

void SetTag(QObject *Object, int Value)
{
    Object->setProperty(TagProperty, Value);
}

// A known locator in the status line: underlined under the mouse, a click picks it.
class TLocatorLabel : public QLabel {
public:
    TLocatorLabel(QWidget *Parent, std::function<void()> OnClick) : QLabel(Parent), FOnClick(std::move(OnClick)) {}

protected:
    void enterEvent(QEnterEvent *Event) override
    {
        Underline(true);
        QLabel::enterEvent(Event);
    }
    void leaveEvent(QEvent *Event) override
    {
        Underline(false);
        QLabel::leaveEvent(Event);
    }
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && FOnClick)
            FOnClick();
        QLabel::mouseReleaseEvent(Event);
    }

private:
    void Underline(bool On)
    {
        QFont underlined = font();
        underlined.setUnderline(On);
        setFont(underlined);
    }
    std::function<void()> FOnClick;
};

// Starts a timer once the events posted before it are handled, the repaints among them (posted
// at low priority): the rest of a broad search's list waits until its first calls are shown.
class TAfterPaints : public QObject {
public:
    explicit TAfterPaints(QTimer *Timer) : QObject(Timer), FTimer(Timer) {}
    void Arm() { QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority - 1); }

protected:
    void customEvent(QEvent *) override { FTimer->start(); }

private:
    QTimer *FTimer;
};

// The calls a broad search lists at once, more than the list window shows.
constexpr int FirstPassCalls = 300;


QString LocatorOf(const QString &Line)
{
    return Line.section(QLatin1Char('='), 0, 0);
}

}

TPartialSearchEngine *T_LogForm::Engine() const
{
    if (PartialCallSearch)
        return &PartialCallSearch->Engine();
    return SearchEngine;
}

void T_LogForm::SearchCall()
{
    const QString mode = Log && Log->ContestKind == ckKVP ? Mode->currentText() : QString();
    const int number = Sent_QSO_number->text().toInt();
    if (TPartialSearchEngine *engine = Engine())
        engine->SetFirstPassLimit(FirstPassCalls);
    if (PartialCallSearch)
        PartialCallSearch->PartialSearch->Search(Call->text(), Band->currentText(), number, mode);
    else if (SearchEngine)
        SearchEngine->Search(Call->text(), Band->currentText(), number, mode);
}

void T_LogForm::SearchByLocator(const QString &Locator)
{
    if (PartialCallSearch)
        PartialCallSearch->PartialSearch->SearchByLocator(Locator, Band->currentText());
    else if (SearchEngine)
        SearchEngine->SearchByLocator(Locator, Band->currentText());
}

bool T_LogForm::LastSearchDupe() const
{
    FinishCallSearch();
    const TPartialSearchEngine *engine = Engine();
    return engine ? engine->IsDupe() : FLastDupe;
}

void T_LogForm::CallTextChanged()
{
    if (!FCallEdited) {
        CallChange();  // set by the program: searched at once
        return;
    }
    FCallEdited = false;
    // A typed key ends browsing at once; the search follows.
    Quietly([this] { Grid->Last(); });
    if (!FCallSearchTimer) {
        FCallSearchTimer = new QTimer(this);
        FCallSearchTimer->setSingleShot(true);
        FCallSearchTimer->setInterval(0);
        connect(FCallSearchTimer, &QTimer::timeout, this, [this] { Unasked([this] { RunPendingCallSearch(); }); });
    }
    FCallSearchPending = true;
    FCallSearchTimer->start();
}

bool T_LogForm::EndsTyping(QObject *Watched, QEvent *Event) const
{
    switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        // A letter, digit, "/", "?" or Backspace typed into Call goes on typing; any other key
        // (Enter, '+', a command word's blank, a shortcut) acts on the call as it stands.
        if (Watched != Call)
            return true;
        const QChar typed = Call->KeyChar(static_cast<QKeyEvent *>(Event));
        return !(typed.isLetterOrNumber() || typed == QLatin1Char('/') || typed == QLatin1Char('?')
                 || typed == QLatin1Char('\b'));
    }
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
        return true;
    default:
        return false;
    }
}

void T_LogForm::FinishCallSearch() const
{
    RunPendingCallSearch();
    CompleteSearchList();
}

void T_LogForm::RunPendingCallSearch() const
{
    if (!FCallSearchPending)
        return;
    FCallSearchPending = false;
    const_cast<T_LogForm *>(this)->CallChange();
}

bool T_LogForm::CallSearchUnfinished() const
{
    const TPartialSearchEngine *engine = Engine();
    return FCallSearchPending || (engine && engine->ListIncomplete());
}

void T_LogForm::CompleteSearchList() const
{
    TPartialSearchEngine *engine = Engine();
    if (!engine)
        return;
    if (engine->ListIncomplete()) {
        if (FCompleteListTimer)
            FCompleteListTimer->stop();
        engine->CompleteList();
        if (PartialCallSearch)
            PartialCallSearch->PartialSearch->update();
        if (FSearchFactsShown)
            const_cast<T_LogForm *>(this)->ShowSearchFacts(engine, FLastDupe, FLastWarned);
    }
    // Not on a keystroke: the list the last full search replaced.
    engine->ReleaseRetiredList();
}

void T_LogForm::CallChange()
{
    // This search answers the call as it stands: a typed key's pending one is done.
    FCallSearchPending = false;
    if (FCallSearchTimer)
        FCallSearchTimer->stop();
    if (CallBufferPosition >= 0)
        CorrectSentCall();
    // The search reads the contest table on every keystroke. While another station holds the
    // table's lock past a few milliseconds the search engine's snapshot of the log answers and
    // the status line says so; without an engine the operator is told the check was not done.
    // A message box here would take the next keys and lose the typed call.
    TBusyTimeout wait(Log ? Log->Database() : nullptr, TDatabase::TypingBusyTimeoutMs);
    QString searchProblem;
    FSearchFactsShown = false;
    try {
        Grid->Last();
        SearchCall();
    } catch (const EDatabaseError &error) {
        searchProblem = error.Message();
    }
    if (const TPartialSearchEngine *engine = Engine();
        engine && (engine->ListIncomplete() || engine->HasRetiredList())) {
        if (!FCompleteListTimer) {
            FCompleteListTimer = new QTimer(this);
            FCompleteListTimer->setSingleShot(true);
            FCompleteListTimer->setInterval(0);
            connect(FCompleteListTimer, &QTimer::timeout, this, [this] { Unasked([this] { CompleteSearchList(); }); });
            FCompleteListArm = new TAfterPaints(FCompleteListTimer);
        }
        static_cast<TAfterPaints *>(FCompleteListArm)->Arm();
    }
    // The highlight of the earlier contact follows every search; the rows are painted again
    // only when it moved.
    const TPartialSearchEngine *searched = Engine();
    const int dupeNumber = searched && searched->IsDupe() ? searched->DupeSentQSONumber() : 0;
    const QString dupeBand = dupeNumber != 0 ? Band->currentText() : QString();
    if (dupeNumber != FPaintedDupeNumber || dupeBand != FPaintedDupeBand) {
        FPaintedDupeNumber = dupeNumber;
        FPaintedDupeBand = dupeBand;
        Grid->RepaintRows();
    }
    Duplicate_QSO->clear();

    bool dupe = false;
    bool fromSnapshot = searched && searched->FromSnapshot();
    if (Log) {
        try {
            dupe = fromSnapshot ? searched->IsDupe() : !Log->EntryDupeFlag().isEmpty();
        } catch (const EConvertError &) {
            // No sent number yet (the clock fills it in): nothing to compare with.
        } catch (const EDatabaseError &error) {
            if (error.IsBusy() && searched && Call->text().size() >= 2) {
                fromSnapshot = true;
                dupe = searched->IsDupe();
            } else {
                searchProblem = error.Message();
            }
        }
    }
    if (!searchProblem.isEmpty()) {
        FLastDupe = false;
        ShowStatusWarning(QStringLiteral("Dupe check not done: ") + searchProblem.section(QLatin1Char('\n'), 0, 0));
        return;
    }
    FLastDupe = dupe;
    const TPartialSearchEngine *engine = Engine();
    bool warned = false;
    if (dupe) {
        Duplicate_QSO->setText(QStringLiteral("Dupe"));
        if (engine)
            Grid->Locate(TContactKey{Band->currentText(), engine->DupeSentQSONumber()});
        if (Opt().CheckSoundOnDupe->isChecked())
            ToneOut().Play(DupeAlarm());
        if (Opt().CheckShowDupeStatus->isChecked()) {
            ShowStatusWarning(QStringLiteral("Dupe! Received QSO number: ")
                              + QString::number(engine ? engine->DupeReceivedQSONumber() : 0)
                              + (fromSnapshot ? QString(SnapshotNote) : QString()));
            warned = true;
        }
    } else {
        DisplayQRV->show();
        ClearStatus();
    }
    if (fromSnapshot && !warned) {
        ShowStatusWarning(QStringLiteral("Dupe check") + SnapshotNote);
        warned = true;
    }

    FLastWarned = warned;
    FSearchFactsShown = true;
    ShowSearchFacts(engine, dupe, warned);
}

void T_LogForm::ShowSearchFacts(const TPartialSearchEngine *engine, bool dupe, bool warned)
{
    if (dupe || !engine)
        DisplayQRV->DisplayQRV(QString(), QString());
    else
        DisplayQRV->DisplayQRV(BandMaskToBits(engine->LibraryQRVMask()), BandMaskToBits(engine->InLogBandMask()));

    const QStringList locators = engine && !warned ? engine->Locators() : QStringList();
    ShowLocatorLabels(locators, int(qMin<qsizetype>(locators.size(), 10)));
    InLibReceived_WWL->setText(locators.join(QLatin1Char(' ')));

    // The bearing and the rotor follow the first known locator that gives a bearing, else the
    // locator typed in the line; with neither there is no bearing and the rotor stays: a
    // bearing found for a shorter call never stays beside a call that has none.
    const QString target = engine ? engine->BearingLocator(Log ? Log->OwnWWL : QString()) : QString();
    const QString typed = Received_WWL->text();
    if (target.isEmpty() && typed.size() == 6 && typed.contains(QLatin1Char('?'))) {
        AzimuthChangeTimer->stop();
        FAzimuthTag = -1;
        QSO_azimuth->setText(QStringLiteral("??") + QChar(0xB0));
        return;
    }
    ShowBearing(target.isEmpty() ? typed : target);
}

void T_LogForm::ShowBearing(const QString &WWL)
{
    const int bearing = Azimuth(Log ? Log->OwnWWL : QString(), WWL);
    if (bearing < 0 || bearing > 359) {
        AzimuthChangeTimer->stop();
        FAzimuthTag = -1;
        QSO_azimuth->clear();
        return;
    }
    FAzimuthTag = bearing;
    QSO_azimuth->setText(QString::number(bearing) + QChar(0xB0));
    AzimuthChangeTimer->start();
}

void T_LogForm::ShowLocatorLabels(const QStringList &Locators, int Count)
{
    Count = qBound(0, Count, 10);
    FWWLTag = 1;
    int nextLeft = StatusPanel->width();
    for (int slot = Count; slot >= 1; --slot) {
        QLabel *&label = LocatorLabels[size_t(slot)];
        if (!label) {
            label = new TLocatorLabel(StatusPanel, [this, slot] { Guarded([this, slot] { LocatorLabelClick(slot); }); });
            label->setObjectName(QStringLiteral("LocatorLabel%1").arg(slot));
            label->setFont(InLibReceived_WWL->font());
        }
        const QString line = Locators.value(slot - 1);
        const QString kind = line.section(QLatin1Char('='), 1);
        label->setText(LocatorOf(line));
        QColor color = Qt::black;
        if (kind == QLatin1String("LOG"))
            color = Qt::red;
        else if (kind == QLatin1String("LOGB"))
            color = Qt::blue;
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
        label->adjustSize();
        const int left = nextLeft - label->width() - 2;
        label->move(left, 1);
        nextLeft = left;
        SetTag(label, slot == Count ? 1 : slot + 1);
        label->show();
    }
    for (int slot = Count + 1; slot <= 10; ++slot)
        if (QLabel *label = LocatorLabels[size_t(slot)]) {
            label->hide();
            SetTag(label, 0);
        }
}

void T_LogForm::LocatorLabelClick(int Slot)
{
    if (Slot < 1 || Slot > 10 || !LocatorLabels[size_t(Slot)])
        return;
    QLabel *label = LocatorLabels[size_t(Slot)];
    if (Tag(label) <= 0)
        return;
    Received_WWL->SetText(label->text());
    FWWLTag = Tag(label);
    Received_WWL->setCursorPosition(int(Received_WWL->text().size()));
}

void T_LogForm::Received_WWLChange()
{
    const QString wwl = Received_WWL->text();
    const QString own = Log ? Log->OwnWWL : QString();
    if (wwl.size() == 6 && wwl.contains(QLatin1Char('?'))) {
        QSO_distance->setText(QStringLiteral("0"));
        FDistanceTag = 0;
        AzimuthChangeTimer->stop();
        FAzimuthTag = -1;
        QSO_azimuth->setText(QStringLiteral("??") + QChar(0xB0));
        return;
    }
    if (wwl.size() != 6) {
        AzimuthChangeTimer->stop();
        FAzimuthTag = -1;
        QSO_distance->clear();
        QSO_azimuth->clear();
        return;
    }
    FDistanceTag = QRB(own, wwl);
    // Without a usable pair of locators (bearing 361) distance and bearing show as missing.
    ShowBearing(wwl);
    const bool usable = FAzimuthTag >= 0;
    QSO_distance->setText(usable ? QString::number(FDistanceTag) : QString());
    if (usable)
        CallPeer(Peers.ShowReverseBearing, QString::number(Azimuth(wwl, own)) + QChar(0xB0));
    bool newMultiplier = false;
    TBusyTimeout wait(Log ? Log->Database() : nullptr, TDatabase::TypingBusyTimeoutMs);
    if (Log) {
        try {
            newMultiplier = !Log->EntryNewWWLFlag().isEmpty();
        } catch (const EConvertError &) {
        } catch (const EDatabaseError &) {
            // The table is locked by another station: no multiplier hint this time.
        }
    }
    ShowStatusWarning(newMultiplier ? QStringLiteral("New mult!") : QString());
    CallPeer(Peers.QSOMapSetLocator, wwl);
    if (Opt().CheckAutoSearchByWWL->isChecked())
        SearchByLocator(wwl);
}

void T_LogForm::AzimuthChangeTimerTimer()
{
    AzimuthChangeTimer->stop();
    // An invalid or incomplete locator has no bearing (361): the rotor is not moved.
    if (FAzimuthTag < 0 || FAzimuthTag > 359)
        return;
    QString error;
    if (!Datagrams.SendRotorCommand(QStringLiteral("unknown"), QString::number(FAzimuthTag), Band->currentText(),
                                    &error))
        ShowStatusWarning(QStringLiteral("Rotor command failed: ") + error);
}

void T_LogForm::CallExit()
{
    CompleteSearchList();
    const TPartialSearchEngine *engine = Engine();
    const QString own = Log ? Log->OwnWWL : QString();
    const QString target = engine ? engine->BearingLocator(own) : QString();
    if (Call->text().size() > 2 && Received_WWL->text().size() < 6 && !target.isEmpty())
        QSO_azimuth->setText(QString::number(Azimuth(own, target)) + QChar(0xB0));
    if (Log && Log->ContestKind == ckKVP && engine && Received_Exchange->text().isEmpty())
        Received_Exchange->SetText(engine->Exchange());
}

void T_LogForm::Received_QSO_numberExit()
{
    const QString text = Received_QSO_number->text();
    if (text.isEmpty()) {
        Received_QSO_number->SetText(QStringLiteral("0"));
        return;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (ok)
        Received_QSO_number->SetText(QString::number(number));
}
