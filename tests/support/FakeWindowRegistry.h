// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appwindows/WindowRegistry.h"

#include <QStringList>

class FakeWindowRegistry;

/*!
 * \brief A window a test describes; what is done to it is written to its registry's log.
 *
 * \c name tells windows apart in the log ("front:first", "close:second").
 */
class FakeAppWindow final : public AppWindow
{
public:
    FakeAppWindow(FakeWindowRegistry &registry, QString name, QString title)
        : name(std::move(name))
        , windowTitle(std::move(title))
        , m_registry(registry)
    {
    }

    QString title() const override { return windowTitle; }
    bool isPanel() const override { return panel; }
    bool canBecomeMain() const override { return becomesMain; }
    bool isKeyWindow() const override { return key; }
    bool isMainWindow() const override { return main; }
    void close() override;
    void makeKeyAndOrderFront() override;

    QString name;
    QString windowTitle;
    bool panel = false;
    bool becomesMain = true;
    bool key = false;
    bool main = false;
    bool closed = false;

private:
    FakeWindowRegistry &m_registry;
};

/*!
 * \brief The application's windows as a test lists them. Closed windows leave the list, as
 * the application's windows do once closed.
 */
class FakeWindowRegistry final : public WindowRegistry
{
public:
    [[nodiscard]] bool isApplicationThread() const override { return applicationThread; }

    [[nodiscard]] QList<AppWindowPtr> windows() const override
    {
        QList<AppWindowPtr> open;
        for (const auto &window : all) {
            if (!window->closed)
                open.append(window);
        }
        return open;
    }

    void activateApplication() override { log.append(QStringLiteral("activate")); }

    //! Adds an ordinary window named \a name with \a title.
    std::shared_ptr<FakeAppWindow> add(const QString &name, const QString &title = QStringLiteral("Tavikly"))
    {
        auto window = std::make_shared<FakeAppWindow>(*this, name, title);
        all.append(window);
        return window;
    }

    bool applicationThread = true;
    QList<std::shared_ptr<FakeAppWindow>> all;
    //! Everything done, in order: "activate", "front:<name>", "close:<name>".
    QStringList log;
};

inline void FakeAppWindow::close()
{
    closed = true;
    m_registry.log.append(QStringLiteral("close:") + name);
}

inline void FakeAppWindow::makeKeyAndOrderFront()
{
    for (const auto &other : m_registry.all)
        other->key = false;
    key = true;
    m_registry.log.append(QStringLiteral("front:") + name);
}
