// qm-x11-probe: what the walks ask the X server that xdotool and xprop do not
// tell, on the display of $DISPLAY.
//
//   qm-x11-probe repeat-off
//     Turns the key autorepeat off for the whole server (as `xset r off`).
//   qm-x11-probe selection
//     Prints the text of the PRIMARY selection (what is selected in the
//     focused field), as UTF-8 without a line end. Exit status 2 when nobody
//     owns the selection, 1 when the owner does not answer within 3 s.
//   qm-x11-probe clear-selection
//     Takes the PRIMARY selection from its owner and leaves it without one,
//     so that the next text read is the one selected after this.
//
// Exit status 3 without an X server or with wrong arguments.

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The next event, or null when none came within `timeoutMs`.
xcb_generic_event_t* nextEvent(xcb_connection_t* c, int timeoutMs)
{
    if (xcb_generic_event_t* e = xcb_poll_for_event(c))
        return e;
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return nullptr;
    return xcb_poll_for_event(c);
}

int printSelection(xcb_connection_t* c, xcb_screen_t* screen)
{
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr), &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return 2;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t property = atom(c, "QM_X11_PROBE");
    xcb_convert_selection(c, window, XCB_ATOM_PRIMARY, utf8, property, XCB_CURRENT_TIME);
    xcb_flush(c);
    for (int waited = 0; waited < 3000; waited += 100) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> e(nextEvent(c, 100), &std::free);
        if (!e || (e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            continue;
        const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(e.get());
        if (notify->property == XCB_ATOM_NONE)
            return 1;
        Reply<xcb_get_property_reply_t> value(
            xcb_get_property_reply(c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                                   nullptr),
            &std::free);
        if (!value)
            return 1;
        std::fwrite(xcb_get_property_value(value.get()), 1, size_t(xcb_get_property_value_length(value.get())),
                    stdout);
        return 0;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 3;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return 3;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    int rc = 3;
    const std::string command = argv[1];
    if (command == "repeat-off") {
        const uint32_t off = XCB_AUTO_REPEAT_MODE_OFF;
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_change_keyboard_control_checked(c, XCB_KB_AUTO_REPEAT_MODE, &off));
        rc = error ? 1 : 0;
        std::free(error);
    } else if (command == "clear-selection") {
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_set_selection_owner_checked(c, XCB_WINDOW_NONE, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME));
        rc = error ? 1 : 0;
        std::free(error);
    } else if (command == "selection" && it.rem) {
        rc = printSelection(c, it.data);
    }
    xcb_disconnect(c);
    return rc;
}
