// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/X11SystemWorkspace.h"

#include "bundle/Bundle.h"
#include "workspace/DesktopEntry.h"
#include "workspace/DesktopEntryCache.h"
#include "workspace/GioLaunching.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

// Lists running applications from the window manager's client list, launches desktop entries,
// opens URLs and raises an application's windows. The constructor only sends the atom requests;
// Private::ready() collects the answers and has to succeed before an EWMH query, since those
// queries use the atoms. For a listing, each window becomes a WindowFacts, windows are grouped by
// owner, and EntryIndex matches the first window of a group to a desktop entry. Launching and URL
// opening go through GIO and do not use the X connection here, so they do not depend on ready().
Q_DECLARE_LOGGING_CATEGORY(lcWorkspace)

namespace
{
// What one managed window tells about its owner.
struct WindowFacts {
    xcb_window_t window = XCB_WINDOW_NONE;
    // Empty when the window has no _NET_WM_PID. The number alone does not identify a process:
    // runningApplications() also compares machine with this host.
    std::optional<quint32> pid;
    QString machine;
    // The two strings of WM_CLASS; both stay empty when the property cannot be read.
    QString instance;
    QString className;
    bool listedInTaskbar = false;
};

// Desktop entries by id, the first folder holding an id winning, deleted entries left out.
struct EntryIndex {
    QList<DesktopEntry> entries;
    // Holds positions in entries rather than pointers, because the list may reallocate while it is
    // being built.
    QHash<QString, qsizetype> byId;

    static EntryIndex build(const QList<QUrl> &folders, DesktopEntryCache &cache)
    {
        EntryIndex index;
        QSet<QString> seen;
        for (const QUrl &folder : folders) {
            const QDir dir(folder.toLocalFile());
            const QStringList names = X11SystemWorkspace::desktopEntryNames(dir);
            for (const QString &name : names) {
                if (seen.contains(name))
                    continue;
                const auto entry = cache.entry(dir.filePath(name));
                if (!entry)
                    continue;
                // Marked before the deleted test, so a deleted entry in an earlier folder also
                // hides the entry of that name in later ones. A file the cache gives no entry for
                // is not marked, and a later folder may still supply the name.
                seen.insert(name);
                if (entry->deleted)
                    continue;
                // The size before the append is the position the entry is about to take: 0 for the
                // first one.
                index.byId.insert(entry->id, index.entries.size());
                index.entries.append(*entry);
            }
        }
        return index;
    }

    // The result points into entries, so it is valid only while this index lives unchanged. An
    // explicit StartupWMClass anywhere beats a match by file name; null means neither matched.
    [[nodiscard]] const DesktopEntry *find(const WindowFacts &facts) const
    {
        for (const QString &wmClass : {facts.className, facts.instance}) {
            if (wmClass.isEmpty())
                continue;
            // Entries stand in folder order, so when several claim the same class the one from the
            // earliest folder wins.
            for (const DesktopEntry &entry : entries) {
                if (entry.startupWMClass == wmClass)
                    return &entry;
            }
        }
        // For class "Foo" and instance "bar" the names tried are Foo, foo, bar and bar again; the
        // first id found in byId ends the search.
        for (const QString &name : {facts.className, facts.className.toLower(), facts.instance, facts.instance.toLower()}) {
            // The class is any client's text: only a plain file name may be looked up.
            const QString id = DesktopId::forBundleIdentifier(name);
            if (name.isEmpty() || !DesktopId::isValid(id))
                continue;
            if (const auto found = byId.constFind(id); found != byId.constEnd())
                return &entries.at(*found);
        }
        return nullptr;
    }
};

QString localHostName()
{
    // Zero-filled and one byte longer than gethostname may write, so the text is terminated even
    // if the name is cut. If the call fails the result is empty, and then only windows that name
    // no machine count as local.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return QString::fromLocal8Bit(host);
}
} // namespace

struct X11SystemWorkspace::Private {
    std::shared_ptr<XcbConnection> shared;
    // Borrowed from shared, which keeps it open; never disconnected here.
    xcb_connection_t *connection = nullptr;
    int screen = 0;
    xcb_ewmh_connection_t ewmh{};
    // The atoms' names go to the server as the workspace is made; the answers are read when
    // first needed, so the start does not wait for them.
    xcb_intern_atom_cookie_t *pendingAtoms = nullptr;
    // Stays false when there was no display, because pendingAtoms is then never set.
    bool atomsRead = false;

