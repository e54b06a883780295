// SPDX-License-Identifier: GPL-3.0-or-later
// tavik-test-client: one plain X11 window whose title, class, size, position, size hints,
// window type and colour the tests choose, drawn by the server (its background). It maps the window and runs until it is killed
// or the window manager asks it to close (WM_DELETE_WINDOW).
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

struct Size {
    int width = 0;
    int height = 0;
};

struct Options {
    std::string title = "tavik-test-client";
    std::string instance = "tavik-test-client";
    std::string className = "TavikTestClient";
    Size size{400, 300};
    std::optional<std::pair<int, int>> position;
    std::optional<Size> minSize;
    std::optional<Size> maxSize;
    std::optional<Size> increment;
    std::optional<Size> baseSize;
    std::string type = "normal";
    bool pid = true;
    //! 0xRRGGBB; the screen's white when absent.
    std::optional<uint32_t> fill;
};

[[noreturn]] void usage(const char *problem)
{
    std::fprintf(stderr,
                 "tavik-test-client: %s\n"
                 "usage: tavik-test-client [--title TEXT] [--class INSTANCE,CLASS]\n"
                 "         [--size WxH] [--position X,Y] [--min WxH] [--max WxH]\n"
                 "         [--increment WxH] [--base WxH]\n"
                 "         [--type normal|dialog|utility|dock|toolbar|menu|splash|desktop]\n"
                 "         [--fill RRGGBB] [--no-pid]\n",
                 problem);
    std::exit(2);
}

Size parseSize(const char *text)
{
    Size size;
    char end = 0;
    if (std::sscanf(text, "%dx%d%c", &size.width, &size.height, &end) != 2 || size.width < 0
        || size.height < 0)
        usage("a size is WIDTHxHEIGHT");
    return size;
}

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--no-pid") {
            options.pid = false;
            continue;
        }
        if (i + 1 >= argc)
            usage("an option lacks its value");
        const char *value = argv[++i];
        if (option == "--title") {
            options.title = value;
        } else if (option == "--class") {
            const std::string both = value;
            const auto comma = both.find(',');
            if (comma == std::string::npos)
                usage("--class takes INSTANCE,CLASS");
            options.instance = both.substr(0, comma);
            options.className = both.substr(comma + 1);
        } else if (option == "--size") {
            options.size = parseSize(value);
            if (options.size.width == 0 || options.size.height == 0)
                usage("a window cannot be empty");
        } else if (option == "--position") {
            int x = 0;
            int y = 0;
            char end = 0;
            if (std::sscanf(value, "%d,%d%c", &x, &y, &end) != 2)
                usage("a position is X,Y");
            options.position = {x, y};
        } else if (option == "--min") {
            options.minSize = parseSize(value);
        } else if (option == "--max") {
            options.maxSize = parseSize(value);
        } else if (option == "--increment") {
            options.increment = parseSize(value);
        } else if (option == "--base") {
            options.baseSize = parseSize(value);
        } else if (option == "--type") {
            options.type = value;
        } else if (option == "--fill") {
            unsigned int colour = 0;
            char end = 0;
            if (std::strlen(value) != 6 || std::sscanf(value, "%6x%c", &colour, &end) != 1)
                usage("a fill colour is RRGGBB in hexadecimal");
            options.fill = colour;
        } else {
            usage("unknown option");
        }
    }
    return options;
}

void setNormalHints(xcb_connection_t *connection, xcb_window_t window, const Options &options)
{
    xcb_size_hints_t hints{};
    // User-specified size and position, so the window manager keeps them instead of placing
    // the window itself.
    xcb_icccm_size_hints_set_size(&hints, 1, options.size.width, options.size.height);
    if (options.position)
        xcb_icccm_size_hints_set_position(&hints, 1, options.position->first,
                                          options.position->second);
    if (options.minSize)
        xcb_icccm_size_hints_set_min_size(&hints, options.minSize->width, options.minSize->height);
    if (options.maxSize)
        xcb_icccm_size_hints_set_max_size(&hints, options.maxSize->width, options.maxSize->height);
    if (options.increment)
        xcb_icccm_size_hints_set_resize_inc(&hints, options.increment->width,
                                            options.increment->height);
    if (options.baseSize)
        xcb_icccm_size_hints_set_base_size(&hints, options.baseSize->width,
                                           options.baseSize->height);
    xcb_icccm_set_wm_normal_hints(connection, window, &hints);
}

