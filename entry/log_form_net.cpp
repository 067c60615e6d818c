// The entry window's side of the station network, the DX cluster and the spot windows: the
// receive dispatch, the frequency message, and the spot and sked announcements.
#include "core/bands.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "frame/globals.h"
#include "net/dx_cluster_form.h"
#include "net/frequencies_form.h"
#include "net/add_spot_form.h"
#include "net/cluster_session.h"
#include "platform/database.h"
#include <QComboBox>
#include <QLabel>

int T_LogForm::CurrentBandIndex() const
{
    return BandIndex();
}

void T_LogForm::ShowFrequency(const QString &Payload)
{
    // The payload is dropped when the frequencies window does not exist.
    if (Frequencies)
        Frequencies->ShowFrequency(Payload);
}

void T_LogForm::ReceiveClusterData(int Source, const QString &Text)
{
    // Cluster data is dropped when there is no DX cluster window.
    if (DXCluster)
        DXCluster->ReceiveClusterData(Source, Text);
}

void T_LogForm::ExecuteRemoteCommand(int Source, const QString &Command)
{
    // Remote commands are likewise dropped when there is no DX cluster window.
    if (DXCluster)
        DXCluster->ExecuteRemoteCommand(Source, Command);
}

void T_LogForm::OnNetworkMessage(QObject *, const QString &Frame)
{
    ::OnNetworkMessage(Frame, *this);
}

QString T_LogForm::EntryBand() const
{
    return Band->currentText();
}

QString T_LogForm::EntryModeText() const
{
    return Mode->currentText();
}

QString T_LogForm::EntryCall() const
{
    return Call->text();
}

void T_LogForm::SetEntryCall(const QString &CallText)
{
    Call->setText(CallText);
}

QString T_LogForm::FrequencyPayload() const
{
    // Joins the band index, the station ID and the current frequency as XML tags, in that order.
    return XMLTagInt(BandIndex(), QStringLiteral("band")) + XMLTag(StationID, QStringLiteral("id")) +
           XMLTagFloat(double(CurrentFrequency()), QStringLiteral("frequency"));
}

namespace {

// Columns of one stored contact, each kept as text.
struct TGridContact {
    QString Call;
    QString Freq;
    QString WWL;
    QString Azimuth;
};

// The contact of the grid's current row (its own row, when two stations gave one number).
bool CurrentGridContact(TLogGrid &Grid, TCustomLog *Log, TGridContact &Contact)
{
    // Fails when there is no log, no database, no current row or an empty key. The lookup uses the
    // full QSO key and reads only the first matching row.
    if (!Log || !Log->Database() || Grid.CurrentRow() < 0)
        return false;
    const TQSOKey key = Grid.Model->QSOKeyOf(Grid.CurrentRow());
    if (key.IsEmpty())
        return false;
    std::unique_ptr<TQuery> query = Log->NewQuery(
        QStringLiteral("SELECT Call, Freq, Received_WWL, QSO_azimuth FROM %1 WHERE ").arg(ContestTableName)
        + QSOKeyCondition());
    BindQSOKey(*query, key);
    if (!query->Next())
        return false;
    Contact.Call = query->Text(QStringLiteral("Call"));
    Contact.Freq = query->Text(QStringLiteral("Freq"));
    Contact.WWL = query->Text(QStringLiteral("Received_WWL"));
    Contact.Azimuth = query->Text(QStringLiteral("QSO_azimuth"));
    return true;
}

}

void T_LogForm::AnnounceDXSpotClick(bool FromGrid)
{
    // Needs a connected cluster and the spot window. From the menu the grid first moves to its
    // last row, which is used when Call is empty.
    if (!DXCluster || !AddSpot || !DXCluster->Connected())
        return;
    if (!FromGrid)
        Grid->Last();
    QString kHz, call, remarks;
    if (!FromGrid && !Call->text().isEmpty()) {
        kHz = SpotKHzText(CurrentFrequency());
        call = Call->text();
        remarks = Log ? Log->SpotComment() : QString();
    } else {
        TGridContact contact;
        if (!CurrentGridContact(*Grid, Log.get(), contact)) {
            // A failed lookup ends the grid action, but from the menu an empty spot is still
            // announced.
            if (FromGrid)
                return;
        } else {
            call = contact.Call;
            // Stored frequency text is converted by removing the dots and then making the comma
            // the decimal point, e.g. "144.300,5" becomes "144300.5".
            kHz = QString(contact.Freq).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
            // The remarks read "their locator<>own locator".
            remarks = contact.WWL + QStringLiteral("<>") + (Log ? Log->OwnWWL : QString());
        }
    }
    AddSpot->AnnouncePacketSpot(kHz, call, remarks);
}

void T_LogForm::SendSkedInfoClick(bool FromGrid)
{
    if (!AddSpot)
        return;
    QString call, locator, bearing;
    TGridContact contact;
    if (FromGrid) {
        if (!CurrentGridContact(*Grid, Log.get(), contact))
            return;
        // The stored locator and azimuth are sent with a degree sign.
        AddSpot->AnnounceSked(contact.Call, contact.WWL + QLatin1Char(' ') + contact.Azimuth + QChar(0x00B0) +
                                                QLatin1Char(' '));
        return;
    }
    call = Call->text();
    // A typed locator is used only when it is longer than five characters; otherwise the grid's
    // current contact is used if the last search found a dupe, and failing both only the call is
    // sent.
    if (Received_WWL->text().size() > 5) {
        locator = Received_WWL->text();
        bearing = QSO_azimuth->text();
    } else if (LastSearchDupe() && CurrentGridContact(*Grid, Log.get(), contact)) {
        locator = contact.WWL;
        bearing = contact.Azimuth + QChar(0x00B0);
    }
    AddSpot->AnnounceSked(call, locator + QLatin1Char(' ') + bearing + QLatin1Char(' '));
}

void T_LogForm::AddToBandMapClick(bool ClearLine)
{
    // The band-map entry carries the line's call, time, "M", the own call, the remarks and the
    // current frequency; the line is cleared only when asked.
    CallPeer(Peers.AddSpotToBandMap, Call->text(), Time->text(), QStringLiteral("M"), Log ? Log->OwnCall : QString(),
             Remarks->text(), CurrentFrequency());
    if (ClearLine)
        MenuItemClearQSO1Click();
}
