// A key that reaches the program from any window on the desktop. On X11 the key is grabbed on
// the root window (also with NumLock and CapsLock on); our own windows still get it as usual.
// Elsewhere (offscreen, Wayland without X) the null layer registers nothing.
#pragma once
#include <QKeySequence>
#include <functional>
#include <memory>

class TGlobalHotKey {
public:
    virtual ~TGlobalHotKey() = default;
    // Grabs Key; Pressed runs on the GUI thread at each press. False when it could not be
    // grabbed (not reported further).
    virtual bool Register(const QKeySequence &Key, std::function<void()> Pressed) = 0;
    virtual void Unregister() = 0;
    virtual bool Registered() const = 0;
};

// The layer of the running platform. Tests may replace the factory.
std::unique_ptr<TGlobalHotKey> CreateGlobalHotKey();
extern std::function<std::unique_ptr<TGlobalHotKey>()> GlobalHotKeyFactory;
