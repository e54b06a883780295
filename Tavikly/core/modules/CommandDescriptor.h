// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

//! Where a command may be offered.
enum class CommandSurface { menuBar, dashboard, switcher, shelf, vesk, shortcut, url };

template<>
struct RawEnumTraits<CommandSurface> {
    static constexpr std::array<std::pair<CommandSurface, const char *>, 7> cases{{
        {CommandSurface::menuBar, "menuBar"},
        {CommandSurface::dashboard, "dashboard"},
        {CommandSurface::switcher, "switcher"},
        {CommandSurface::shelf, "shelf"},
        {CommandSurface::vesk, "vesk"},
        {CommandSurface::shortcut, "shortcut"},
        {CommandSurface::url, "url"},
    }};
};

//! How commands are grouped; the raw value is the group's display title.
enum class CommandCategory { window, workspace, clipboard, application, switcher, shelf, vesk, navigation };

template<>
struct RawEnumTraits<CommandCategory> {
    static constexpr std::array<std::pair<CommandCategory, const char *>, 8> cases{{
        {CommandCategory::window, "Windows"},
        {CommandCategory::workspace, "Workspaces"},
        {CommandCategory::clipboard, "Clipboard"},
        {CommandCategory::application, "Applications"},
        {CommandCategory::switcher, "Alt-Tab"},
        {CommandCategory::shelf, "Shelf"},
        {CommandCategory::vesk, "Notch"},
        {CommandCategory::navigation, "Tavikly"},
    }};
};

/*!
 * \brief One runnable action of the application, with a dotted, stable id
 * ("navigate.clipboard", "application.<desktop id>", "window.leftHalf", "workspace.<UUID>").
 *
 * Both functions run on the main thread. execute never throws: a command reports its own
 * failures (a banner, a snap notice). Whatever the functions capture lives as long as the
 * descriptor. Every field is given at construction.
 */
struct CommandDescriptor {
    CommandDescriptor(QString id, QString title, std::optional<QString> subtitle, CommandCategory category, QStringList keywords,
                      QString systemImage, QSet<CommandSurface> surfaces, std::function<bool()> isAvailable,
                      std::function<void()> execute)
        : id(std::move(id))
        , title(std::move(title))
        , subtitle(std::move(subtitle))
        , category(category)
        , keywords(std::move(keywords))
        , systemImage(std::move(systemImage))
        , surfaces(std::move(surfaces))
        , isAvailable(std::move(isAvailable))
        , execute(std::move(execute))
    {
    }

    QString id;
    QString title;
    std::optional<QString> subtitle;
    CommandCategory category;
    QStringList keywords;
    QString systemImage;
    QSet<CommandSurface> surfaces;
    std::function<bool()> isAvailable;
    std::function<void()> execute;
};

/*!
 * \brief The capability through which the application uses the command list.
 */
class CommandProviding
{
public:
    virtual ~CommandProviding() = default;
    [[nodiscard]] virtual QList<CommandDescriptor> commands() const = 0;
    //! Recomputes the list.
    virtual void rebuild() = 0;
    //! Runs the command with \a id; throws TavikError::invalidURL() when it is missing or unavailable.
    virtual void execute(const QString &id) = 0;
};
