// SPDX-License-Identifier: GPL-3.0-or-later
/*
 * tavik-nowplaying-bridge: what an MPRIS player on the session bus is playing, as one JSON object.
 *
 *   tavik-nowplaying-bridge get --now [--no-artwork]
 *   tavik-nowplaying-bridge send <code>        2 play/pause, 4 next, 5 previous
 *
 * The player is the first in name order that plays, else the first that is paused. "get" prints
 * its payload, or "null" when there is none, and exits 0. "send" exits 0 once the player took
 * the command, 1 when there is no player and 2 for a code it does not know. Anything else goes
 * to standard error with a non-zero exit.
 *
 * Tavikly runs this on its main thread with a short time-out, so it links libsystemd alone (no
 * Qt to load) and bounds every bus call. What the players publish is another program's text:
 * names and desktop ids are checked before use, and a cover is read only from a local regular
 * file of bounded size that looks like an image, never from the network. Its source ends in
 * ".cc" so that the media library's "*.cpp" glob leaves it out.
 */
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Answers one request per run, then exits. main() settles the arguments before it touches the bus,
// opens the connection and hands it to get() or send(). Both list the players afresh and let
// choosePlayer() decide, so a command follows the same rule as a reading, with nothing remembered
// between runs. get() then gathers the remaining details of the chosen player and prints them,
// while send() calls one method on it. Replies are read through a cursor that only moves forward,
// so the readers must consume a value whole or leave it untouched for the caller to skip.
constexpr const char *playerPrefix = "org.mpris.MediaPlayer2.";
constexpr const char *playerPath = "/org/mpris/MediaPlayer2";
constexpr const char *playerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char *rootInterface = "org.mpris.MediaPlayer2";
// Each bus call; a player that hangs costs this, not the caller's whole time-out.
constexpr uint64_t callTimeoutUsec = 150 * 1000;
constexpr off_t coverLimit = 4 * 1024 * 1024;

// Holds one reference to a message and drops it at the end of the scope; a null message, left by a
// failed call, is accepted by the unref. Text read from a message points into it, so the readers
// copy it into a std::string before this is destroyed.
struct BusMessage {
    sd_bus_message *message = nullptr;
    ~BusMessage() { sd_bus_message_unref(message); }
};

// sd-bus may allocate the error's texts, so they are freed here. The error has to start as
// SD_BUS_ERROR_NULL, both for the call that fills it and for the free when nothing went wrong.
struct BusError {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~BusError() { sd_bus_error_free(&error); }
};

// Sends what is still queued, closes the connection and releases it. main() owns the only one; the
// functions that take a plain sd_bus pointer borrow it.
struct Bus {
    sd_bus *bus = nullptr;
    ~Bus() { sd_bus_flush_close_unref(bus); }
};

