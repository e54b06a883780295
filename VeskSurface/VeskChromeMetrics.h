// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskChromeForm.h"
#include "VeskContentInsets.h"
#include "VeskState.h"
#include "VeskStyle.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class Vesk;

/*!
 * \brief The arithmetic of the surface's root view: the chrome's radii, sizes and margins, the
 * compact row and the expanded area, worked out from the state object and from what the view
 * measured; in points, y growing downwards.
 *
 * The root view lays out, from the inside out: the compact row (leading side, a gap as wide as
 * the notch, trailing side) and the expanded area, centred on one another; that pair inset by the
 * chrome's top radius on either side; a body at least as wide as the notch section and as tall as
 * the notch; then transparent balance margins left and right and the floating band on top. That
 * frame (body, margins and band) hangs from the top edge of the view, centred.
 *
 * The rules are pure functions (layout() and the ones it is made of). An object of the class is
 * what QML binds: it reads the state object `vesk`, takes the content sizes the view measures,
 * keeps the view's measurements (the sides' last widths, the last expanded size) and publishes the
 * layout. The measurements follow the rules for them: a side's width is taken only while the side
 * shows, and the expanded area's size only while expanded and only when it differs from the last
 * one taken, which expandedContentSizeChanged() then announces.
 */
class VeskChromeMetrics : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Vesk *vesk READ vesk WRITE setVesk NOTIFY veskChanged)
    Q_PROPERTY(QSizeF leadingContentSize READ leadingContentSize WRITE setLeadingContentSize NOTIFY inputsChanged)
    Q_PROPERTY(QSizeF trailingContentSize READ trailingContentSize WRITE setTrailingContentSize NOTIFY inputsChanged)
    Q_PROPERTY(QSizeF expandedContentSize READ expandedContentSize WRITE setExpandedContentSize NOTIFY inputsChanged)
    Q_PROPERTY(qreal containerWidth READ containerWidth WRITE setContainerWidth NOTIFY inputsChanged)

    Q_PROPERTY(bool expanded READ isExpanded NOTIFY layoutChanged)
    Q_PROPERTY(bool floating READ isFloating NOTIFY layoutChanged)
    Q_PROPERTY(qreal chromeTopCornerRadius READ chromeTopCornerRadius NOTIFY layoutChanged)
    Q_PROPERTY(qreal chromeBottomCornerRadius READ chromeBottomCornerRadius NOTIFY layoutChanged)
    Q_PROPERTY(qreal floatingTopInset READ floatingTopInset NOTIFY layoutChanged)
    Q_PROPERTY(qreal compactImbalance READ compactImbalance NOTIFY layoutChanged)
    Q_PROPERTY(qreal leadingBalanceMargin READ leadingBalanceMargin NOTIFY layoutChanged)
    Q_PROPERTY(qreal trailingBalanceMargin READ trailingBalanceMargin NOTIFY layoutChanged)
    Q_PROPERTY(VeskContentInsets contentInsets READ contentInsets NOTIFY layoutChanged)
    Q_PROPERTY(bool leadingSideShown READ leadingSideShown NOTIFY layoutChanged)
    Q_PROPERTY(bool trailingSideShown READ trailingSideShown NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF leadingSideSize READ leadingSideSize NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF trailingSideSize READ trailingSideSize NOTIFY layoutChanged)
    Q_PROPERTY(qreal compactGap READ compactGap NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF rowSize READ rowSize NOTIFY layoutChanged)
    Q_PROPERTY(qreal rowOffset READ rowOffset NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF expandedAreaSize READ expandedAreaSize NOTIFY layoutChanged)
    Q_PROPERTY(qreal expandedAreaOffset READ expandedAreaOffset NOTIFY layoutChanged)
    //! The style's insets of the expanded content (the bands around it inside the area).
    Q_PROPERTY(VeskContentInsets expandedContentInsets READ expandedContentInsets NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF chromeSize READ chromeSize NOTIFY layoutChanged)
    Q_PROPERTY(QRectF chromeFrame READ chromeFrame NOTIFY layoutChanged)

    //! The bands around a compact side's content, for placing it.
    Q_PROPERTY(qreal sideOuterBand READ sideOuterBandWidth CONSTANT)
    Q_PROPERTY(qreal sideTopBand READ sideTopBandHeight CONSTANT)

    Q_PROPERTY(qreal compactLeadingWidth READ compactLeadingWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal compactTrailingWidth READ compactTrailingWidth NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF trackedExpandedSize READ trackedExpandedSize NOTIFY layoutChanged)

