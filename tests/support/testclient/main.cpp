// SPDX-License-Identifier: GPL-3.0-or-later
// tavik-test-client: one plain X11 window whose title, class, size, position, size hints,
// window type and colour the tests choose, drawn by the server (its background). It maps the window and runs until it is killed
// or the window manager asks it to close (WM_DELETE_WINDOW).
// As a clipboard owner it takes CLIPBOARD with the types and bytes it is given (from its window,
// or from a hidden window of no name or class as toolkits and xclip do, its own window then
// shown or not), answering only
// after a delay when asked to and in INCR chunks above a size, each chunk after a pause when
// asked to (a slow owner); as a paste target it converts
// CLIPBOARD on Ctrl+V and writes what it got to a file.
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>
#include <xcb/xcb_keysyms.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    //! CLIPBOARD content to own: (type, bytes) in the order offered.
    std::vector<std::pair<std::string, std::string>> offers;
    //! Who owns CLIPBOARD: "window" (the shown window), "hidden" (a hidden window beside it), "alone" (a hidden window, nothing shown).
    std::string owner = "window";
    //! Conversion requests before this many milliseconds after taking CLIPBOARD go unanswered.
    int answerAfter = 0;
    //! Content larger than this goes in INCR chunks of this size.
    std::optional<size_t> incrAbove;
    //! Each INCR chunk after the first goes this many milliseconds after the requestor took the one before.
    int incrEvery = 0;
    //! INCR chunks written before the transfer stalls for good (0: it never does).
    int incrStallAfter = 0;
    //! Where the bytes of a paste (Ctrl+V) go.
    std::string pasteTo;
    std::string pasteType = "UTF8_STRING";
    //! Each button press on the window is printed on standard output.
    bool printButtons = false;
};

