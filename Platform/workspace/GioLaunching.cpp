// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/GioLaunching.h"

#include "errors/GErrorMessage.h"

#include <dlfcn.h>
#include <glib.h>

#include <type_traits>

// Launches desktop entries and opens URIs through function pointers looked up in GIO at run time.
// Both paths get the table from load(), take the session bus, then make a launch context for that
// one call and release it. The table and any load failure are static and shared by all instances;
// the bus reference belongs to one instance, whose destructor releases it.
struct GioLaunching::Functions {
    // GIO's objects and enums appear as void * and int, so the compiler cannot check these
    // signatures against GIO's: they must be kept matching by hand.
    void *(*busGetSync)(int busType, void *cancellable, GError **error) = nullptr;
    void *(*entryFromFilename)(const char *filename) = nullptr;
    void *(*launchContextNew)() = nullptr;
    int (*launch)(void *appInfo, void *files, void *context, GError **error) = nullptr;
    int (*launchDefaultForUri)(const char *uri, void *context, GError **error) = nullptr;
    void (*objectUnref)(void *object) = nullptr;
};

namespace
{
constexpr int sessionBusType = 2; // G_BUS_TYPE_SESSION

QString takeMessage(GError *error)
{
    return takeGErrorMessage(error, QStringLiteral("unknown error"));
}
} // namespace

// Resolves every function or none; the library stays loaded for the process's life, as GIO
// cannot be unloaded once its types are registered.
const GioLaunching::Functions *GioLaunching::load(QString *error)
{
    static Functions gio;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failure is kept too: later calls return the same message
        // without trying again.
        tried = true;
        void *library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        const auto resolve = [&](auto &function, const char *name) {
            // After the first failure the rest are skipped, so the message names the first missing
            // function.
            if (library && failure.isEmpty()) {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
                if (!function)
                    failure = QStringLiteral("GIO has no %1").arg(QLatin1String(name));
            }
        };
        if (!library)
            failure = QStringLiteral("GIO cannot be loaded: %1").arg(QString::fromLocal8Bit(dlerror()));
        resolve(gio.busGetSync, "g_bus_get_sync");
        resolve(gio.entryFromFilename, "g_desktop_app_info_new_from_filename");
        resolve(gio.launchContextNew, "g_app_launch_context_new");
        resolve(gio.launch, "g_app_info_launch");
        resolve(gio.launchDefaultForUri, "g_app_info_launch_default_for_uri");
        // This one lives in GObject, which dlsym also searches as a dependency of the GIO handle.
        resolve(gio.objectUnref, "g_object_unref");
    }
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return nullptr;
    }
    return &gio;
}

GioLaunching::~GioLaunching()
{
    // A held bus means load() succeeded earlier, and its result does not change, so it cannot
    // return null here.
    if (m_sessionBus)
        load(nullptr)->objectUnref(m_sessionBus);
}

void GioLaunching::holdSessionBus(const Functions &gio)
{
    // A failed connection leaves null: the launch goes on regardless and the next one tries again.
    if (!m_sessionBus)
        m_sessionBus = gio.busGetSync(sessionBusType, nullptr, nullptr);
}

bool GioLaunching::launchEntry(const QByteArray &path, QString *error)
{
    const Functions *gio = load(error);
    if (!gio)
        return false;
    // A GDesktopAppInfo is its own GAppInfo: the interface's functions take the object as it is.
    void *info = gio->entryFromFilename(path.constData());
    // From here on error is written unchecked, so callers must pass a valid pointer, though load()
    // itself accepts null.
    if (!info) {
        *error = QStringLiteral("it is no longer a launchable application");
        return false;
    }
    holdSessionBus(*gio);
    void *context = gio->launchContextNew();
    GError *failure = nullptr;
    const bool launched = gio->launch(info, nullptr, context, &failure);
    if (!launched)
        *error = takeMessage(failure);
    gio->objectUnref(context);
    gio->objectUnref(info);
    return launched;
}

bool GioLaunching::openUri(const QByteArray &uri, QString *error)
{
    const Functions *gio = load(error);
    if (!gio)
        return false;
    holdSessionBus(*gio);
    void *context = gio->launchContextNew();
    GError *failure = nullptr;
    const bool opened = gio->launchDefaultForUri(uri.constData(), context, &failure);
    if (!opened)
        *error = takeMessage(failure);
    gio->objectUnref(context);
    return opened;
}