// ^org\.mpris\.MediaPlayer2\.[A-Za-z0-9_.-]+$
bool isPlayerName(const char *name)
{
    const size_t prefix = std::strlen(playerPrefix);
    // The bare prefix with nothing after it is refused too.
    if (std::strncmp(name, playerPrefix, prefix) != 0 || name[prefix] == '\0')
        return false;
    // Dots are allowed after the prefix, so a name with an instance part such as
    // "org.mpris.MediaPlayer2.vlc.instance42" passes.
    for (const char *c = name + prefix; *c; ++c) {
        const bool allowed = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_'
            || *c == '.' || *c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

// As a desktop-file id must be (DesktopId::isValid): a plain file name, no leading dot.
bool isDesktopEntryName(const std::string &entry)
{
    // The empty test comes first because front() on an empty string is undefined.
    return !entry.empty() && entry.front() != '.' && entry.find('/') == std::string::npos;
}

std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    // The bytes must be unsigned: as signed values, those of a multi-byte UTF-8 character would be
    // negative, fall below 0x20 and be escaped one by one. Taken as unsigned, they pass through
    // unchanged.
    for (const unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

std::string jsonNumber(double value)
{
    char text[64];
    // Seventeen significant digits are enough for a reader to get the same double back, and %g
    // drops trailing zeros, so 213.5 is written as 213.5.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string base64(const std::string &bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each started group of three bytes gives four characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The cast to uint8_t comes before the widening, since a negative char would otherwise
        // spread its sign over the upper bits of the group.
        const uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    // The loop stops with zero, one or two bytes left. One byte gives two characters and "==", so
    // "M" becomes "TQ=="; two bytes give three characters and one "="; with none left neither
    // branch runs.
    if (i + 1 == bytes.size()) {
        const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

bool looksLikeImage(const std::string &bytes)
{
    // The length is compared before the bytes, so a file shorter than the signature is not read
    // past its end. The size is passed explicitly, and the offset serves WebP, whose tag follows
    // "RIFF" and a four-byte length.
    const auto startsWith = [&bytes](const char *magic, size_t size, size_t at = 0) {
        return bytes.size() >= at + size && std::memcmp(bytes.data() + at, magic, size) == 0;
    };
    return startsWith("\x89PNG\r\n\x1a\n", 8) || startsWith("\xff\xd8\xff", 3) || startsWith("GIF87a", 6)
        || startsWith("GIF89a", 6) || (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8)) || startsWith("BM", 2);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // No digit has this value, so callers can test for a sign instead of needing a second result.
    return -1;
}

// The local path of a file URL ("file:///…" or "file://localhost/…"); nothing for any other.
std::optional<std::string> localPath(const std::string &url)
{
    std::string rest;
    if (url.rfind("file:///", 0) == 0)
        rest = url.substr(7);
    else if (url.rfind("file://localhost/", 0) == 0)
        rest = url.substr(16);
    else
        return std::nullopt;
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // Unescaped, these start a query or a fragment in a URL; a file name that holds one has to
        // write it as %3F or %23.
        if (rest[i] == '?' || rest[i] == '#')
            return std::nullopt;
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both digits must lie inside the text. For "%20" they are 2 and 0, giving 2 * 16 + 0 =
        // 32, a space; a cut-off or non-hexadecimal escape leaves low at -1 and the whole URL is
        // refused.
        const int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(rest[i + 2]) : -1;
        // %00 is refused because a zero byte would end the path early once it is passed on as a C
        // string.
        if (low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        path += char(high * 16 + low);
        // Steps over the two digits; the loop's own increment then moves past the last of them.
        i += 2;
    }
    return path;
}

/*
 * The cover at a player's file URL, read as Tavikly reads any file from outside: the path is
 * examined first and only a regular file within the bound is opened, without blocking, and
 * examined again once open, so a FIFO or device put there in between is refused as well.
 */
std::optional<std::string> readCover(const std::string &url)
{
    const std::optional<std::string> path = localPath(url);
    if (!path)
        return std::nullopt;
    struct stat info {};
    if (::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > coverLimit)
        return std::nullopt;
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal device from becoming the controlling one.
    const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    // This check uses the open descriptor, so it describes the very file that will be read,
    // whatever the path names by now.
    bool readable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= coverLimit;
    while (readable) {
        char chunk[64 * 1024];
        // Allows one byte more than the limit, which tells a file that ends at the limit from one
        // that goes on. At exactly 4194304 bytes the next read asks for one byte, gets none and
        // the cover is kept; if that byte arrives, want becomes 0 and the cover is refused.
        const size_t want = std::min<size_t>(sizeof chunk, size_t(coverLimit) + 1 - bytes.size());
        if (want == 0) {
            readable = false; // grew past the bound while read
            break;
        }
        const ssize_t got = ::read(fd, chunk, want);
        // A signal interrupted the read before any data came, so the same read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            readable = false;
        // Zero is the end of the file and leaves readable true; an error has already cleared it
        // above.
        if (got <= 0)
            break;
        bytes.append(chunk, size_t(got));
    }
    ::close(fd);
    // An empty file ends up here as well, since it matches no signature.
    if (!readable || !looksLikeImage(bytes))
        return std::nullopt;
    return bytes;
}

// One player's state as its replies gave it. Times are in seconds, converted from the microseconds
// that MPRIS uses. An absent optional leaves its key out of the JSON, whereas the title is written
// even when empty.
struct Player {
    std::string name;
    std::string status;
    std::string title;
    std::vector<std::string> artists;
    std::optional<std::string> album;
    std::optional<double> duration;
    std::optional<double> elapsed;
    std::optional<std::string> artUrl;
};

// Reads a variant holding a number of any integer or floating type.
std::optional<double> readNumber(sd_bus_message *m)
{
    char type = 0;
    const char *contents = nullptr;
    // Peeking does not move the cursor. It yields the signature of the value inside the variant,
    // which is needed to enter it.
    if (sd_bus_message_peek_type(m, &type, &contents) <= 0 || type != SD_BUS_TYPE_VARIANT || !contents)
        return std::nullopt;
    std::optional<double> value;
    if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents) < 0)
        return std::nullopt;
    switch (contents[0]) {
    case SD_BUS_TYPE_INT64: { int64_t v; if (sd_bus_message_read_basic(m, 'x', &v) >= 0) value = double(v); break; }
    case SD_BUS_TYPE_UINT64: { uint64_t v; if (sd_bus_message_read_basic(m, 't', &v) >= 0) value = double(v); break; }
    case SD_BUS_TYPE_INT32: { int32_t v; if (sd_bus_message_read_basic(m, 'i', &v) >= 0) value = double(v); break; }
    case SD_BUS_TYPE_UINT32: { uint32_t v; if (sd_bus_message_read_basic(m, 'u', &v) >= 0) value = double(v); break; }
    case SD_BUS_TYPE_DOUBLE: { double v; if (sd_bus_message_read_basic(m, 'd', &v) >= 0) value = v; break; }
    // A value of another type still has to be consumed, because a container can be left only once
    // its content has been read.
    default: sd_bus_message_skip(m, contents);
    }
    sd_bus_message_exit_container(m);
    return value;
}

std::optional<std::string> readString(sd_bus_message *m)
{
    char type = 0;
    const char *contents = nullptr;
    if (sd_bus_message_peek_type(m, &type, &contents) <= 0 || type != SD_BUS_TYPE_VARIANT || !contents)
        return std::nullopt;
    if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents) < 0)
        return std::nullopt;
    std::optional<std::string> value;
    // An object path is accepted as text too; the read must then name the type actually present.
    if (std::strcmp(contents, "s") == 0 || std::strcmp(contents, "o") == 0) {
        const char *text = nullptr;
        if (sd_bus_message_read_basic(m, contents[0], &text) >= 0 && text)
            value = text;
    } else {
        sd_bus_message_skip(m, contents);
    }
    sd_bus_message_exit_container(m);
    return value;
}

