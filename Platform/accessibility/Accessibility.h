// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Point.h"
#include "geometry/Rect.h"
#include "geometry/Size.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <variant>

/*!
 * \brief Result codes of accessibility calls. The numbers are the other desktop's, so the texts
 * that quote them ("Accessibility returned -25200/0/0.") read the same everywhere.
 */
namespace AXError
{
inline constexpr int success = 0;
inline constexpr int failure = -25200;
inline constexpr int illegalArgument = -25201;
inline constexpr int invalidUIElement = -25202;
inline constexpr int cannotComplete = -25204;
inline constexpr int attributeUnsupported = -25205;
inline constexpr int noValue = -25212;
} // namespace AXError

/*!
 * \brief An accessibility element: an application (every managed window of one process) or
 * one of its windows. A plain handle; it may outlive what it names, and calls on it then fail
 * with AXError::invalidUIElement.
 */
struct AXElement {
    //! A button stands for one of a window's title-bar buttons ("AXCloseButton"); its window is
    //! the window it belongs to.
    enum class Kind { none, application, window, button };
    Kind kind = Kind::none;
    qint32 processIdentifier = 0;
    //! The window's own id (on X11 the client window); 0 for an application.
    quint64 window = 0;

    [[nodiscard]] bool isValid() const { return kind != Kind::none; }
    bool operator==(const AXElement &) const = default;
};

/*!
 * \brief The value of one attribute. Positions and sizes are in accessibility coordinates:
 * origin at the top-left corner of the primary display, y downward, in points, never rounded.
 */
using AXValue = std::variant<std::monostate, AXElement, QList<AXElement>, QString, bool, Point, Size>;

//! A running application as the desktop knows it.
struct RunningApplication {
    qint32 processIdentifier = 0;
    //! Stands for the application's bundle identifier (on X11 the WM_CLASS class).
    std::optional<QString> bundleIdentifier;
    std::optional<QString> localizedName;
    //! An ordinary application with windows in the task list (not an agent, panel or dock).
    bool isRegular = false;

    bool operator==(const RunningApplication &) const = default;
};

/*!
 * \brief One entry of the window list, front-most first. Every field is optional, as the keys
 * of the other desktop's list are; bounds are in accessibility coordinates (top-left origin).
 */
struct WindowListEntry {
    std::optional<qint64> layer;
    std::optional<qint64> ownerPID;
    std::optional<Rect> bounds;
    std::optional<qint64> number;
    std::optional<QString> name;
    std::optional<double> alpha;
    //! Shown on screen now: mapped, not minimised, and on the current desktop (or on all).
    std::optional<bool> isOnscreen;

    bool operator==(const WindowListEntry &) const = default;
};

/*!
 * \brief Other applications' windows: reading and writing their attributes, which application
 * is in front, which applications run, the window list, and activation of applications.
 *
 * Attribute names, result codes and coordinates are those window management is written in
 * ("AXPosition", "AXSize", "AXWindows", …). Calls are synchronous; every wait for the desktop is
 * bounded by the messaging time-out of the element called (a default applies until one is set).
 * Writes may take effect later; a read that follows a write to the same window waits (within the
 * time-out) until the window has taken it. Main thread only.
 */
class Accessibility : public QObject
{
    Q_OBJECT

public:
    explicit Accessibility(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~Accessibility() override = default;

    //! Whether this process may control other applications' windows.
    [[nodiscard]] virtual bool isProcessTrusted() = 0;
    //! The element of the application with \a processIdentifier (it need not be running).
    [[nodiscard]] virtual AXElement createApplication(qint32 processIdentifier) = 0;
    //! Bounds every later wait on \a element (and on windows read through it) to \a seconds.
    virtual int setMessagingTimeout(const AXElement &element, double seconds) = 0;
    virtual int copyAttributeValue(const AXElement &element, const QString &attribute, AXValue &value) = 0;
    virtual int setAttributeValue(const AXElement &element, const QString &attribute, const AXValue &value) = 0;
    /*!
     * The steps in which \a window can be resized (terminals size in character cells), at least
     * 1 × 1; a read-back of its size can differ from the size written by up to one step.
     */
    [[nodiscard]] virtual Size sizeIncrement(const AXElement &window) { return Size{1, 1}; }

    //! The application in front, if any.
    [[nodiscard]] virtual std::optional<RunningApplication> frontmostApplication() = 0;
    //! The running application with \a processIdentifier; nothing when it does not run (or quit).
    [[nodiscard]] virtual std::optional<RunningApplication> runningApplication(qint32 processIdentifier) = 0;
    //! Every window, front-most first; nothing when the list cannot be read.
    [[nodiscard]] virtual std::optional<QList<WindowListEntry>> windowList() = 0;

    //! Every running application with windows, in process-number order.
    [[nodiscard]] virtual QList<RunningApplication> runningApplications() { return {}; }
    /*!
     * Performs \a action ("AXRaise" on a window, "AXPress" on a button) on \a element; the code
     * tells whether the desktop carried it out.
     */
    virtual int performAction(const AXElement &element, const QString &action)
    {
        Q_UNUSED(element);
        Q_UNUSED(action);
        return AXError::attributeUnsupported;
    }
    //! The icon of the application with \a processIdentifier; nothing when it has none.
    [[nodiscard]] virtual std::optional<QImage> applicationIcon(qint32 processIdentifier)
    {
        Q_UNUSED(processIdentifier);
        return std::nullopt;
    }
    /*!
     * Asks the application with \a processIdentifier to quit by asking each of its windows to
     * close (it may ask to save first); never a signal. True when a request was delivered.
     */
    virtual bool terminateApplication(qint32 processIdentifier)
    {
        Q_UNUSED(processIdentifier);
        return false;
    }

Q_SIGNALS:
    //! Another application (or this one) became the active one.
    void applicationActivated(const RunningApplication &application);
    /*!
     * The set of running applications may have changed: one launched or quit (an owner came to
     * or left the window list), or a window was hidden or shown again (minimised or restored).
     * Carries nothing: a listener reads afresh what it needs.
     */
    void applicationsChanged();
};