    // The first call may wait for the server; later ones return the remembered result. xcb frees
    // the cookie array while reading the replies, whether or not they succeed, so the pointer is
    // cleared and must not be passed again.
    bool ready()
    {
        if (pendingAtoms) {
            atomsRead = xcb_ewmh_init_atoms_replies(&ewmh, pendingAtoms, nullptr);
            pendingAtoms = nullptr;
        }
        return atomsRead;
    }
    DesktopEntryCache entries;
    GioLaunching gio;

    // Reply functions take an error out-parameter so that errors (a window that went away
    // between two requests) are dropped here instead of piling up in the event queue.
    template<typename Reply, typename Cookie, typename Function>
    bool fetch(Function function, Cookie cookie, Reply *reply)
    {
        xcb_generic_error_t *error = nullptr;
        const bool ok = function(&ewmh, cookie, reply, &error);
        // Still null when there was no error, which free() accepts.
        std::free(error);
        return ok;
    }

    // With stacking the order is bottom to top, which activate() relies on; otherwise it is the
    // window manager's client list order. A failed request gives an empty list, the same as having
    // no windows.
    std::vector<xcb_window_t> windowList(bool stacking)
    {
        xcb_ewmh_get_windows_reply_t reply{};
        const auto cookie = stacking ? xcb_ewmh_get_client_list_stacking(&ewmh, screen) : xcb_ewmh_get_client_list(&ewmh, screen);
        if (!fetch(stacking ? xcb_ewmh_get_client_list_stacking_reply : xcb_ewmh_get_client_list_reply, cookie, &reply))
            return {};
        // Copied out first, because reply.windows points into memory that the wipe frees.
        std::vector<xcb_window_t> windows(reply.windows, reply.windows + reply.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&reply);
        return windows;
    }

    // Sends all six requests before reading any reply, so a window costs about one round trip
    // instead of six. Each cookie is redeemed below even when its answer is an error, as when the
    // window has just closed; the matching fact then keeps its default.
    WindowFacts facts(xcb_window_t window)
    {
        const auto pidCookie = xcb_ewmh_get_wm_pid(&ewmh, window);
        const auto machineCookie = xcb_icccm_get_wm_client_machine(connection, window);
        const auto classCookie = xcb_icccm_get_wm_class(connection, window);
        const auto typeCookie = xcb_ewmh_get_wm_window_type(&ewmh, window);
        const auto stateCookie = xcb_ewmh_get_wm_state(&ewmh, window);
        const auto transientCookie = xcb_icccm_get_wm_transient_for(connection, window);

        WindowFacts facts;
        facts.window = window;
        xcb_generic_error_t *error = nullptr;
        uint32_t pid = 0;
        if (xcb_ewmh_get_wm_pid_reply(&ewmh, pidCookie, &pid, &error))
            facts.pid = pid;
        // Frees the error and sets the pointer back to null in one step, so the next reply starts
        // clean and nothing is freed twice.
        std::free(std::exchange(error, nullptr));

        xcb_icccm_get_text_property_reply_t machine{};
        if (xcb_icccm_get_wm_client_machine_reply(connection, machineCookie, &machine, &error)) {
            // The length is passed because a text property is not NUL-terminated.
            facts.machine = QString::fromLocal8Bit(machine.name, machine.name_len);
            xcb_icccm_get_text_property_reply_wipe(&machine);
        }
        std::free(std::exchange(error, nullptr));

        xcb_icccm_get_wm_class_reply_t wmClass{};
        if (xcb_icccm_get_wm_class_reply(connection, classCookie, &wmClass, &error)) {
            // fromLocal8Bit copies the strings, so they outlive the wipe below.
            facts.instance = QString::fromLocal8Bit(wmClass.instance_name);
            facts.className = QString::fromLocal8Bit(wmClass.class_name);
            xcb_icccm_get_wm_class_reply_wipe(&wmClass);
        }
        std::free(std::exchange(error, nullptr));

        xcb_ewmh_get_atoms_reply_t types{};
        // Has three states: normal, not normal, or empty when the property is missing or names no
        // known type. Only the empty state lets the transient hint decide.
        std::optional<bool> normalByType;
        if (xcb_ewmh_get_wm_window_type_reply(&ewmh, typeCookie, &types, &error)) {
            normalByType = typeIsNormal(types);
            xcb_ewmh_get_atoms_reply_wipe(&types);
        }
        std::free(std::exchange(error, nullptr));

        bool skipTaskbar = false;
        xcb_ewmh_get_atoms_reply_t state{};
        if (xcb_ewmh_get_wm_state_reply(&ewmh, stateCookie, &state, &error)) {
            skipTaskbar = std::find(state.atoms, state.atoms + state.atoms_len, ewmh._NET_WM_STATE_SKIP_TASKBAR)
                != state.atoms + state.atoms_len;
            xcb_ewmh_get_atoms_reply_wipe(&state);
        }
        std::free(std::exchange(error, nullptr));

        xcb_window_t transientFor = XCB_WINDOW_NONE;
        // A hint that names no window counts as no hint, so such a window is still treated as
        // normal.
        const bool transient = xcb_icccm_get_wm_transient_for_reply(connection, transientCookie, &transientFor, &error)
            && transientFor != XCB_WINDOW_NONE;
        std::free(std::exchange(error, nullptr));

        // Without a type it names, a window is normal unless it is transient (then a dialog).
        const bool normal = normalByType.value_or(!transient);
        facts.listedInTaskbar = normal && !skipTaskbar;
        return facts;
    }