// xesam:artist is a list of names; a few players send one name alone.
std::vector<std::string> readStrings(sd_bus_message *m)
{
    char type = 0;
    const char *contents = nullptr;
    if (sd_bus_message_peek_type(m, &type, &contents) <= 0 || type != SD_BUS_TYPE_VARIANT || !contents)
        return {};
    // Handed over before the variant is entered, because readString() peeks and enters it itself.
    if (std::strcmp(contents, "s") == 0) {
        const std::optional<std::string> one = readString(m);
        return one ? std::vector<std::string>{*one} : std::vector<std::string>{};
    }
    std::vector<std::string> values;
    if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents) < 0)
        return {};
    if (std::strcmp(contents, "as") == 0 && sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "s") >= 0) {
        const char *text = nullptr;
        // The read returns 0 at the end of the array, and an empty list simply gives no names.
        while (sd_bus_message_read_basic(m, 's', &text) > 0)
            values.emplace_back(text);
        sd_bus_message_exit_container(m);
    } else {
        sd_bus_message_skip(m, contents);
    }
    sd_bus_message_exit_container(m);
    return values;
}

// Walks an a{sv}, handing each key to visit, which reads or skips the value.
template<typename Visit>
bool readDictionary(sd_bus_message *m, Visit visit)
{
    // The visitor returns true once it has consumed the value and false if it left it untouched,
    // in which case it is skipped here. Reporting false after reading part of a value would put
    // the cursor out of step. When this function itself fails, the containers stay open.
    if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "{sv}") < 0)
        return false;
    for (;;) {
        const int entered = sd_bus_message_enter_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv");
        if (entered < 0)
            return false;
        // Zero means that no entry is left in the array, which is the normal way out.
        if (entered == 0)
            break;
        const char *key = nullptr;
        if (sd_bus_message_read_basic(m, 's', &key) < 0)
            return false;
        if (!visit(std::string(key)) && sd_bus_message_skip(m, "v") < 0)
            return false;
        if (sd_bus_message_exit_container(m) < 0)
            return false;
    }
    return sd_bus_message_exit_container(m) >= 0;
}