[[noreturn]] void usage(const char *problem)
{
    std::fprintf(stderr,
                 "tavik-test-client: %s\n"
                 "usage: tavik-test-client [--title TEXT] [--class INSTANCE,CLASS]\n"
                 "         [--size WxH] [--position X,Y] [--min WxH] [--max WxH]\n"
                 "         [--increment WxH] [--base WxH]\n"
                 "         [--type normal|dialog|utility|dock|toolbar|menu|splash|desktop]\n"
                 "         [--fill RRGGBB] [--no-pid] [--print-buttons]\n"
                 "         [--offer TYPE:FILE]... [--owner window|hidden|alone]\n"
                 "         [--answer-after MS] [--incr-above BYTES] [--incr-every MS]\n"
                 "         [--incr-stall-after CHUNKS]\n"
                 "         [--paste-to FILE] [--paste-type TYPE]\n",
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
        if (option == "--print-buttons") {
            options.printButtons = true;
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
        } else if (option == "--offer") {
            const std::string both = value;
            const auto colon = both.rfind(':');
            if (colon == std::string::npos || colon == 0)
                usage("--offer takes TYPE:FILE");
            std::ifstream file(both.substr(colon + 1), std::ios::binary);
            if (!file)
                usage("an offered file cannot be read");
            options.offers.emplace_back(both.substr(0, colon), std::string(std::istreambuf_iterator<char>(file), {}));
        } else if (option == "--owner") {
            options.owner = value;
            if (options.owner != "window" && options.owner != "hidden" && options.owner != "alone")
                usage("--owner takes window, hidden or alone");
        } else if (option == "--answer-after") {
            options.answerAfter = std::atoi(value);
        } else if (option == "--incr-above") {
            options.incrAbove = size_t(std::atol(value));
            if (*options.incrAbove == 0)
                usage("an INCR chunk cannot be empty");
        } else if (option == "--incr-every") {
            options.incrEvery = std::atoi(value);
        } else if (option == "--incr-stall-after") {
            options.incrStallAfter = std::atoi(value);
        } else if (option == "--paste-to") {
            options.pasteTo = value;
        } else if (option == "--paste-type") {
            options.pasteType = value;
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

//! One INCR transfer under way: the next chunk goes when the requestor deletes the property.
struct Transfer {
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_atom_t type = XCB_ATOM_NONE;
    std::string data;
    size_t offset = 0;
    int chunksWritten = 0;
    bool done = false;
    //! When the requestor has taken a chunk and the next one waits for its time.
    std::optional<std::chrono::steady_clock::time_point> nextChunk{};
};

struct Clipboard {
    xcb_connection_t *connection = nullptr;
    const Options *options = nullptr;
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t targets = XCB_ATOM_NONE;
    xcb_atom_t incr = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> types;
    std::chrono::steady_clock::time_point ownedSince;
    std::vector<Transfer> transfers;

    void answer(const xcb_selection_request_event_t &request)
    {
        if (std::chrono::steady_clock::now() - ownedSince < std::chrono::milliseconds(options->answerAfter))
            return; // a slow owner: the reader gives up on this request
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = XCB_ATOM_NONE;
        const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        if (request.target == targets) {
            std::vector<xcb_atom_t> list{targets};
            list.insert(list.end(), types.begin(), types.end());
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, list.size(), list.data());
            notify.property = property;
        } else {
            for (size_t i = 0; i < types.size(); ++i) {
                if (types[i] != request.target)
                    continue;
                const std::string &bytes = options->offers[i].second;
                if (options->incrAbove && bytes.size() > *options->incrAbove) {
                    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(connection, request.requestor, XCB_CW_EVENT_MASK, &mask);
                    const uint32_t size = bytes.size();
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, incr, 32, 1, &size);
                    transfers.push_back(Transfer{request.requestor, property, types[i], bytes});
                } else {
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, types[i], 8, bytes.size(), bytes.data());
                }
                notify.property = property;
                break;
            }
        }
        xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
        xcb_flush(connection);
    }

    void propertyDeleted(const xcb_property_notify_event_t &event)
    {
        for (auto it = transfers.begin(); it != transfers.end(); ++it) {
            if (it->requestor != event.window || it->property != event.atom)
                continue;
            if (it->done) {
                transfers.erase(it);
                return;
            }
            // An owner that stops handing its content over (hung, or swapped out).
            if (options->incrStallAfter > 0 && it->chunksWritten >= options->incrStallAfter)
                return;
            if (options->incrEvery > 0) {
                it->nextChunk = std::chrono::steady_clock::now() + std::chrono::milliseconds(options->incrEvery);
                return;
            }
            writeChunk(*it);
            return;
        }
    }

    void writeChunk(Transfer &transfer)
    {
        const size_t length = std::min(*options->incrAbove, transfer.data.size() - transfer.offset);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, transfer.type, 8, length,
                            transfer.data.data() + transfer.offset);
        transfer.offset += length;
        ++transfer.chunksWritten;
        // The empty chunk that ends the transfer has just been written.
        transfer.done = length == 0;
        transfer.nextChunk.reset();
        xcb_flush(connection);
    }

    //! Writes the chunks whose time has come; answers how long until the next one, -1 for none.
    int writeDueChunks()
    {
        const auto now = std::chrono::steady_clock::now();
        int wait = -1;
        for (Transfer &transfer : transfers) {
            if (!transfer.nextChunk)
                continue;
            if (*transfer.nextChunk <= now) {
                writeChunk(transfer);
                continue;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*transfer.nextChunk - now).count();
            wait = wait < 0 ? int(left) : std::min(wait, int(left));
        }
        return wait;
    }
};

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
    const uint32_t values[] = {background, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_PROPERTY_CHANGE
                                               | (options.printButtons ? uint32_t(XCB_EVENT_MASK_BUTTON_PRESS) : 0u)};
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

    if (options.owner != "alone")
        xcb_map_window(connection, window);
    // Nothing names the hidden owner: only the X server knows whose it is.
    xcb_window_t owner = window;
    if (options.owner != "window") {
        owner = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, owner, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
    }

    Clipboard clipboard;
    clipboard.connection = connection;
    clipboard.options = &options;
    clipboard.clipboard = internAtom(connection, "CLIPBOARD");
    clipboard.targets = internAtom(connection, "TARGETS");
    clipboard.incr = internAtom(connection, "INCR");
    const xcb_atom_t pasteProperty = internAtom(connection, "TAVIK_TEST_PASTE");
    const xcb_atom_t pasteType = internAtom(connection, options.pasteType.c_str());
    if (!options.offers.empty()) {
        for (const auto &offer : options.offers)
            clipboard.types.push_back(internAtom(connection, offer.first.c_str()));
        xcb_set_selection_owner(connection, owner, clipboard.clipboard, XCB_CURRENT_TIME);
        clipboard.ownedSince = std::chrono::steady_clock::now();
    }
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    xcb_flush(connection);

    // Woken by the X connection, or by the time of a chunk that waits.
    const auto nextEvent = [&]() -> xcb_generic_event_t * {
        for (;;) {
            if (xcb_generic_event_t *event = xcb_poll_for_event(connection))
                return event;
            if (xcb_connection_has_error(connection))
                return nullptr;
            pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&descriptor, 1, clipboard.writeDueChunks());
            clipboard.writeDueChunks();
        }
    };
    while (xcb_generic_event_t *event = nextEvent()) {
        const uint8_t kind = event->response_type & 0x7f;
        const bool closing = kind == XCB_CLIENT_MESSAGE
            && reinterpret_cast<xcb_client_message_event_t *>(event)->data.data32[0]
                == wmDeleteWindow;
        if (kind == XCB_SELECTION_REQUEST) {
            clipboard.answer(*reinterpret_cast<xcb_selection_request_event_t *>(event));
        } else if (kind == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (notify->state == XCB_PROPERTY_DELETE)
                clipboard.propertyDeleted(*notify);
        } else if (kind == XCB_BUTTON_PRESS && options.printButtons) {
            const auto *press = reinterpret_cast<xcb_button_press_event_t *>(event);
            std::printf("button %d %d %d\n", press->detail, press->event_x, press->event_y);
            std::fflush(stdout);
        } else if (kind == XCB_KEY_PRESS && !options.pasteTo.empty()) {
            const auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
            if ((press->state & XCB_MOD_MASK_CONTROL) && xcb_key_symbols_get_keysym(symbols, press->detail, 0) == 0x76 /* v */) {
                xcb_convert_selection(connection, window, clipboard.clipboard, pasteType, pasteProperty, press->time);
                xcb_flush(connection);
            }
        } else if (kind == XCB_SELECTION_NOTIFY && !options.pasteTo.empty()) {
            const auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(event);
            if (notify->property != XCB_ATOM_NONE) {
                std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
                    xcb_get_property_reply(connection, xcb_get_property(connection, 1, window, notify->property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr),
                    &std::free);
                if (reply) {
                    // Written aside and renamed, so a reader never sees half a paste.
                    const std::string partial = options.pasteTo + ".partial";
                    std::ofstream(partial, std::ios::binary)
                        .write(static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
                    std::rename(partial.c_str(), options.pasteTo.c_str());
                }
            }
        }
        std::free(event);
        if (closing)
            break;
    }
    xcb_key_symbols_free(symbols);
    xcb_ewmh_connection_wipe(&ewmh);
    xcb_disconnect(connection);
    return 0;
}
