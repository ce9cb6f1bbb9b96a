// quillmark-x11: the X11 work of the capture and the hand-over in one small
// process each, for the Linux scripts (resources/scripts/linux), which find it
// through the environment variable QM_X11_HELPER set by the program's script
// runner.
//
//   quillmark-x11 front
//     Tells about the active window, one line each: its id, the id of its
//     process (empty when not told), "desktop" when it is the desktop (else
//     empty), its window class (the instance name when it has no class) and
//     that class in small letters. Control characters in the class are
//     written as escapes ("\n"), so every answer stays on its line. Exit
//     status 1 and nothing printed when no window is active.
//   quillmark-x11 paste <owner pid> <name>
//     Makes the program named <name> paste the clipboard: activates its
//     topmost window, waits until it is active (at most 2 s) and sends Ctrl+V.
//     <name> is a process name, a window class, "LibreOffice", or the name of
//     a chosen program file (an executable or a .desktop file); windows of the
//     process <owner pid> never count. Prints the id of the window that got
//     Ctrl+V. Exit status 0; 2 when no window of that program exists; 1 when
//     its window does not become active within 4 s or no key could be sent;
//     3 without an X server or with wrong arguments.
//
// Only the managed windows are looked at (the window manager's stacking
// list), with all their properties asked for at once: one round trip to the
// X server whatever the number of open windows. Activation is watched through
// the root window's property events, not polled with fixed pauses.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Below the script runner's time-out of 5 s, so that a busy window manager
// ends in our own answer, not in the runner's.
constexpr int kActivateTimeoutMs = 4000;
// A window manager that sets the active window before the keyboard focus
// follows (or a program that keeps its focus on a window of another
// connection) is trusted after this long.
constexpr int kFocusGraceMs = 100;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

long long nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The office suite's wrapper scripts and launchers, which start soffice.bin
// (a target chosen as one of these files is stored as "LibreOffice"; an older
// choice may still hold the wrapper's own name).
bool isOfficeWrapper(const std::string& base)
{
    static const char* const wrappers[] = {"libreoffice", "loffice", "ooffice", "lowriter", "localc",
                                           "loimpress",   "lodraw",  "lomath",  "lobase",   "loweb",
                                           "swriter",     "scalc",   "simpress", "sdraw",   "smath",
                                           "sbase",       "sweb",    "oowriter", "oocalc",  "ooimpress"};
    for (const char* wrapper : wrappers)
        if (base == wrapper)
            return true;
    return false;
}

// The names under which the target may run: the name itself, without
// ".desktop", the last part of a reverse-domain desktop entry
// (org.gnome.gedit.desktop: "gedit"), and for the office suite, stored as
// "LibreOffice" or by one of its wrappers, its process soffice.bin.
std::vector<std::string> targetNames(const std::string& name)
{
    const std::string lname = lower(name);
    std::string base = lname;
    if (endsWith(base, ".desktop"))
        base.resize(base.size() - 8);
    std::string shortName = base;
    if (base != lname) {
        const auto dot = base.rfind('.');
        if (dot != std::string::npos)
            shortName = base.substr(dot + 1);
    }
    if (isOfficeWrapper(base))
        shortName = "soffice";
    return {lname, base, shortName};
}

// A process name or window class names the target when it equals one of the
// names, or one of them followed by "-" or "." (libreoffice-writer,
// soffice.bin); letter case does not count.
bool namesTarget(const std::string& candidate, const std::vector<std::string>& names)
{
    const std::string c = lower(candidate);
    for (const std::string& n : names) {
        if (n.empty() || c.compare(0, n.size(), n) != 0)
            continue;
        if (c.size() == n.size() || c[n.size()] == '-' || c[n.size()] == '.')
            return true;
    }
    return false;
}

class X11 {
public:
    bool open()
    {
        m_c = xcb_connect(nullptr, &m_screenNumber);
        if (!m_c || xcb_connection_has_error(m_c))
            return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < m_screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem)
            return false;
        m_root = it.data->root;
        m_idMask = xcb_get_setup(m_c)->resource_id_mask;
        return true;
    }
    ~X11()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    xcb_connection_t* c() const { return m_c; }
    xcb_window_t root() const { return m_root; }
    bool sameClient(xcb_window_t a, xcb_window_t b) const { return (a & ~m_idMask) == (b & ~m_idMask); }

    // Atoms asked for together: one round trip.
    std::vector<xcb_atom_t> atoms(const std::vector<const char*>& names)
    {
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (const char* name : names)
            cookies.push_back(xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name));
        std::vector<xcb_atom_t> result;
        for (auto cookie : cookies) {
            Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_c, cookie, nullptr));
            result.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
        }
        return result;
    }

    xcb_get_property_cookie_t askProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                          uint32_t longs = 1024)
    {
        return xcb_get_property(m_c, 0, window, property, type, 0, longs);
    }

    static std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
        std::vector<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
            values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        }
        return values;
    }

    static std::string bytes(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
        if (!reply || reply->format != 8)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           size_t(xcb_get_property_value_length(reply.get())));
    }

    xcb_window_t activeWindow(xcb_atom_t netActive)
    {
        const auto values = cardinals(m_c, askProperty(m_root, netActive, XCB_ATOM_WINDOW, 1));
        return values.empty() ? xcb_window_t(XCB_WINDOW_NONE) : values.front();
    }

    xcb_window_t focusWindow()
    {
        Reply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    }