bool readMetadata(sd_bus_message *m, Player &player)
{
    char type = 0;
    const char *contents = nullptr;
    // The type is checked before anything is entered, so on a mismatch the value is still whole.
    // readDictionary() then skips it, and the player is kept without a title or the other track
    // details.
    if (sd_bus_message_peek_type(m, &type, &contents) <= 0 || type != SD_BUS_TYPE_VARIANT || !contents
        || std::strcmp(contents, "a{sv}") != 0)
        return false;
    if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, "a{sv}") < 0)
        return false;
    const bool read = readDictionary(m, [&](const std::string &key) {
        if (key == "xesam:title") {
            player.title = readString(m).value_or("");
            return true;
        }
        if (key == "xesam:artist") {
            player.artists = readStrings(m);
            return true;
        }
        if (key == "xesam:album") {
            player.album = readString(m);
            return true;
        }
        if (key == "mpris:length") {
            // A length of zero or less counts as unknown. 240000000 microseconds become 240
            // seconds.
            if (const std::optional<double> length = readNumber(m); length && *length > 0)
                player.duration = *length / 1e6;
            return true;
        }
        if (key == "mpris:artUrl") {
            player.artUrl = readString(m);
            return true;
        }
        // Keys not used here are left to readDictionary() to skip.
        return false;
    });
    return sd_bus_message_exit_container(m) >= 0 && read;
}

std::optional<Player> readPlayer(sd_bus *bus, const std::string &name)
{
    BusError error;
    BusMessage reply;
    // One GetAll brings status, track and position together, so they describe the same moment and
    // cost at most one time-out. A player that fails to answer gives no value, and choosePlayer()
    // moves on to the next.
    if (sd_bus_call_method(bus, name.c_str(), playerPath, "org.freedesktop.DBus.Properties", "GetAll", &error.error,
                           &reply.message, "s", playerInterface)
        < 0)
        return std::nullopt;
    Player player;
    player.name = name;
    // The visitor reads from the same message that readDictionary() is walking; the two share its
    // cursor.
    const bool read = readDictionary(reply.message, [&](const std::string &key) {
        if (key == "PlaybackStatus") {
            player.status = readString(reply.message).value_or("");
            return true;
        }
        if (key == "Metadata")
            return readMetadata(reply.message, player);
        if (key == "Position") {
            // Zero is a valid position, at the start of a track, unlike a zero length.
            if (const std::optional<double> position = readNumber(reply.message); position && *position >= 0)
                player.elapsed = *position / 1e6;
            return true;
        }
        return false;
    });
    if (!read)
        return std::nullopt;
    return player;
}

// Some players (mpv's plugin) leave the position out of GetAll and answer it alone.
std::optional<double> position(sd_bus *bus, const std::string &name)
{
    BusError error;
    BusMessage reply;
    if (sd_bus_call_method(bus, name.c_str(), playerPath, "org.freedesktop.DBus.Properties", "Get", &error.error,
                           &reply.message, "ss", playerInterface, "Position")
        < 0)
        return std::nullopt;
    const std::optional<double> microseconds = readNumber(reply.message);
    // Only a missing, non-numeric or negative answer counts as no position, the same rule as in
    // readPlayer().
    if (!microseconds || *microseconds < 0)
        return std::nullopt;
    return *microseconds / 1e6;
}

