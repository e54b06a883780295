// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppSettings;
class AppState;
class ClipboardService;
struct ClipboardItem;

/*!
 * \brief Everything the clipboard views read and call, handed to them as one object.
 *
 * The clipboard package makes one and each view takes it as its `services` property; the views'
 * models take it from there. All references must outlive it. Main thread only.
 */
class ClipboardViewServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the clipboard package")

public:
    struct Actions {
        //! Starts the running modules again, so capture follows the monitoring setting.
        std::function<void()> startRunningModules;
        //! Puts an entry on the shelf; false when there is no shelf or it does not keep the entry.
        std::function<bool(const ClipboardItem &)> addToShelf;
    };

    ClipboardViewServices(ClipboardService &clipboard, AppSettings &settings, AppState &state, Actions actions,
                          QObject *parent = nullptr);

    [[nodiscard]] ClipboardService &clipboard() const { return m_clipboard; }
    [[nodiscard]] AppSettings &settings() const { return m_settings; }
    [[nodiscard]] AppState &state() const { return m_state; }

    //! ClipboardActions::copyBack over these services.
    std::optional<bool> copyBack(const QUuid &id, bool paste) const;
    //! ClipboardActions::setMonitoring over these services.
    void setMonitoring(bool enabled) const;
    //! ClipboardActions::clearHistory over these services.
    bool clearHistory() const;
    //! False without a shelf.
    bool addToShelf(const ClipboardItem &item) const;

private:
    ClipboardService &m_clipboard;
    AppSettings &m_settings;
    AppState &m_state;
    Actions m_actions;
};