private:
    xcb_connection_t* m_c = nullptr;
    int m_screenNumber = 0;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    uint32_t m_idMask = 0;
};

struct Client {
    xcb_window_t window = XCB_WINDOW_NONE;
    std::string instance, windowClass;
    uint32_t pid = 0;  // 0: not told
};

std::string processName(uint32_t pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The managed windows from top to bottom with their class and process.
std::vector<Client> managedWindows(X11& x, xcb_atom_t stacking, xcb_atom_t clientList, xcb_atom_t wmPid)
{
    std::vector<uint32_t> ids = X11::cardinals(x.c(), x.askProperty(x.root(), stacking, XCB_ATOM_WINDOW));
    if (ids.empty())
        ids = X11::cardinals(x.c(), x.askProperty(x.root(), clientList, XCB_ATOM_WINDOW));
    std::reverse(ids.begin(), ids.end());

    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    for (const uint32_t id : ids)
        cookies.emplace_back(x.askProperty(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING),
                             x.askProperty(id, wmPid, XCB_ATOM_CARDINAL, 1));
    std::vector<Client> clients;
    for (size_t i = 0; i < ids.size(); ++i) {
        Client client;
        client.window = ids[i];
        const std::string wmClass = X11::bytes(x.c(), cookies[i].first);
        const auto nul = wmClass.find('\0');
        client.instance = wmClass.substr(0, nul);
        if (nul != std::string::npos)
            client.windowClass = wmClass.substr(nul + 1, wmClass.find('\0', nul + 1) - nul - 1);
        const auto pid = X11::cardinals(x.c(), cookies[i].second);
        client.pid = pid.empty() ? 0 : pid.front();
        clients.push_back(client);
    }
    return clients;
}

// The topmost window of the program named `name` that is not the owner's:
// first by window class or instance name, then by the name of its process.
xcb_window_t findTarget(const std::vector<Client>& clients, const std::string& name, uint32_t owner)
{
    const std::vector<std::string> names = targetNames(name);
    for (const Client& client : clients) {
        if (client.pid != owner && (namesTarget(client.instance, names) || namesTarget(client.windowClass, names)))
            return client.window;
    }
    for (const Client& client : clients) {
        if (client.pid != 0 && client.pid != owner && namesTarget(processName(client.pid), names))
            return client.window;
    }
    return XCB_WINDOW_NONE;
}

// Activates `target` and waits until it is the active window and holds the
// keyboard focus.
bool activate(X11& x, xcb_window_t target, xcb_atom_t netActive)
{
    const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x.c(), x.root(), XCB_CW_EVENT_MASK, &rootEvents);
    const uint32_t targetEvents = XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(x.c(), target, XCB_CW_EVENT_MASK, &targetEvents);

    auto focused = [&] { return x.sameClient(x.focusWindow(), target); };
    if (x.activeWindow(netActive) == target && focused())
        return true;

    // As a pager asks it: source 2, at the current time.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target;
    message.type = netActive;
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x.c(), 0, x.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x.c());

    const long long deadline = nowMs() + kActivateTimeoutMs;
    long long activeSince = -1;
    for (;;) {
        if (x.activeWindow(netActive) == target) {
            const long long now = nowMs();
            if (activeSince < 0)
                activeSince = now;
            if (focused() || now - activeSince >= kFocusGraceMs)
                return true;
        }
        const long long left = deadline - nowMs();
        if (left <= 0 || xcb_connection_has_error(x.c()))
            return false;
        // Woken by the window manager's property change or the focus event;
        // looked at every 5 ms in any case.
        pollfd fd{xcb_get_file_descriptor(x.c()), POLLIN, 0};
        poll(&fd, 1, int(std::min<long long>(left, 5)));
        while (xcb_generic_event_t* event = xcb_poll_for_event(x.c()))
            std::free(event);
    }
}

