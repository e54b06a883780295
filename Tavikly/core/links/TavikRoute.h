// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

/*!
 * \brief What a "tavikly" link asks for: a window action, a workspace, a surface or a command.
 *
 * Only the link's shape is checked here; whether the named action, surface or command exists
 * is decided when the route is carried out.
 */
class TavikRoute
{
public:
    enum class Kind { action, workspace, surface, command };

    static TavikRoute action(const QString &name) { return {Kind::action, name, {}}; }
    static TavikRoute workspace(const QUuid &id) { return {Kind::workspace, {}, id}; }
    static TavikRoute surface(const QString &name) { return {Kind::surface, name, {}}; }
    static TavikRoute command(const QString &id) { return {Kind::command, id, {}}; }

    /*!
     * \brief Reads tavikly://<host>/<value>: the scheme and the host in any letter case, the
     * value from the first path segment, percent-decoded twice. Further segments, the query,
     * the fragment, the user and the port are ignored.
     *
     * Throws TavikError::invalidURL() for another scheme, a missing or unknown host, an empty
     * value, or a workspace value that is not a UUID. Thread-safe.
     */
    [[nodiscard]] static TavikRoute parse(const QUrl &url);

    [[nodiscard]] Kind kind() const { return m_kind; }
    //! The action name, surface name or command id; empty for a workspace.
    [[nodiscard]] QString value() const { return m_value; }
    [[nodiscard]] QUuid workspaceID() const { return m_workspaceID; }

    bool operator==(const TavikRoute &) const = default;

private:
    TavikRoute(Kind kind, const QString &value, const QUuid &workspaceID)
        : m_kind(kind)
        , m_value(value)
        , m_workspaceID(workspaceID)
    {
    }

    Kind m_kind;
    QString m_value;
    QUuid m_workspaceID;
};
