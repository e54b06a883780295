// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct xcb_connection_t;
class AtspiFocusFollower;

/*!
 * \brief Drives another process's interface as an assistive technology would: finds its
 * elements by role and accessible name over AT-SPI and clicks them with XTest.
 *
 * It asks the session bus for the accessibility bus (org.a11y.Bus, which D-Bus activates
 * at-spi2-core's bus launcher and registry on first use) and talks to it on a connection of its
 * own. Elements are pressed either as a user does, with the pointer (click()), or through their
 * accessible actions (doAction()). The process under test must have its accessibility bridge on: for Qt, start it with
 * QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. Calls to this process itself would wait on themselves, so
 * drive other processes only. Clicks go to the X display of the environment as real pointer
 * events: the pointer moves to the centre of the element's screen extents and the left button
 * goes down and up. Every wait is bounded by a deadline and polls.
 */
class AtspiDriver
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};

    //! An accessible object: its owner on the accessibility bus and its object path.
    struct Element {
        QString service;
        QString path;
        [[nodiscard]] bool isValid() const { return !service.isEmpty() && !path.isEmpty(); }
        bool operator==(const Element &) const = default;
    };

    AtspiDriver();
    ~AtspiDriver();
    AtspiDriver(const AtspiDriver &) = delete;
    AtspiDriver &operator=(const AtspiDriver &) = delete;

    //! False, with the reason in error(), when the accessibility bus or the display is out of reach.
    [[nodiscard]] bool isConnected() const;
    [[nodiscard]] QString error() const { return m_error; }

    //! The application whose root is named \a name (Qt: the application name), once it registered.
    [[nodiscard]] Element application(const QString &name, std::chrono::milliseconds timeout = defaultTimeout) const;
    /*!
     * \brief The application root owned by process \a pid, once it registered. Tests running side
     * by side share one accessibility bus, and a process that just quit can stay listed a while:
     * a name alone can find another instance.
     */
    [[nodiscard]] Element applicationOf(qint64 pid, std::chrono::milliseconds timeout = defaultTimeout) const;

    /*!
     * \brief The first element at or below \a root, depth first, whose accessible name is \a name
     * and, unless \a role is empty, whose role name is \a role ("list item", "push button", …);
     * only elements on screen count (the showing state). Invalid when there is none.
     */
    [[nodiscard]] Element find(const Element &root, const QString &role, const QString &name) const;
    //! find() until it finds one or \a timeout passes.
    [[nodiscard]] Element waitFor(const Element &root, const QString &role, const QString &name,
                                  std::chrono::milliseconds timeout = defaultTimeout) const;

    [[nodiscard]] QString name(const Element &element) const;
    [[nodiscard]] QString description(const Element &element) const;
    [[nodiscard]] QString roleName(const Element &element) const;
    //! The text an element holds (a field's content); empty when it holds none.
    [[nodiscard]] QString text(const Element &element) const;
    //! Replaces an editable element's text, as assistive technologies (and a paste) do.
    bool setText(const Element &element, const QString &text) const;
    [[nodiscard]] QList<Element> children(const Element &element) const;
    //! The element \a element names as its parent; an invalid one at the top.
    [[nodiscard]] Element parent(const Element &element) const;
    //! The element's frame on the screen, or none when it has no component.
    [[nodiscard]] std::optional<QRect> extents(const Element &element) const;
    [[nodiscard]] bool isShowing(const Element &element) const;
    //! Whether \a element is shown in its window, maybe scrolled out of view (the visible state).
    [[nodiscard]] bool isVisible(const Element &element) const;
    [[nodiscard]] bool isSelected(const Element &element) const;
    //! Whether the window \a element is its application's active window, as the application sees it.
    [[nodiscard]] bool isActive(const Element &element) const;
    //! Whether \a element is checked (a switch that is on, a ticked check box).
    [[nodiscard]] bool isChecked(const Element &element) const;
    //! Whether \a element holds the keyboard focus of its application.
    [[nodiscard]] bool isFocused(const Element &element) const;

    //! Clicks the centre of \a element with the left button through XTest; false when it has no extents.
    bool click(const Element &element) const;
    //! Two clicks at the centre of \a element in a row, as a double click; false when it has no extents.
    bool doubleClick(const Element &element) const;

    //! The names of \a element's actions ("Press", "Toggle", …), in its order; empty when it has none.
    [[nodiscard]] QStringList actionNames(const Element &element) const;
    /*!
     * \brief Runs \a element's action named \a action through AT-SPI, as a screen reader or a
     * switch device does, without the pointer; false when it has no such action or the
     * application says it did not run it.
     */
    bool doAction(const Element &element, const QString &action) const;

    //! Polls \a condition until it holds or \a timeout passes, keeping Qt's events flowing.
    static bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout = defaultTimeout);

    /*!
     * \brief Follows the elements that take the focus from now on, as a screen reader does: asks
     * the registry for focus events and keeps the last. False when the registry refused.
     */
    bool followFocus();
    //! The element that last took the focus since followFocus(); an invalid one before any.
    [[nodiscard]] Element focused() const;

private:
    //! A text property of the accessible interface ("Name", "Description"); empty when unreadable.
    [[nodiscard]] QString textProperty(const Element &element, const QString &property) const;
    [[nodiscard]] bool hasState(const Element &element, int state) const;
    bool clicks(const Element &element, int count) const;

    QString m_connectionName;
    QDBusConnection m_bus{QString()};
    xcb_connection_t *m_display = nullptr;
    unsigned int m_root = 0;
    QString m_error;
    std::unique_ptr<AtspiFocusFollower> m_focus;
};
