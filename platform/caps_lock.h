// The toggle state of Caps Lock, which keys the transmitter (PTT) from the entry line: the Lock
// bit of the X server's keyboard state. Without an X display (offscreen) it reads as off;
// tests set the state themselves.
#pragma once
#include <functional>

bool CapsLockOn();
// Replaces the X server's answer (empty: the X server again).
void SetCapsLockSource(std::function<bool()> Source);