    // The first type in the list that EWMH defines decides.
    std::optional<bool> typeIsNormal(const xcb_ewmh_get_atoms_reply_t &types) const
    {
        // Every type listed here means "not normal". Types in neither this list nor NORMAL are
        // skipped: an unknown type followed by NORMAL gives true, while DIALOG followed by NORMAL
        // gives false.
        const xcb_atom_t known[] = {
            ewmh._NET_WM_WINDOW_TYPE_DESKTOP, ewmh._NET_WM_WINDOW_TYPE_DOCK, ewmh._NET_WM_WINDOW_TYPE_TOOLBAR,
            ewmh._NET_WM_WINDOW_TYPE_MENU, ewmh._NET_WM_WINDOW_TYPE_UTILITY, ewmh._NET_WM_WINDOW_TYPE_SPLASH,
            ewmh._NET_WM_WINDOW_TYPE_DIALOG, ewmh._NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
            ewmh._NET_WM_WINDOW_TYPE_POPUP_MENU, ewmh._NET_WM_WINDOW_TYPE_TOOLTIP,
            ewmh._NET_WM_WINDOW_TYPE_NOTIFICATION, ewmh._NET_WM_WINDOW_TYPE_COMBO, ewmh._NET_WM_WINDOW_TYPE_DND,
        };
        for (uint32_t i = 0; i < types.atoms_len; ++i) {
            if (types.atoms[i] == ewmh._NET_WM_WINDOW_TYPE_NORMAL)
                return true;
            if (std::find(std::begin(known), std::end(known), types.atoms[i]) != std::end(known))
                return false;
        }
        // Reached with an empty list or one of unknown types only; facts() then falls back to the
        // transient hint.
        return std::nullopt;
    }

    // XCB_WINDOW_NONE when the request fails, since active is then left as it was.
    xcb_window_t activeWindow()
    {
        xcb_window_t active = XCB_WINDOW_NONE;
        fetch(xcb_ewmh_get_active_window_reply, xcb_ewmh_get_active_window(&ewmh, screen), &active);
        return active;
    }

    // Errors of requests without replies arrive as events, and are dropped.
    void drainEvents() { shared->takeEvents(); }
};

X11SystemWorkspace::X11SystemWorkspace(const XcbDisplay &display)
    : d(std::make_unique<Private>())
{
    d->shared = display.requests();
    d->connection = d->shared->get();
    d->screen = d->shared->screenNumber();
    // Returning here leaves pendingAtoms null, so ready() stays false: listings are empty and
    // activate() fails, while the object itself remains usable.
    if (d->shared->hasError()) {
        qCInfo(lcWorkspace, "No X display: running applications are not listed");
        return;
    }
    d->pendingAtoms = xcb_ewmh_init_atoms(d->connection, &d->ewmh);
    // Sends the requests now; otherwise they could sit in xcb's output buffer until something
    // first waits for a reply.
    xcb_flush(d->connection);
}