std::optional<std::string> desktopEntry(sd_bus *bus, const std::string &name)
{
    BusError error;
    BusMessage reply;
    // The entry belongs to the root interface, so the GetAll on the player interface does not
    // include it and it takes a call of its own.
    if (sd_bus_call_method(bus, name.c_str(), playerPath, "org.freedesktop.DBus.Properties", "Get", &error.error,
                           &reply.message, "ss", rootInterface, "DesktopEntry")
        < 0)
        return std::nullopt;
    return readString(reply.message);
}

std::optional<uint32_t> ownerPid(sd_bus *bus, const std::string &name)
{
    BusError error;
    BusMessage reply;
    // The bus itself answers this, not the player, so a player that hangs does not hold it up.
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetConnectionUnixProcessID", &error.error, &reply.message, "s", name.c_str())
        < 0)
        return std::nullopt;
    uint32_t pid = 0;
    if (sd_bus_message_read(reply.message, "u", &pid) < 0)
        return std::nullopt;
    return pid;
}

// The players on the bus in name order; false (and a line on standard error) when the bus
// cannot be asked.
bool listPlayers(sd_bus *bus, std::vector<std::string> &names)
{
    BusError error;
    BusMessage reply;
    const int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "ListNames", &error.error, &reply.message, "");
    if (r < 0) {
        // The error may carry no text; the negative return value is then an errno to describe
        // instead.
        std::fprintf(stderr, "cannot list the session bus's names: %s\n",
                     error.error.message ? error.error.message : std::strerror(-r));
        return false;
    }
    if (sd_bus_message_enter_container(reply.message, SD_BUS_TYPE_ARRAY, "s") < 0)
        return false;
    const char *name = nullptr;
    while (sd_bus_message_read_basic(reply.message, 's', &name) > 0) {
        // ListNames also returns unique names such as ":1.42" and services of other kinds, which
        // fail this test.
        if (isPlayerName(name))
            names.emplace_back(name);
    }
    // The bus promises no order. Sorting makes the choice repeatable, so that a later "send" picks
    // the same player as "get" as long as the players' states have not changed.
    std::sort(names.begin(), names.end());
    return true;
}

// The first player that plays, else the first that is paused.
std::optional<Player> choosePlayer(sd_bus *bus, const std::vector<std::string> &names)
{
    std::optional<Player> paused;
    // Players are asked one after another, so those that hang add up: three of them cost about 450
    // ms before the next one is reached.
    for (const std::string &name : names) {
        std::optional<Player> player = readPlayer(bus, name);
        if (!player)
            continue;
        // The first playing one ends the search and the rest are not asked. With a paused, b
        // stopped and c playing the result is c; without c it is a.
        if (player->status == "Playing")
            return player;
        if (player->status == "Paused" && !paused)
            paused = std::move(player);
    }
    return paused;
}

