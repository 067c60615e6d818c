// Synthetic input through the X server's XTEST extension: one FakeInput request, then a round
// trip, so the server has acted on it when this returns.
#pragma once
#include <QPoint>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

inline xcb_extension_t XTestExtension = {"XTEST", 0};

// Type: 2 KeyPress, 3 KeyRelease, 4 ButtonPress, 5 ButtonRelease, 6 MotionNotify.
inline void XTestFakeInput(xcb_connection_t *Connection, uint8_t Type, uint8_t Detail, xcb_window_t Root = 0,
                           QPoint At = QPoint())
{
    struct {
        uint8_t MajorOpcode, MinorOpcode;
        uint16_t Length;
        uint8_t Type, Detail;
        uint8_t Pad0[2];
        uint32_t Time;
        uint32_t Root;
        uint8_t Pad1[8];
        int16_t RootX, RootY;
        uint8_t Pad2[7];
        uint8_t DeviceId;
    } request{};
    static_assert(sizeof(request) == 36);
    request.Type = Type;
    request.Detail = Detail;
    request.Root = Root;
    request.RootX = int16_t(At.x());
    request.RootY = int16_t(At.y());
    iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof(request);
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    static const xcb_protocol_request_t fakeInput = {2, &XTestExtension, 2 /* FakeInput */, 1};
    xcb_send_request(Connection, 0, parts + 2, &fakeInput);
    free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
    QTest::qWait(20);
}

// The key code that types Sym on the server's keyboard map (0 when none does).
inline xcb_keycode_t XKeycodeOf(xcb_connection_t *Connection, xcb_keysym_t Sym)
{
    const xcb_setup_t *setup = xcb_get_setup(Connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
        Connection, xcb_get_keyboard_mapping(Connection, setup->min_keycode, uint8_t(count)), nullptr);
    xcb_keycode_t code = 0;
    if (reply) {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        for (int i = 0; i < count * reply->keysyms_per_keycode && code == 0; ++i)
            if (syms[i] == Sym)
                code = xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode);
        free(reply);
    }
    return code;
}
