// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <optional>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! The width of \a text in the system font of \a pixelSize and \a weight, rounded up to a whole point.
[[nodiscard]] qreal marqueeTextWidth(const QString &text, qreal pixelSize, int weight);
//! Whether text \a textWidth wide scrolls in \a containerWidth: only past a one-point margin.
[[nodiscard]] bool marqueeScrolls(qreal containerWidth, qreal textWidth);

//! One pass of a scroll: copies \a cycle apart, moving one cycle in \a duration ms (0: it stands).
struct MarqueePass {
    qreal cycle = 0;
    int duration = 0;
    [[nodiscard]] bool moves() const { return duration > 0; }
};
//! The pass of text \a textWidth wide with \a spacing between copies at \a speed points a second.
[[nodiscard]] MarqueePass marqueePass(qreal textWidth, qreal spacing, qreal speed);

/*!
 * \brief What a running scroll was built from; another one restarts it, an equal one leaves it be.
 *
 * The container width counts rounded to a whole point, so a fraction of a point of resizing
 * does not restart the scroll. Colour, weight, spacing and line height are not part of it.
 */
struct MarqueeKey {
    QString text;
    qreal containerWidth = 0; // rounded, halves away from zero
    qreal textWidth = 0;
    qreal speed = 0;
    double holdDelay = 0;
    qreal fontSize = 0;

    friend bool operator==(const MarqueeKey &, const MarqueeKey &) = default;
};

/*!
 * \brief One line of text that scrolls from right to left when it does not fit: the measuring
 * and the decisions behind the MarqueeText view.
 *
 * The text is measured in the system font of `fontSize` and `weight` (`textWidth`). It scrolls
 * when the container is wider than 1 and the text wider than the container plus 1: two copies
 * `cycle` (text width plus `spacing`) apart, moving left one cycle every `cycleDuration` ms and
 * looping without a seam, after a pause of `holdDuration` ms. It moves only when the cycle and
 * the speed are positive; otherwise the first copy stands, clipped. `generation` counts the
 * scroll's (re)starts: it changes when scrolling starts and when the key changes while it
 * scrolls, never otherwise, and the view restarts its animation on it.
 */
class MarqueeModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputChanged)
    Q_PROPERTY(qreal containerWidth READ containerWidth WRITE setContainerWidth NOTIFY inputChanged)
    Q_PROPERTY(qreal fontSize READ fontSize WRITE setFontSize NOTIFY inputChanged)
    Q_PROPERTY(int weight READ weight WRITE setWeight NOTIFY inputChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY inputChanged)
    Q_PROPERTY(qreal speed READ speed WRITE setSpeed NOTIFY inputChanged)
    Q_PROPERTY(double holdDelay READ holdDelay WRITE setHoldDelay NOTIFY inputChanged)
    Q_PROPERTY(qreal textWidth READ textWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool scrolls READ scrolls NOTIFY layoutChanged)
    Q_PROPERTY(bool moves READ moves NOTIFY layoutChanged)
    Q_PROPERTY(qreal cycle READ cycle NOTIFY layoutChanged)
    Q_PROPERTY(int cycleDuration READ cycleDuration NOTIFY layoutChanged)
    Q_PROPERTY(int holdDuration READ holdDuration NOTIFY layoutChanged)
    Q_PROPERTY(int generation READ generation NOTIFY generationChanged)

public:
    explicit MarqueeModel(QObject *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text) { set(m_text, text); }
    [[nodiscard]] qreal containerWidth() const { return m_containerWidth; }
    void setContainerWidth(qreal width) { set(m_containerWidth, width); }
    [[nodiscard]] qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal size) { set(m_fontSize, size); }
    [[nodiscard]] int weight() const { return m_weight; }
    void setWeight(int weight) { set(m_weight, weight); }
    [[nodiscard]] qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing) { set(m_spacing, spacing); }
    [[nodiscard]] qreal speed() const { return m_speed; }
    void setSpeed(qreal speed) { set(m_speed, speed); }
    [[nodiscard]] double holdDelay() const { return m_holdDelay; }
    void setHoldDelay(double seconds) { set(m_holdDelay, seconds); }

    [[nodiscard]] qreal textWidth() const { return m_textWidth; }
    [[nodiscard]] bool scrolls() const { return m_key.has_value(); }
    [[nodiscard]] bool moves() const { return scrolls() && pass().moves(); }
    [[nodiscard]] qreal cycle() const { return pass().cycle; }
    //! Milliseconds for one cycle; 0 when it does not move.
    [[nodiscard]] int cycleDuration() const { return pass().duration; }
    [[nodiscard]] int holdDuration() const;
    [[nodiscard]] int generation() const { return m_generation; }

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

Q_SIGNALS:
    void inputChanged();
    void layoutChanged();
    void generationChanged();

private:
    template<typename T>
    void set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT inputChanged();
        update();
    }
    void update();
    [[nodiscard]] MarqueePass pass() const { return marqueePass(m_textWidth, m_spacing, m_speed); }

    QString m_text;
    qreal m_containerWidth = 0;
    qreal m_fontSize = 11;
    int m_weight = QFont::DemiBold;
    qreal m_spacing = 0;
    qreal m_speed = 0;
    double m_holdDelay = 0;
    qreal m_textWidth = 0;
    std::optional<MarqueeKey> m_key;
    int m_generation = 0;
    bool m_complete = true;
};
