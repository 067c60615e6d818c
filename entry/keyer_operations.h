// What the port setup and the serial receive handler ask of the CW keyer. The keyer sets these
// when it exists; while an operation is empty nothing happens.
#pragma once
#include <QByteArray>
#include <functional>

class TComPort;
class TStation;

struct TKeyerOperations {
    // Stop keying, abort and free the keyer object (the keyer thread ends).
    std::function<void()> FreeKeyer;
    // A new keyer object: type 1 WinKey, any other the PC keyer with its paddle setting.
    std::function<void(int KeyerType, bool PaddleConnected)> CreateKeyer;
    // The keyer's events bound to the entry window.
    std::function<void()> BindKeyerEvents;
    // Sidetone frequency (Hz) and PTT lead and tail delay (ms).
    std::function<void(int SpeakerFreq, int PTTDelay)> SetToneAndDelays;
    // Port kind (0 none, 1 COM, 2 LPT) and LPT base address.
    std::function<void(int PortKind, int LPTAddress)> SetPortKind;
    // The keyer's line parameters on its own port before it opens.
    std::function<void(TComPort *Port)> ConfigurePort;
    // The port the keyer keys (null, or a port that is not open: let go of it; the window gives
    // it again when the port opens); SetKeyingEnabled true also enables keying (a port of its
    // own), false leaves that as it is (the CAT port shared, or letting go).
    std::function<void(TComPort *Port, bool SetKeyingEnabled)> AssignPort;
    // Bytes received on the keyer's own port.
    std::function<void(const QByteArray &Data)> ReceiveData;
    // The rig object whose VFOs the footswitch switches.
    std::function<void(TStation *Rig)> SetStation;
};