// Sends Ctrl+V through the XTEST extension. Modifier keys held down (the
// keys of the shortcut that started the transfer may still be down) are let
// go first, so that Shift or Alt never turn it into another shortcut; they
// are not pressed again afterwards, since a key pressed by us that its user
// has meanwhile let go would stay down.
bool sendPaste(X11& x)
{
    xcb_connection_t* c = x.c();
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
    if (!xtest || !xtest->present)
        return false;

    const xcb_setup_t* setup = xcb_get_setup(c);
    const uint8_t minKey = setup->min_keycode, maxKey = setup->max_keycode;
    auto mappingCookie = xcb_get_keyboard_mapping(c, minKey, uint8_t(maxKey - minKey + 1));
    auto modifiersCookie = xcb_get_modifier_mapping(c);
    auto keymapCookie = xcb_query_keymap(c);
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(c, mappingCookie, nullptr));
    Reply<xcb_get_modifier_mapping_reply_t> modifiers(xcb_get_modifier_mapping_reply(c, modifiersCookie, nullptr));
    Reply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, keymapCookie, nullptr));
    if (!mapping || !modifiers || !keymap)
        return false;

    // The first key that carries a symbol, in any column.
    const int perKey = mapping->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int keys = xcb_get_keyboard_mapping_keysyms_length(mapping.get()) / std::max(perKey, 1);
    auto keyOf = [&](std::initializer_list<xcb_keysym_t> wanted) -> xcb_keycode_t {
        for (int column = 0; column < perKey; ++column) {
            for (int k = 0; k < keys; ++k) {
                for (const xcb_keysym_t sym : wanted) {
                    if (syms[k * perKey + column] == sym)
                        return xcb_keycode_t(minKey + k);
                }
            }
        }
        return 0;
    };
    const xcb_keycode_t control = keyOf({0xffe3 /* Control_L */, 0xffe4 /* Control_R */});
    xcb_keycode_t v = keyOf({'v', 'V'});
    if (!v)
        v = 55;  // where V sits on a PC keyboard: a layout without Latin letters
    if (!control)
        return false;

    std::vector<xcb_keycode_t> held;
    const xcb_keycode_t* modifierKeys = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int modifierCount = xcb_get_modifier_mapping_keycodes_length(modifiers.get());
    for (int i = 0; i < modifierCount; ++i) {
        const xcb_keycode_t key = modifierKeys[i];
        if (key && (keymap->keys[key / 8] & (1 << (key % 8)))
            && std::find(held.begin(), held.end(), key) == held.end())
            held.push_back(key);
    }

    auto fake = [&](uint8_t type, xcb_keycode_t key) {
        xcb_test_fake_input(c, type, key, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    };
    for (const xcb_keycode_t key : held)
        fake(XCB_KEY_RELEASE, key);
    fake(XCB_KEY_PRESS, control);
    fake(XCB_KEY_PRESS, v);
    fake(XCB_KEY_RELEASE, v);
    fake(XCB_KEY_RELEASE, control);
    // One round trip: the server has taken every key before we return.
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return sync && !xcb_connection_has_error(c);
}

// The window class as one line: control characters written as escapes.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\%03o", c);
            out += code;
        } else {
            out += char(c);
        }
    }
    return out;
}

int front()
{
    X11 x;
    if (!x.open())
        return 3;
    const auto atoms = x.atoms({"_NET_ACTIVE_WINDOW", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE",
                                "_NET_WM_WINDOW_TYPE_DESKTOP"});
    const xcb_window_t window = x.activeWindow(atoms[0]);
    if (window == XCB_WINDOW_NONE)
        return 1;
    const auto pidCookie = x.askProperty(window, atoms[1], XCB_ATOM_CARDINAL, 1);
    const auto classCookie = x.askProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    const auto typeCookie = x.askProperty(window, atoms[2], XCB_ATOM_ATOM);
    const auto pid = X11::cardinals(x.c(), pidCookie);
    const std::string wmClass = X11::bytes(x.c(), classCookie);
    const auto types = X11::cardinals(x.c(), typeCookie);

    const auto nul = wmClass.find('\0');
    std::string windowClass;
    if (nul != std::string::npos)
        windowClass = wmClass.substr(nul + 1, wmClass.find('\0', nul + 1) - nul - 1);
    if (windowClass.empty())
        windowClass = wmClass.substr(0, nul);
    const bool desktop = std::find(types.begin(), types.end(), atoms[3]) != types.end();
    std::printf("%u\n%s\n%s\n%s\n%s\n", window, pid.empty() ? "" : std::to_string(pid.front()).c_str(),
                desktop ? "desktop" : "", escaped(windowClass).c_str(), lower(escaped(windowClass)).c_str());
    return 0;
}

int paste(uint32_t owner, const std::string& name)
{
    X11 x;
    if (!x.open())
        return 3;
    const auto atoms = x.atoms({"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_ACTIVE_WINDOW"});
    const xcb_window_t target = findTarget(managedWindows(x, atoms[0], atoms[1], atoms[2]), name, owner);
    if (target == XCB_WINDOW_NONE)
        return 2;
    if (!activate(x, target, atoms[3]) || !sendPaste(x))
        return 1;
    std::printf("%u\n", target);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "front") == 0)
        return front();
    if (argc == 4 && std::strcmp(argv[1], "paste") == 0) {
        char* end = nullptr;
        const unsigned long owner = std::strtoul(argv[2], &end, 10);
        if (end == argv[2] || *end)
            return 3;
        return paste(uint32_t(owner), argv[3]);
    }
    std::fprintf(stderr, "usage: quillmark-x11 front\n       quillmark-x11 paste <owner pid> <name>\n");
    return 3;
}