std::string payload(sd_bus *bus, const Player &player, bool withArtwork)
{
    std::string json = "{\"playing\":";
    json += player.status == "Playing" ? "true" : "false";
    json += ",\"title\":" + jsonString(player.title);
    if (!player.artists.empty()) {
        std::string joined;
        // The separator goes in only once there is text before it, so "A" and "B" give "A, B". An
        // empty list leaves the key out altogether.
        for (const std::string &artist : player.artists)
            joined += (joined.empty() ? "" : ", ") + artist;
        json += ",\"artist\":" + jsonString(joined);
    }
    if (player.album)
        json += ",\"album\":" + jsonString(*player.album);
    if (player.duration)
        json += ",\"duration\":" + jsonNumber(*player.duration);
    if (player.elapsed)
        json += ",\"elapsedTime\":" + jsonNumber(*player.elapsed);
    // The process and the desktop entry are asked for the chosen player only, so these two calls
    // are made once however many players there are. A failure just leaves out the key.
    if (const std::optional<uint32_t> pid = ownerPid(bus, player.name))
        json += ",\"processIdentifier\":" + std::to_string(*pid);
    // The name is checked before the suffix is added: "mpv" becomes "mpv.desktop", while an entry
    // with a slash is left out.
    if (const std::optional<std::string> entry = desktopEntry(bus, player.name); entry && isDesktopEntryName(*entry))
        json += ",\"bundleIdentifier\":" + jsonString(*entry + ".desktop");
    // Without artwork the cover file is not even opened. The base64 alphabet holds nothing that
    // JSON needs escaped, so the text goes in as it is.
    if (withArtwork && player.artUrl) {
        if (const std::optional<std::string> cover = readCover(*player.artUrl))
            json += ",\"artworkData\":\"" + base64(*cover) + "\"";
    }
    return json + "}";
}

int usage()
{
    std::fputs("usage: tavik-nowplaying-bridge get --now [--no-artwork] | send <code>\n", stderr);
    return 2;
}

int get(sd_bus *bus, bool withArtwork)
{
    std::vector<std::string> names;
    if (!listPlayers(bus, names))
        return 1;
    std::optional<Player> player = choosePlayer(bus, names);
    // The second call is spent only when GetAll gave no position, and it too may come back empty.
    if (player && !player->elapsed)
        player->elapsed = position(bus, player->name);
    const std::string out = player ? payload(bus, *player, withArtwork) : "null";
    std::fputs(out.c_str(), stdout);
    std::fputc('\n', stdout);
    // Standard output is buffered, so a failed write may show only at the flush; the exit code has
    // to reflect it.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int send(sd_bus *bus, const char *method)
{
    std::vector<std::string> names;
    if (!listPlayers(bus, names))
        return 1;
    // The choice is made again here, so the command follows the players' present state and not
    // what an earlier "get" printed.
    const std::optional<Player> player = choosePlayer(bus, names);
    if (!player) {
        std::fputs("no media player is playing or paused\n", stderr);
        return 1;
    }
    BusError error;
    BusMessage reply;
    // The empty signature means that the method takes no arguments. The call waits for the reply,
    // so a refusal or a time-out reaches the exit code.
    const int r = sd_bus_call_method(bus, player->name.c_str(), playerPath, playerInterface, method, &error.error,
                                     &reply.message, "");
    if (r < 0) {
        std::fprintf(stderr, "%s refused %s: %s\n", player->name.c_str(), method,
                     error.error.message ? error.error.message : std::strerror(-r));
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    bool withArtwork = true;
    // Stays null for "get"; this alone decides at the end which of the two requests runs.
    const char *method = nullptr;
    if (args.size() >= 2 && args[0] == "get" && args[1] == "--now" && args.size() <= 3) {
        if (args.size() == 3) {
            if (args[2] != "--no-artwork")
                return usage();
            withArtwork = false;
        }
    } else if (args.size() == 2 && args[0] == "send") {
        // Only these codes are turned into method names, so text from the command line does not
        // itself become a bus call.
        if (args[1] == "2")
            method = "PlayPause";
        else if (args[1] == "4")
            method = "Next";
        else if (args[1] == "5")
            method = "Previous";
        else {
            std::fprintf(stderr, "unsupported command %s\n", args[1].c_str());
            return 2;
        }
    } else {
        return usage();
    }

    // Declared in main() so that it outlives every reply read through it.
    Bus bus;
    if (const int r = sd_bus_open_user(&bus.bus); r < 0) {
        std::fprintf(stderr, "cannot reach the session bus: %s\n", std::strerror(-r));
        return 1;
    }
    // Set before the first call, because it applies to the calls made on this connection from then
    // on.
    sd_bus_set_method_call_timeout(bus.bus, callTimeoutUsec);
    return method ? send(bus.bus, method) : get(bus.bus, withArtwork);
}
