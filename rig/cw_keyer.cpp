/*
 * Keys Morse from the shared buffer on a thread of its own. Execute loops: it serves a pending PTT
 * request, watches the footswitch, then either sends the buffer or reads the paddles, and sleeps
 * on FWake between passes. Timing runs on absolute deadlines in clock ticks: FTimeCursor holds
 * when the next line change is due, and KeyFor waits for it and then sets the following one.
 * SetSpeed derives every element and gap length from the dit.
 */
#include "rig/cw_keyer.h"
#include "rig/keyer_clock.h"
#include <cmath>
#include <pthread.h>
#include <sched.h>

namespace {

// Position p (1-based) holds the character whose code is p + 1 in base 2 without its leading 1,
// read from the left: 0 a dit, 1 a dah.
constexpr char MorseTable[] = "ETIANMSURWDKGOHVF*L*PJBXCYZQ**54*3***2 *+****16=/*****7***8*90************?**";

// Ratios in tenths of a dit.
constexpr qint64 DahRatio = 30, ElementGapRatio = 10, CharGapRatio = 30, WordGapRatio = 50, SpecialGapRatio = 45;

}

QByteArray MorseCode(char Ch)
{
    // A character missing from the table leaves p at 0, so value is 1, top is 0 and the code is
    // empty; only a character gap is then sent.
    int p = 0;
    for (int i = 0; MorseTable[i]; ++i)
        if (MorseTable[i] == Ch) {
            p = i + 1;
            break;
        }
    // For example, p = 5 gives a value of 6, which is 110 in base 2. top stops at bit 2, the
    // leading 1, and bits 1 and 0 give "-.".
    const unsigned value = unsigned(p + 1);
    QByteArray code;
    int top = 31;
    while (top > 0 && !(value & (1u << top)))
        --top;
    for (int bit = top - 1; bit >= 0; --bit)
        code.append((value & (1u << bit)) ? '-' : '.');
    return code;
}

TCWKeyer::TCWKeyer(const TKeyerDevices &Devices, QObject *Parent) : TCustomKeyer(Devices, Parent)
{
    SetSpeed(5);
    FThread = std::thread([this] { Execute(); });
}

TCWKeyer::~TCWKeyer()
{
    BeforeClose();
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // Both flags are set under the lock, so IdleWait's predicate sees FTerminated, and
        // FAborted ends a transmission in progress at its next character or element, before the
        // join below.
        FTerminated = true;
        FAborted.store(true);
    }
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void TCWKeyer::SetSpeed(int WPM)
{
    // A speed of 0 has no dit length; the keyer keeps its speed.
    if (WPM <= 0)
        return;
    SpeedChanged(WPM);
    // At 25 WPM the dit is 60 / 1200 = 0.05 s of ticks. The ratios are in tenths, so a dah is 0.15
    // s, the character gap 0.15 s, the word gap 0.25 s and the special gap 0.225 s.
    const qint64 dit = std::llround(60.0 / (48.0 * WPM) * double(Clock().Frequency()));
    auto ratio = [dit](qint64 Ratio) { return std::llround(double(dit) * double(Ratio) / 10.0); };
    FDitTicks.store(dit);
    FDahTicks.store(ratio(DahRatio));
    FElementGapTicks.store(ratio(ElementGapRatio));
    FCharGapTicks.store(ratio(CharGapRatio));
    FWordGapTicks.store(ratio(WordGapRatio));
    FSpecialGapTicks.store(ratio(SpecialGapRatio));
}

void TCWKeyer::SetPTT(bool On)
{
    // Served by the thread, so the lead and tail waits never hold the GUI.
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // A newer request replaces one not yet served; Execute clears a request only if it was not
        // replaced in the meantime.
        FPTTRequest = On;
    }
    FWake.notify_all();
}

void TCWKeyer::SetSidetone(bool On)
{
    TCustomKeyer::SetSidetone(On);
    if (On)
        UseSidetoneOutput();
}

void TCWKeyer::PortOpened()
{
    if (auto lines = SerialLines()) {
        lines->SetDTR(false);
        lines->SetRTS(false);
    }
}

void TCWKeyer::Abort()
{
    TCustomKeyer::Abort();
    FWake.notify_all();
}

bool TCWKeyer::Busy() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FSending.load() || FPTTRequest.has_value() || (FKeyingEnabled && !FBuffer.isEmpty());
}

void TCWKeyer::IdleWait(int Ms)
{
    std::unique_lock<std::mutex> lock(FMutex);
    // Ends early when there is work. The predicate is checked under the lock, so a notify sent
    // before the wait is not lost.
    FWake.wait_for(lock, std::chrono::milliseconds(Ms),
                   [this] { return FTerminated || FPTTRequest.has_value() || (FKeyingEnabled && !FBuffer.isEmpty()); });
}

