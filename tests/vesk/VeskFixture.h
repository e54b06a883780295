// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeScreens.h"
#include "FakeVeskPanel.h"
#include "ManualScheduler.h"
#include "Vesk.h"
#include "VeskHaptics.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QStringList>

#include <memory>

//! Counts the haptic patterns played.
class CountingVeskHaptics final : public VeskHaptics
{
public:
    int alignments = 0;
    void performAlignment() override { ++alignments; }
};

/*!
 * \brief A surface on the manual clock over two screens and a recording panel, with a log of
 * what the host sees: each state callback with the spring it ran under, and each command's
 * completion, stamped with the milliseconds since mark().
 *
 * Screen 1 is 1512 × 982 with a 37-point top panel, screen 2 sits to its right, 1280 × 800
 * with no panel.
 */
struct VeskFixture {
    QQmlEngine engine;
    ManualScheduler scheduler;
    FakeScreens screens;
    FakeVeskPanel panel{scheduler};
    CountingVeskHaptics haptics;
    std::unique_ptr<Vesk> vesk;
    QStringList log;
    Scheduler::TimePoint origin = scheduler.now();

    explicit VeskFixture(VeskHoverBehavior hover = {}, bool expandedOnly = false)
    {
        screens.addScreen(1, Rect(0, 0, 1512, 982), Rect(0, 0, 1512, 945));
        screens.addScreen(2, Rect(1512, 0, 1280, 800), Rect(1512, 0, 1280, 800));
        const VeskPlatform platform{scheduler, screens, panel, haptics};
        QQmlComponent content(&engine);
        content.setData("import QtQuick\nItem {}", QUrl());
        vesk = expandedOnly ? std::make_unique<Vesk>(platform, hover, VeskStyle::standard, &content)
                            : std::make_unique<Vesk>(platform, hover, VeskStyle::standard, &content, &content, &content);
        vesk->setOnExpand([this] { record(QStringLiteral("onExpand ") + springName()); });
        vesk->setOnCompact([this] { record(QStringLiteral("onCompact ") + springName()); });
        vesk->setOnHide([this] { record(QStringLiteral("onHide ") + springName()); });
    }

    //! Milliseconds since mark().
    [[nodiscard]] qint64 now() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(scheduler.now() - origin).count();
    }
    void record(const QString &entry) { log << QStringLiteral("%1 %2").arg(now()).arg(entry); }
    //! Starts a fresh log and panel record, with the clock read from here.
    void mark()
    {
        origin = scheduler.now();
        log.clear();
        panel.calls.clear();
    }
    //! Which of the surface's springs the current state change runs under.
    [[nodiscard]] QString springName() const
    {
        const VeskSpring spring = vesk->stateAnimation();
        if (spring == vesk->resolvedOpeningAnimation())
            return QStringLiteral("opening");
        if (spring == vesk->resolvedClosingAnimation())
            return QStringLiteral("closing");
        if (spring == vesk->resolvedConversionAnimation())
            return QStringLiteral("conversion");
        return QStringLiteral("other");
    }
    //! A completion that logs "<ms> <name> done".
    Vesk::Completion done(const QString &name)
    {
        return [this, name] { record(name + QStringLiteral(" done")); };
    }
    void advanceMs(int ms) { scheduler.advance(std::chrono::milliseconds(ms)); }
    //! Lets every running transition end.
    void settle() { scheduler.advance(std::chrono::seconds(5)); }

    /*!
     * \brief Runs one step of a script: "expand", "expand 2" (on display 2), "compact", "hide",
     * "wait <ms>", "hover", "unhover", "grow" (the expanded content changed size), "pin".
     */
    void step(const QString &command)
    {
        const QStringList words = command.split(QLatin1Char(' '));
        const QString verb = words.first();
        const std::optional<quint32> display = words.size() > 1 ? std::optional<quint32>(words.at(1).toUInt()) : std::nullopt;
        if (verb == QLatin1String("expand"))
            vesk->expand(display, done(command));
        else if (verb == QLatin1String("compact"))
            vesk->compact(display, done(command));
        else if (verb == QLatin1String("hide"))
            vesk->hide(done(command));
        else if (verb == QLatin1String("wait"))
            advanceMs(words.at(1).toInt());
        else if (verb == QLatin1String("hover"))
            vesk->handleHover(true);
        else if (verb == QLatin1String("unhover"))
            vesk->handleHover(false);
        else if (verb == QLatin1String("grow"))
            vesk->expandedContentSizeChanged();
        else if (verb == QLatin1String("pin"))
            vesk->setStaysExpandedOnHoverExit(true);
        else
            qFatal("Unknown script step %s", qPrintable(command));
    }
    void run(const QStringList &script)
    {
        for (const QString &command : script)
            step(command);
    }
    //! Brings the surface to \a state on screen 1, then marks.
    void start(VeskState state)
    {
        if (state == VeskState::expanded)
            vesk->expand(1);
        else if (state == VeskState::compact)
            vesk->compact(1);
        settle();
        mark();
    }
};
