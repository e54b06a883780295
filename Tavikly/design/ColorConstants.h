// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TToken.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Offers a fixed set of theme colours to QML as read-only properties. Each getter passes its token
// to resolve(), which picks the shade for the scheme of the appearance held here; no colour is
// cached. One signal serves all the properties, so a single switch of scheme refreshes every
// binding.
class AppearanceController;
class QJSEngine;
class QQmlEngine;

//! The ready-made token colours for QML, as the singleton "TColor".
class ColorConstants : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TColor)
    QML_SINGLETON
    Q_PROPERTY(QColor accentHighlight READ accentHighlight NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor accentText READ accentText NOTIFY changed)
    Q_PROPERTY(QColor violetText READ violetText NOTIFY changed)
    Q_PROPERTY(QColor tealText READ tealText NOTIFY changed)
    Q_PROPERTY(QColor amberText READ amberText NOTIFY changed)
    Q_PROPERTY(QColor permissionAccent READ permissionAccent NOTIFY changed)
    Q_PROPERTY(QColor caution READ caution NOTIFY changed)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY changed)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY changed)

public:
    //! Resolved for \a appearance; light, never switching, when it is null.
    explicit ColorConstants(AppearanceController *appearance, QObject *parent = nullptr);

    // TColor in these getters is the C++ source of the tokens, not this class, which only bears
    // that name in QML.
    [[nodiscard]] QColor accentHighlight() const { return resolve(TColor::accentHighlight()); }
    [[nodiscard]] QColor surface() const { return resolve(TColor::surface()); }
    [[nodiscard]] QColor accentText() const { return resolve(TColor::accentText()); }
    [[nodiscard]] QColor violetText() const { return resolve(TColor::violetText()); }
    [[nodiscard]] QColor tealText() const { return resolve(TColor::tealText()); }
    [[nodiscard]] QColor amberText() const { return resolve(TColor::amberText()); }
    [[nodiscard]] QColor permissionAccent() const { return resolve(TColor::permissionAccent()); }
    [[nodiscard]] QColor caution() const { return resolve(TColor::caution()); }
    [[nodiscard]] QColor textSecondary() const { return resolve(TColor::textSecondary()); }
    [[nodiscard]] QColor textTertiary() const { return resolve(TColor::textTertiary()); }

    //! For QML: on the appearance installed on \a engine (DesignContext).
    static ColorConstants *create(QQmlEngine *engine, QJSEngine *);

Q_SIGNALS:
    // Carries no colour: a listener has to call the getters again to learn the new ones.
    void changed();

private:
    [[nodiscard]] QColor resolve(const TToken &token) const;

    // Not owned. It turns null if the controller is destroyed first, so a later read passes null
    // to schemeOf() rather than a dangling address.
    QPointer<AppearanceController> m_appearance;
};