void TCWKeyer::Execute()
{
    // A keyer freed at once need not finish measuring.
    FMargin.store(CalibrateSleep(Clock(), 500, [this] {
        std::lock_guard<std::mutex> lock(FMutex);
        return FTerminated;
    }));
    if (Clock().RealTime()) {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);  // kept at normal priority when refused
    }
    for (;;) {
        std::optional<bool> ptt;
        bool enabled = false, hasText = false;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            if (FTerminated)
                break;
            ptt = FPTTRequest;
            enabled = FKeyingEnabled;
            hasText = !FBuffer.isEmpty();
        }
        if (ptt) {
            FSending.store(true);
            DoSetPTT(*ptt);
            {
                std::lock_guard<std::mutex> lock(FMutex);
                // Cleared only when unchanged, so a request made during the lead or tail wait is
                // served on the next pass.
                if (FPTTRequest == ptt)
                    FPTTRequest.reset();
            }
            FSending.store(false);
        }
        if (FPaddleConnected.load())
            Footswitch();
        if (!enabled) {
            IdleWait(100);
            continue;
        }
        // Buffered text comes first; the paddles are read only when the buffer is empty.
        if (hasText)
            SendBuffer();
        else if (FPaddleConnected.load() && HasInputPort())
            Paddles();
        IdleWait(10);
    }
    // Leave the lines released.
    if (PTTState()) {
        // On exit, a held PTT is released directly, without the tail wait and without changing the
        // stored state or raising OnPTT.
        SetKeyOutput(false);
        FTimeCursor = Clock().Now();
        SetPTTOutput(false);
    }
    SidetoneGate(false);
}

void TCWKeyer::Footswitch()
{
    const bool pressed = FootswitchPressed();
    if (pressed && !FFootswitchDown.load()) {
        FFootswitchDown.store(true);
        PostFootswitchVFO(true);
        // On a press, the VFO switch is posted and given 50 ms before PTT goes on. On a release,
        // PTT drops first, then the VFO returns to index 0.
        Clock().Sleep(50);
        DoSetPTT(true);
    } else if (!pressed && FFootswitchDown.load()) {
        DoSetPTT(false);
        Clock().Sleep(50);
        FFootswitchDown.store(false);
        PostFootswitchVFO(false);
    }
}

void TCWKeyer::SendBuffer()
{
    FSending.store(true);
    // Cleared here so that an earlier Abort does not stop this run.
    FAborted.store(false);
    FTimeCursor = Clock().Now();
    WaitUntil(FTimeCursor);
    DoSetPTT(true);
    SendText();
    WaitUntil(FTimeCursor);
    DoSetPTT(false);
    FSending.store(false);
}

void TCWKeyer::SendText()
{
    for (int i = 1;; ++i) {
        char ch = 0;
        bool more = false;  // characters follow this one
        bool end = false;
        {
            // The end test and the clearing share the lock: text added at the last moment is sent.
            std::lock_guard<std::mutex> lock(FMutex);
            if (FAborted.load())
                break;  // Abort has emptied the buffer; text added since then is the next run's
            // The size is read again on each pass, so text appended during sending goes out in
            // this run; the buffer is cleared only when nothing was added.
            if (i > FBuffer.size()) {
                FBuffer.clear();
                FSendIndex = -1;
                FBufferHighWater = -1;
                end = true;
            } else {
                FSendIndex = i;
                ch = FBuffer.at(i - 1);
                more = i < FBuffer.size();
            }
        }
        if (end) {
            RaiseBufferChange();
            break;
        }
        RaiseSent();
        if (ch == ' ')
            FTimeCursor += FWordGapTicks.load();
        else if (ch == SpecialPauseChar)
            FTimeCursor += FSpecialGapTicks.load();
        else if ((ch == '$' && more) || ch == KeyerFiller)
            continue;  // an unexpanded macro mark, or a place kept for a correction
        else
            SendElements(MorseCode(ch));  // a final "$" has no code: only its character gap
    }
    RaiseSent();
}

void TCWKeyer::SendElements(const QByteArray &Code)
{
    for (int i = 0; i < Code.size(); ++i) {
        if (FAborted.load())
            break;
        // An element gap comes only between elements, and the closing KeyFor runs even after an
        // abort, so the line is left released. For "-." with a dit of D: down 3D, up D, down D, up
        // 3D.
        KeyFor(true, FTimeCursor, Code.at(i) == '-' ? FDahTicks.load() : FDitTicks.load());
        if (i + 1 < Code.size() && !FAborted.load())
            KeyFor(false, FTimeCursor, FElementGapTicks.load());
    }
    KeyFor(false, FTimeCursor, FCharGapTicks.load());
}

void TCWKeyer::Paddles()
{
    qint64 t = Clock().Now();
    if (DahPaddlePressed()) {
        KeyFor(true, t, FDahTicks.load());
        KeyLine(false, t);
        WaitUntil(t + FElementGapTicks.load());
    }
    if (KeyerPortKind() == 2 && DitPaddlePressed()) {
        KeyFor(true, t, FDitTicks.load());
        KeyLine(false, t);
        WaitUntil(t + FElementGapTicks.load());
    }
}

void TCWKeyer::KeyLine(bool On, qint64 &Cursor)
{
    WaitUntil(Cursor);
    SetKeyOutput(On);
    SidetoneGate(On && Sidetone());
}

void TCWKeyer::KeyFor(bool On, qint64 &Cursor, qint64 Duration)
{
    KeyLine(On, Cursor);
    // The next deadline counts from the moment the line changed, not from the old cursor, so a
    // late wake delays what follows instead of shortening this element.
    Cursor = Clock().Now() + Duration;
}
