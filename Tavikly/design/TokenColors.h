// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TToken.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppearanceController;
class QJSEngine;
class QQmlEngine;

/*!
 * \brief The static tokens for QML, as the singleton "TToken".
 *
 * Each colour is its token resolved for the appearance the controller decides; all change
 * together, with changed(), when it switches between light and dark.
 */
class TokenColors : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TToken)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor surfaceRaised READ surfaceRaised NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QColor controlOff READ controlOff NOTIFY changed)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY changed)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY changed)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY changed)
    Q_PROPERTY(QColor positive READ positive NOTIFY changed)
    Q_PROPERTY(QColor caution READ caution NOTIFY changed)
    Q_PROPERTY(QColor critical READ critical NOTIFY changed)

public:
    //! Resolved for \a appearance; light, never switching, when it is null.
    explicit TokenColors(AppearanceController *appearance, QObject *parent = nullptr);

    [[nodiscard]] bool isDark() const;
    [[nodiscard]] QColor surface() const { return resolve(TToken::surface()); }
    [[nodiscard]] QColor surfaceRaised() const { return resolve(TToken::surfaceRaised()); }
    [[nodiscard]] QColor border() const { return resolve(TToken::border()); }
    [[nodiscard]] QColor controlOff() const { return resolve(TToken::controlOff()); }
    [[nodiscard]] QColor textPrimary() const { return resolve(TToken::textPrimary()); }
    [[nodiscard]] QColor textSecondary() const { return resolve(TToken::textSecondary()); }
    [[nodiscard]] QColor textTertiary() const { return resolve(TToken::textTertiary()); }
    [[nodiscard]] QColor positive() const { return resolve(TToken::positive()); }
    [[nodiscard]] QColor caution() const { return resolve(TToken::caution()); }
    [[nodiscard]] QColor critical() const { return resolve(TToken::critical()); }

    //! For QML: on the appearance installed on \a engine (DesignContext).
    static TokenColors *create(QQmlEngine *engine, QJSEngine *);

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] QColor resolve(const TToken &token) const;

    QPointer<AppearanceController> m_appearance;
};
