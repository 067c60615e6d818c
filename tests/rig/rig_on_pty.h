// The rig object bound to the near end of a pty pair through TComPort, polled by hand: its
// telegrams go out on the port and what arrives goes to the driver.
#pragma once
#include "platform/com_port.h"
#include "rig/rig_models.h"
#include "rig/station.h"
#include <QStringList>
#include <memory>
#include <vector>

struct TRigOnPty {
    TRigOnPty(const QString &Model, const QString &Path) : Rig(CreateRig(Model))
    {
        Port.Port = Path;
        Rig->PollTimer()->stop();
        Rig->AssignPort(&Port);
        Rig->OnSendTelegram = [this](const QByteArray &t) {
            if (Port.Connected()) {
                Port.WriteStr(t);
                Written += t.size();
            }
        };
        Rig->OnRig = [this](bool r) { Responding.push_back(r); };
        Rig->OnError = [this](TStation *, const QString &m) { Errors << m; };
        QObject::connect(&Port, &TComPort::RxChar, [this](int) {
            const QByteArray data = Port.ReadAll();
            Read += data.size();
            Received += data;
            Rig->ProcessTelegram(data);
        });
        Rig->SetActive(true);
    }
    TComPort Port;
    std::unique_ptr<TStation> Rig;
    std::vector<bool> Responding;
    QStringList Errors;
    qint64 Read = 0;      // bytes handed to the driver
    QByteArray Received;  // the same bytes
    qint64 Written = 0;   // bytes the driver put on the line
};