X11SystemWorkspace::~X11SystemWorkspace()
{
    // Calling ready() also collects atom replies nobody has asked for yet, which frees their
    // cookies. The connection is still open, because d is destroyed only after this body.
    if (d->ready())
        xcb_ewmh_connection_wipe(&d->ewmh);
}

QList<WorkspaceApplication> X11SystemWorkspace::runningApplications() const
{
    if (!d->ready())
        return {};
    // Applications come out in the order in which their first window appears in this list.
    const std::vector<xcb_window_t> clients = d->windowList(false);
    const QString host = localHostName();
    const qint64 ownPid = getpid();

    QList<WorkspaceApplication> applications;
    QList<WindowFacts> firstWindows; // of each application, for its identity
    QHash<QString, qsizetype> byOwner;
    for (const xcb_window_t window : clients) {
        const WindowFacts facts = d->facts(window);
        // A pid means something only on the machine that set it.
        const bool local = facts.pid && (facts.machine.isEmpty() || facts.machine == host);
        // Gives keys such as "pid:4242", or "class:" with machine, instance and class. The line
        // breaks keep the parts apart, so "ab" with "c" and "a" with "bc" make different keys. A
        // window with a pid from another machine is grouped by class.
        const QString owner = local ? QStringLiteral("pid:") + QString::number(*facts.pid)
                                    : QStringLiteral("class:") + facts.machine + u'\n' + facts.instance + u'\n' + facts.className;
        qsizetype position = byOwner.value(owner, -1);
        if (position < 0) {
            WorkspaceApplication application;
            // 0 stands for an owner whose process on this machine is not known.
            application.processIdentifier = local ? *facts.pid : 0;
            // Starts as accessory and is raised to regular below by the first window that belongs
            // in the taskbar; no later window lowers it again.
            application.activationPolicy = WorkspaceApplication::ActivationPolicy::accessory;
            application.windowClass = facts.className;
            position = applications.size();
            byOwner.insert(owner, position);
            applications.append(application);
            // Appended in step with applications, so the same position in both lists means the
            // same application.
            firstWindows.append(facts);
        }
        // Taken only after the append above, which may move the list's elements.
        WorkspaceApplication &application = applications[position];
        application.windows.append(window);
        if (facts.listedInTaskbar)
            application.activationPolicy = WorkspaceApplication::ActivationPolicy::regular;
    }
    // Waiting for replies can also pull events into xcb's queue, so it is emptied once the windows
    // are read.
    d->drainEvents();

    std::optional<EntryIndex> index; // read only when some application needs it
    for (qsizetype i = 0; i < applications.size(); ++i) {
        WorkspaceApplication &application = applications[i];
        // Our own process takes its id from the bundle and skips the desktop entries, so
        // localizedName is not set here. Without a bundle identifier it is looked up like any
        // other application.
        if (application.processIdentifier == ownPid && mainBundleIdentifier()) {
            application.bundleIdentifier = mainBundleIdentifier();
            continue;
        }
        if (!index)
            index = EntryIndex::build(applicationFolders(), d->entries);
        // An application without a matching entry stays in the result, just without an id or name
        // from one.
        if (const DesktopEntry *entry = index->find(firstWindows.at(i))) {
            application.bundleIdentifier = entry->id;
            application.localizedName = entry->name;
        }
    }
    return applications;
}

std::optional<QString> X11SystemWorkspace::mainBundleIdentifier() const
{
    const auto identifier = Bundle::identifier();
    if (!identifier)
        return std::nullopt;
    return DesktopId::forBundleIdentifier(*identifier);
}

QList<QUrl> X11SystemWorkspace::applicationFolders() const
{
    return xdgApplicationFolders();
}

