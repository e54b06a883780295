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

//! One accent family for QML, its six tokens resolved for the current appearance.
class HueColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Hues are the presets of THue")
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QColor fill READ fill NOTIFY changed)
    Q_PROPERTY(QColor highlight READ highlight NOTIFY changed)
    Q_PROPERTY(QColor onFill READ onFill NOTIFY changed)
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor sceneTop READ sceneTop NOTIFY changed)
    Q_PROPERTY(QColor sceneBottom READ sceneBottom NOTIFY changed)

public:
    //! Resolved for \a appearance; light, never switching, when it is null.
    HueColors(const THue &hue, AppearanceController *appearance, QObject *parent);

    [[nodiscard]] QString id() const { return m_hue.id; }
    [[nodiscard]] QColor fill() const { return resolve(m_hue.fill); }
    [[nodiscard]] QColor highlight() const { return resolve(m_hue.highlight); }
    [[nodiscard]] QColor onFill() const { return resolve(m_hue.onFill); }
    [[nodiscard]] QColor text() const { return resolve(m_hue.text); }
    [[nodiscard]] QColor sceneTop() const { return resolve(m_hue.sceneTop); }
    [[nodiscard]] QColor sceneBottom() const { return resolve(m_hue.sceneBottom); }

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] QColor resolve(const TToken &token) const;

    const THue &m_hue;
    QPointer<AppearanceController> m_appearance;
};

//! The six accent presets for QML, as the singleton "THue".
class HuePresets : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(THue)
    QML_SINGLETON
    Q_PROPERTY(HueColors *blue READ blue CONSTANT)
    Q_PROPERTY(HueColors *violet READ violet CONSTANT)
    Q_PROPERTY(HueColors *magenta READ magenta CONSTANT)
    Q_PROPERTY(HueColors *teal READ teal CONSTANT)
    Q_PROPERTY(HueColors *amber READ amber CONSTANT)
    Q_PROPERTY(HueColors *graphite READ graphite CONSTANT)

public:
    //! Resolved for \a appearance; light, never switching, when it is null.
    explicit HuePresets(AppearanceController *appearance, QObject *parent = nullptr);

    [[nodiscard]] HueColors *blue() const { return m_presets.at(0); }
    [[nodiscard]] HueColors *violet() const { return m_presets.at(1); }
    [[nodiscard]] HueColors *magenta() const { return m_presets.at(2); }
    [[nodiscard]] HueColors *teal() const { return m_presets.at(3); }
    [[nodiscard]] HueColors *amber() const { return m_presets.at(4); }
    [[nodiscard]] HueColors *graphite() const { return m_presets.at(5); }

    //! The preset whose id is \a id (as a module descriptor names it), or null.
    Q_INVOKABLE HueColors *named(const QString &id) const;

    //! For QML: on the appearance installed on \a engine (DesignContext).
    static HuePresets *create(QQmlEngine *engine, QJSEngine *);

private:
    QList<HueColors *> m_presets;
};
