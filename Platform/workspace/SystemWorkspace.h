// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

/*!
 * \brief One running application as the desktop sees it: a process with managed windows.
 *
 * The bundle identifier is the application's desktop-file id ("org.example.Editor.desktop"),
 * found from its windows' WM_CLASS and the desktop entries; none when no entry matches.
 */
struct WorkspaceApplication {
    //! regular: has a normal window shown in task lists; accessory: only other windows.
    enum class ActivationPolicy { regular, accessory, prohibited };

    qint64 processIdentifier = 0;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> localizedName;
    //! The WM_CLASS class of its first window, as window management names applications; empty
    //! when that window has none.
    QString windowClass;
    ActivationPolicy activationPolicy = ActivationPolicy::prohibited;
    //! Its managed top-level windows (X11 window ids), in the window manager's client order.
    QList<quint32> windows;

    bool operator==(const WorkspaceApplication &) const = default;
};

/*!
 * \brief An installed application opened from its desktop entry.
 *
 * The identifier is the entry's file name. A hidden entry (Hidden=true, which deletes it, or
 * NoDisplay=true, which keeps it out of application lists) still claims its identifier, so an
 * entry the user hid in their own folder hides the system's copy of the same id as well.
 */
struct ApplicationBundle {
    QUrl url;
    QString bundleIdentifier;
    //! The entry's Name in the current locale, if it has a non-empty one.
    std::optional<QString> displayName;
    bool hidden = false;
    //! Hidden=true: the entry deletes the application at its level (hidden is then true as well).
    bool deleted = false;

    bool operator==(const ApplicationBundle &) const = default;
};

/*!
 * \brief Running applications, installed applications, launching and activation.
 *
 * Main thread only. Implementations: X11SystemWorkspace (EWMH client list, XDG desktop
 * entries, GIO launching), FakeSystemWorkspace in the tests.
 */
class SystemWorkspace
{
public:
    //! The file-name extension, compared case-insensitively, that marks an application entry.
    static constexpr const char *applicationExtension = "desktop";

    virtual ~SystemWorkspace() = default;

    //! The running applications in the window manager's order (the order of their first window).
    [[nodiscard]] virtual QList<WorkspaceApplication> runningApplications() const = 0;
    //! The desktop-file id of this application itself, when it declared its identifier.
    [[nodiscard]] virtual std::optional<QString> mainBundleIdentifier() const = 0;
    /*!
     * \brief The folders that hold installed applications, in the order they are searched.
     *
     * The user's own folder comes first, as its entries override the system's entries of the
     * same id.
     */
    [[nodiscard]] virtual QList<QUrl> applicationFolders() const = 0;
    //! Opens the entry at \a url as an application; none when it is not one or cannot be read.
    [[nodiscard]] virtual std::optional<ApplicationBundle> openBundle(const QUrl &url) const = 0;
    //! Launches the application of the entry at \a url; false (and a log line) when it could not.
    virtual bool openApplication(const QUrl &url) = 0;
    //! Brings every window of \a application forward and activates it; false when it has none.
    virtual bool activate(const WorkspaceApplication &application) = 0;
    /*!
     * \brief Opens \a url with the desktop's default handler for its scheme or file type.
     *
     * False (and a log line) when no handler is set for it or the handler could not be started;
     * a request is never reported as taken when nobody took it.
     */
    virtual bool openURL(const QUrl &url) = 0;
};

namespace DesktopId
{
/*!
 * \brief Whether \a id may name a desktop entry inside an application folder.
 *
 * A plain file name ending in ".desktop" (any case) with something before it, no "/" and no
 * leading ".". Text from outside is checked with this before it becomes part of a path.
 */
[[nodiscard]] bool isValid(const QString &id);
//! The desktop-file id of the application with bundle identifier \a identifier.
[[nodiscard]] QString forBundleIdentifier(const QString &identifier);
} // namespace DesktopId