xcb_atom_t windowType(const xcb_ewmh_connection_t &ewmh, const std::string &name)
{
    const std::map<std::string, xcb_atom_t> types = {
        {"normal", ewmh._NET_WM_WINDOW_TYPE_NORMAL},
        {"dialog", ewmh._NET_WM_WINDOW_TYPE_DIALOG},
        {"utility", ewmh._NET_WM_WINDOW_TYPE_UTILITY},
        {"dock", ewmh._NET_WM_WINDOW_TYPE_DOCK},
        {"toolbar", ewmh._NET_WM_WINDOW_TYPE_TOOLBAR},
        {"menu", ewmh._NET_WM_WINDOW_TYPE_MENU},
        {"splash", ewmh._NET_WM_WINDOW_TYPE_SPLASH},
        {"desktop", ewmh._NET_WM_WINDOW_TYPE_DESKTOP},
    };
    const auto found = types.find(name);
    if (found == types.end())
        usage("unknown window type");
    return found->second;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "tavik-test-client: cannot connect to the X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    xcb_screen_t *screen = screens.data;

    xcb_ewmh_connection_t ewmh{};
    if (!xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr)) {
        std::fprintf(stderr, "tavik-test-client: cannot intern the EWMH atoms\n");
        return 1;
    }
    const xcb_atom_t wmProtocols = internAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t wmDeleteWindow = internAtom(connection, "WM_DELETE_WINDOW");

    const xcb_window_t window = xcb_generate_id(connection);
    // On a true-colour screen of depth 24 a pixel is 0xRRGGBB itself.
    const uint32_t background = options.fill && screen->root_depth >= 24 ? *options.fill : screen->white_pixel;
    const uint32_t values[] = {background, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    const int x = options.position ? options.position->first : 0;
    const int y = options.position ? options.position->second : 0;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, x, y,
                      options.size.width, options.size.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    xcb_icccm_set_wm_name(connection, window, XCB_ATOM_STRING, 8, options.title.size(),
                          options.title.data());
    xcb_ewmh_set_wm_name(&ewmh, window, options.title.size(), options.title.data());
    // WM_CLASS is two NUL-terminated strings: instance, then class.
    const std::string wmClass = options.instance + '\0' + options.className + '\0';
    xcb_icccm_set_wm_class(connection, window, wmClass.size(), wmClass.data());
    setNormalHints(connection, window, options);
    xcb_atom_t type = windowType(ewmh, options.type);
    xcb_ewmh_set_wm_window_type(&ewmh, window, 1, &type);
    if (options.pid) {
        // _NET_WM_PID means something only together with the machine it runs on.
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        xcb_icccm_set_wm_client_machine(connection, window, XCB_ATOM_STRING, 8,
                                        std::strlen(host), host);
        xcb_ewmh_set_wm_pid(&ewmh, window, static_cast<uint32_t>(getpid()));
    }
    xcb_icccm_set_wm_protocols(connection, window, wmProtocols, 1,
                               const_cast<xcb_atom_t *>(&wmDeleteWindow));

    xcb_map_window(connection, window);
    xcb_flush(connection);

    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const bool closing = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
            && reinterpret_cast<xcb_client_message_event_t *>(event)->data.data32[0]
                == wmDeleteWindow;
        std::free(event);
        if (closing)
            break;
    }
    xcb_ewmh_connection_wipe(&ewmh);
    xcb_disconnect(connection);
    return 0;
}