public:
    //! What the layout is made from.
    struct Inputs {
        VeskChromeForm form = VeskChromeForm::notch;
        VeskState state = VeskState::hidden;
        QSizeF notchSize;
        double menubarHeight = 0;
        bool hovering = false;
        VeskStyle style;
        bool compactLeadingEnabled = true;
        bool compactTrailingEnabled = true;
        //! The ideal sizes of the host's contents.
        QSizeF leadingContentSize;
        QSizeF trailingContentSize;
        QSizeF expandedContentSize;
        //! The sides' last measured widths, bands included, kept while the sides are absent.
        double compactLeadingWidth = 0;
        double compactTrailingWidth = 0;
        //! Width of the view the frame hangs in.
        double containerWidth = 0;

        bool operator==(const Inputs &) const = default;
    };

    //! The layout of one evaluation.
    struct Layout {
        double chromeTopCornerRadius = 0;
        double chromeBottomCornerRadius = 0;
        double notchSectionMinWidth = 0;
        double floatingTopInset = 0;
        double compactImbalance = 0;
        double leadingBalanceMargin = 0;
        double trailingBalanceMargin = 0;
        VeskContentInsets contentInsets;

        bool leadingSideShown = false;
        bool trailingSideShown = false;
        //! The sides with their bands, whether they show or not.
        QSizeF leadingSideSize;
        QSizeF trailingSideSize;
        double compactGap = 0;
        //! The compact row's frame, and its horizontal offset (which takes no room).
        QSizeF rowSize;
        double rowOffset = 0;

        //! The expanded area's own size, bands included: what is tracked while expanded.
        QSizeF expandedAreaSize;
        //! The room the area takes in the chrome: its own size while expanded, none otherwise.
        QSizeF expandedAreaRoom;
        double expandedAreaOffset = 0;

        //! The body, where the backdrop is drawn inside the outline.
        QSizeF chromeSize;
        //! Body, balance margins and floating band in the view: what the state object is told.
        QRectF chromeFrame;

        bool operator==(const Layout &) const = default;
    };

    //! The layout for \a inputs.
    [[nodiscard]] static Layout layout(const Inputs &inputs);

    //! The chrome's top and bottom corner radii.
    struct Radii {
        double top = 0;
        double bottom = 0;
        bool operator==(const Radii &) const = default;
    };
    //! Notch form: the style's radii when expanded, 6 and 14 otherwise. Floating form: the bottom
    //! radius all round when expanded, otherwise half the notch height but at least 8 all round.
    [[nodiscard]] static Radii chromeRadii(VeskChromeForm form, VeskState state, const VeskStyle &style, double notchHeight);
    //! The notch width and both top radii in the notch form; 0 in the floating form.
    [[nodiscard]] static double notchSectionMinWidth(VeskChromeForm form, double notchWidth, double chromeTopCornerRadius);
    //! The band above a floating body: the top panel's height and 8; 0 in the notch form.
    [[nodiscard]] static double floatingTopInset(VeskChromeForm form, double menubarHeight);
    //! Half of how much wider the trailing side is than the leading one; 0 in the floating form.
    [[nodiscard]] static double compactImbalance(VeskChromeForm form, double compactLeadingWidth, double compactTrailingWidth);
    struct Margins {
        double leading = 0;
        double trailing = 0;
        bool operator==(const Margins &) const = default;
    };
    //! While compact, the imbalance as a margin beside the narrower side; none in other states.
    [[nodiscard]] static Margins balanceMargins(VeskState state, double compactImbalance);
    //! The clearances from the curved corners handed to the expanded content; zero unless expanded.
    //! They come from the style's radii, not the chrome's.
    [[nodiscard]] static VeskContentInsets resolvedContentInsets(VeskChromeForm form, VeskState state, const VeskStyle &style);
    //! The notch's width in the notch form, 8 in the floating form.
    [[nodiscard]] static double compactGap(VeskChromeForm form, double notchWidth);

    //! Bands around a compact side's content: on its outer edge, on top, at the bottom.
    static constexpr double sideOuterBand = 8;
    static constexpr double sideTopBand = 4;
    static constexpr double sideBottomBand = 8;
    //! A compact side holding content of \a contentSize, bands included.
    [[nodiscard]] static QSizeF compactSideSize(QSizeF contentSize);

    explicit VeskChromeMetrics(QObject *parent = nullptr);
    ~VeskChromeMetrics() override;

    [[nodiscard]] Vesk *vesk() const;
    //! Follows \a vesk's state, form, notch, top panel, hover and constants.
    void setVesk(Vesk *vesk);
    [[nodiscard]] QSizeF leadingContentSize() const { return m_inputs.leadingContentSize; }
    void setLeadingContentSize(QSizeF size);
    [[nodiscard]] QSizeF trailingContentSize() const { return m_inputs.trailingContentSize; }
    void setTrailingContentSize(QSizeF size);
    [[nodiscard]] QSizeF expandedContentSize() const { return m_inputs.expandedContentSize; }
    void setExpandedContentSize(QSizeF size);
    [[nodiscard]] qreal containerWidth() const { return m_inputs.containerWidth; }
    void setContainerWidth(qreal width);

    //! Takes \a inputs as they are (the measured widths are the object's own and stay), then
    //! measures and lays out again.
    void setInputs(const Inputs &inputs);
    [[nodiscard]] const Inputs &inputs() const { return m_inputs; }
    [[nodiscard]] const Layout &current() const { return m_layout; }

    [[nodiscard]] bool isExpanded() const { return m_inputs.state == VeskState::expanded; }
    [[nodiscard]] bool isFloating() const { return m_inputs.form == VeskChromeForm::floating; }
    [[nodiscard]] qreal chromeTopCornerRadius() const { return m_layout.chromeTopCornerRadius; }
    [[nodiscard]] qreal chromeBottomCornerRadius() const { return m_layout.chromeBottomCornerRadius; }
    [[nodiscard]] qreal floatingTopInset() const { return m_layout.floatingTopInset; }
    [[nodiscard]] qreal compactImbalance() const { return m_layout.compactImbalance; }
    [[nodiscard]] qreal leadingBalanceMargin() const { return m_layout.leadingBalanceMargin; }
    [[nodiscard]] qreal trailingBalanceMargin() const { return m_layout.trailingBalanceMargin; }
    [[nodiscard]] VeskContentInsets contentInsets() const { return m_layout.contentInsets; }
    [[nodiscard]] bool leadingSideShown() const { return m_layout.leadingSideShown; }
    [[nodiscard]] bool trailingSideShown() const { return m_layout.trailingSideShown; }
    [[nodiscard]] QSizeF leadingSideSize() const { return m_layout.leadingSideSize; }
    [[nodiscard]] QSizeF trailingSideSize() const { return m_layout.trailingSideSize; }
    [[nodiscard]] qreal compactGap() const { return m_layout.compactGap; }
    [[nodiscard]] QSizeF rowSize() const { return m_layout.rowSize; }
    [[nodiscard]] qreal rowOffset() const { return m_layout.rowOffset; }
    [[nodiscard]] QSizeF expandedAreaSize() const { return m_layout.expandedAreaSize; }
    [[nodiscard]] qreal expandedAreaOffset() const { return m_layout.expandedAreaOffset; }
    [[nodiscard]] VeskContentInsets expandedContentInsets() const;
    [[nodiscard]] QSizeF chromeSize() const { return m_layout.chromeSize; }
    [[nodiscard]] QRectF chromeFrame() const { return m_layout.chromeFrame; }

    [[nodiscard]] static qreal sideOuterBandWidth() { return sideOuterBand; }
    [[nodiscard]] static qreal sideTopBandHeight() { return sideTopBand; }

    [[nodiscard]] qreal compactLeadingWidth() const { return m_inputs.compactLeadingWidth; }
    [[nodiscard]] qreal compactTrailingWidth() const { return m_inputs.compactTrailingWidth; }
    [[nodiscard]] QSizeF trackedExpandedSize() const { return m_trackedExpandedSize; }

Q_SIGNALS:
    void veskChanged();
    void inputsChanged();
    void layoutChanged();
    //! chromeFrame changed.
    void chromeFrameChanged();
    //! The expanded area took a new size while expanded (trackedExpandedSize holds it).
    void expandedContentSizeChanged();

private:
    void readVesk();
    void update();

    QPointer<Vesk> m_vesk;
    QList<QMetaObject::Connection> m_veskConnections;
    Inputs m_inputs;
    Layout m_layout;
    QSizeF m_trackedExpandedSize{0, 0};
};
