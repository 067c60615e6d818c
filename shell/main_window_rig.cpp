// The main window's rig control: the CAT button, Settings > Port setup and the port setup
// applied to the entry window.
#include "core/contest_header.h"
#include "entry/data_form.h"
#include "entry/log_form.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "platform/ini_file.h"
#include "rig/port_setup_form.h"
#include "rig/rig_models.h"
#include "rig/station.h"
#include "shell/main_window.h"
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

void T_Tropolog::ApplyPortSetup()
{
    if (!LogForm || !MainIni)
        return;
    LogForm->CATButton = SpeedBtn_CAT;
    LogForm->ApplyPortSetup(*MainIni, CatEnabled);
}

void T_Tropolog::PortSetupCommand()
{
    ExecutePortSetup(*MainIni);
    // Applied whatever the dialog's result: a new keyer object is built.
    ApplyPortSetup();
    ReturnKeysAfterWindow();
}

void T_Tropolog::SpeedBtn_CATClick()
{
    if (!LogForm)
        return;
    LogForm->CATButton = SpeedBtn_CAT;
    if (CatEnabled) {
        CatEnabled = false;
        LogForm->ReplaceStation(CreateRig(QStringLiteral("NONE")));
        T_LogForm::SetCATButtonColor(SpeedBtn_CAT, Qt::black);
        return;
    }
    QString model = MainIni->ReadString(QStringLiteral("CAT"), QStringLiteral("ModelType"), QStringLiteral("NONE"));
    // One station's FT-1000MP reads only VFO A: its call stands in a hidden key, empty by default.
    const QString vfoAOnlyCall = MainIni->ReadString(QStringLiteral("CAT"), QStringLiteral("VFOAOnlyCall"), QString());
    if (ContestOpen && DataForm && !vfoAOnlyCall.isEmpty() && DataForm->Data().Header.Call == vfoAOnlyCall &&
        model == QLatin1String("FT-1000MP"))
        model = QStringLiteral("FT-1000MP_VFOAOnly");
    std::unique_ptr<TStation> rig = CreateRig(model);
    CatEnabled = true;
    // The old rig lets go of the port and closes it; the new one is bound and opens it.
    LogForm->ReplaceStation(std::move(rig));
    if (LogForm->CATPort)
        LogForm->CATPort->Close();
    T_LogForm::SetCATButtonColor(SpeedBtn_CAT, QColor(0, 128, 0));
    LogForm->LabelFrequency->show();
    LogForm->Station->SetActive(true);
}
