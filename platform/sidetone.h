// The keyer's sidetone: a continuous tone on the default audio output whose gate the keyer
// thread opens and closes with each element. The gate is an atomic flag, so the keying thread
// never waits for the audio; the tone is produced in small buffers on the GUI thread.
#pragma once
#include <QtGlobal>

class ISidetone {
public:
    virtual ~ISidetone() = default;
    // Callable from any thread.
    virtual void Gate(bool On, int Hz) = 0;
};

// The program's sidetone, made on first use on the GUI thread; silent without an audio output.
ISidetone &SidetoneOutput();