QStringList X11SystemWorkspace::desktopEntryNames(const QDir &folder)
{
    // Filtered by hand: a name filter makes Qt compile a regular expression for every listing.
    const QString suffix = QLatin1Char('.') + QLatin1String(SystemWorkspace::applicationExtension);
    // Sorting by name makes the order within a folder independent of the file system, and with it
    // which entry EntryIndex::find() meets first.
    QStringList names = folder.entryList(QDir::Files | QDir::Readable, QDir::Name);
    // The size test drops a name that is nothing but the suffix, which would leave an empty id.
    names.removeIf([&suffix](const QString &name) { return !name.endsWith(suffix) || name.size() == suffix.size(); });
    return names;
}

QList<QUrl> X11SystemWorkspace::xdgApplicationFolders()
{
    // Relative entries are invalid in these variables and are ignored, as XDG says.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QStringList dataDirs;
    // "/opt/share::rel:/usr/share" yields /opt/share and /usr/share: the empty part is skipped and
    // the relative one rejected. If nothing is left, the defaults below apply, as they do when the
    // variable is unset.
    for (const QString &dir : qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            dataDirs.append(dir);
    }
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};

    QList<QUrl> folders;
    for (const QString &base : QStringList{dataHome} + dataDirs) {
        // Cleaning makes "/usr/share/" and "/usr/share" give the same URL, so a folder named twice
        // is kept only at its first, higher-ranking place.
        const QUrl folder = QUrl::fromLocalFile(QDir::cleanPath(base + QStringLiteral("/applications")));
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

std::optional<ApplicationBundle> X11SystemWorkspace::openBundle(const QUrl &url) const
{
    // A URL that is not a local file, or one the cache has no entry for, gives an empty result
    // without a log message.
    if (!url.isLocalFile())
        return std::nullopt;
    const auto entry = d->entries.entry(url.toLocalFile());
    if (!entry)
        return std::nullopt;
    return entry->bundle();
}

bool X11SystemWorkspace::openApplication(const QUrl &url)
{
    const QString path = url.toLocalFile();
    // Only the last path component is checked as an id; the folder need not be one of
    // applicationFolders().
    if (!url.isLocalFile() || !DesktopId::isValid(QFileInfo(path).fileName())) {
        qCWarning(lcWorkspace, "Not an application entry: %s", qPrintable(url.toDisplayString()));
        return false;
    }
    // GIO reads the file itself; the check first keeps a FIFO or device put there since the
    // list was made from stopping us inside GIO.
    QString error = QStringLiteral("it is no longer a launchable application");
    // The message set above is what gets logged when the entry check fails, because launchEntry()
    // then never runs to replace it.
    if (!d->entries.entry(path) || !d->gio.launchEntry(QFile::encodeName(path), &error)) {
        qCWarning(lcWorkspace, "Cannot launch %s: %s", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

bool X11SystemWorkspace::activate(const WorkspaceApplication &application)
{
    if (!d->ready())
        return false;
    // Windows that closed since the list was read are no longer in the stack and are left out.
    std::vector<xcb_window_t> windows;
    // Walking the stack rather than application.windows gives bottom-to-top order, whatever order
    // the caller's list has.
    for (const xcb_window_t window : d->windowList(true)) {
        if (application.windows.contains(window))
            windows.push_back(window);
    }
    if (windows.empty())
        return false;
    // Each request names the window taken to be active at that moment. With X active and A below B
    // in the stack, the requests are A with current X, then B with current A.
    xcb_window_t current = d->activeWindow();
    for (const xcb_window_t window : windows) {
        xcb_ewmh_request_change_active_window(&d->ewmh, d->screen, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, current);
        current = window;
    }
    // No reply is awaited, so without the flush the requests might not leave the buffer. The true
    // below means they were sent, not that the window manager followed them.
    xcb_flush(d->connection);
    d->drainEvents();
    return true;
}

bool X11SystemWorkspace::openURL(const QUrl &url)
{
    // Only whole URLs: a bare path starting with "-" could be taken for an option by the handler.
    if (!url.isValid() || url.isRelative()) {
        qCWarning(lcWorkspace, "Not a URL that can be opened: %s", qPrintable(url.toDisplayString()));
        return false;
    }
    QString error;
    // Passed percent-encoded, so a space in the URL arrives as %20.
    if (!d->gio.openUri(url.toEncoded(), &error)) {
        qCWarning(lcWorkspace, "Cannot open %s: %s", qPrintable(url.toDisplayString()), qPrintable(error));
        return false;
    }
    return true;
}
