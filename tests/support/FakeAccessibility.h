// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "accessibility/Accessibility.h"

#include <QHash>
#include <QList>

#include <functional>
#include <optional>

/*!
 * \brief A scripted desktop behind the accessibility layer: applications, their windows in
 * front-to-back order, and which application is in front.
 *
 * Windows take writes at once (unless they ignore them), kept to their minimum size and size
 * steps. Every write is recorded. Frames are accessibility coordinates (top-left origin).
 */
class FakeAccessibility : public Accessibility
{
    Q_OBJECT

public:
    struct Window {
        quint64 id = 0;
        qint32 processIdentifier = 0;
        std::optional<QString> title;
        QString role = QStringLiteral("AXWindow");
        Rect frame;
        bool fullScreen = false;
        bool minimized = false;
        //! Writes succeed but change nothing.
        bool ignoresWrites = false;
        //! Position and size cannot be read.
        bool frameUnreadable = false;
        Size minimumSize{0, 0};
        Size increment{1, 1};
        //! Codes the next writes of an attribute return, first one first; success afterwards.
        QHash<QString, QList<int>> writeErrors;
        //! Attributes answered with these values instead of the window's own.
        QHash<QString, AXValue> overrides;
        //! Window-list fields; absent ones leave the key out.
        bool listed = true;
        std::optional<qint64> layer = 0;
        std::optional<double> alpha;
        //! What the window list shows, when it differs from the accessibility side.
        std::optional<Rect> listedBounds;
        std::optional<QString> listedName;
        //! The list's on-screen flag; absent: on screen unless minimised.
        std::optional<bool> onscreen;
        //! "AXSubrole"; absent: it cannot be read.
        std::optional<QString> subrole = QStringLiteral("AXStandardWindow");
        //! "AXIdentifier"; absent: it cannot be read.
        std::optional<QString> identifier;
        //! Whether "AXCloseButton" gives a button.
        bool closable = true;
        //! Codes the next performances of an action ("AXRaise", "AXPress") return; success afterwards.
        QHash<QString, QList<int>> actionErrors;
    };

    struct Application {
        RunningApplication info;
        std::optional<quint64> focusedWindow;
        //! Absent: the attribute is not supported.
        std::optional<bool> enhancedUserInterface;
        std::optional<QImage> icon;
        //! What a request to quit answers.
        bool quits = true;
    };

    struct Write {
        AXElement element;
        QString attribute;
        AXValue value;
    };

    struct Action {
        AXElement element;
        QString action;
        bool operator==(const Action &) const = default;
    };

    using Accessibility::Accessibility;

    // The scripted desktop.
    bool trusted = true;
    std::optional<qint32> frontmost;
    QList<Application> applications;
    QList<Window> windows;
    bool windowListAvailable = true;

    // What the code under test did.
    QList<Write> writes;
    //! Actions performed, refused ones included.
    QList<Action> actions;
    //! Processes asked to quit.
    QList<qint32> terminated;
    int reads = 0;
    QHash<QString, double> timeouts; // "app:<pid>" or "window:<id>"

    Application &addApplication(qint32 pid, const QString &name, bool regular = true);
    //! Adds a window in front of the others of the list (or behind them with \a atBack).
    Window &addWindow(quint64 id, qint32 pid, const QString &title, const Rect &frame, bool atBack = false);
    [[nodiscard]] Window *window(quint64 id);
    [[nodiscard]] Application *application(qint32 pid);
    [[nodiscard]] static AXElement elementOf(const Window &window);
    //! Makes \a pid the front application and announces it.
    void activate(qint32 pid);
    //! Adds an application and announces the change, as a launch would.
    Application &launch(qint32 pid, const QString &name);
    //! Removes an application and its windows and announces the change, as quitting would.
    void quit(qint32 pid);
    //! Minimises or restores a window and announces the change, as hiding or unhiding would.
    void setHidden(quint64 windowID, bool hidden);
    //! The writes of one attribute ("AXSize", "AXPosition").
    [[nodiscard]] int writeCount(const QString &attribute = QString()) const;

    bool isProcessTrusted() override { return trusted; }
    AXElement createApplication(qint32 processIdentifier) override;
    int setMessagingTimeout(const AXElement &element, double seconds) override;
    int copyAttributeValue(const AXElement &element, const QString &attribute, AXValue &value) override;
    int setAttributeValue(const AXElement &element, const QString &attribute, const AXValue &value) override;
    Size sizeIncrement(const AXElement &window) override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> runningApplication(qint32 processIdentifier) override;
    std::optional<QList<WindowListEntry>> windowList() override;
    //! The scripted applications in process-number order.
    QList<RunningApplication> runningApplications() override;
    int performAction(const AXElement &element, const QString &action) override;
    std::optional<QImage> applicationIcon(qint32 processIdentifier) override;
    bool terminateApplication(qint32 processIdentifier) override;
};
