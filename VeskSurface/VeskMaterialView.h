// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskBackdrop.h"

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief Paints a material over all of its area: a translucent colour from a table with a light
 * and a dark value per material, without blur.
 *
 * The host says which appearance to paint for through `dark` (the library cannot read the
 * application's appearance setting; the host binds it to the resolved appearance). Setting the
 * material or the blending mode again repaints the same item. The blending mode is kept but paints
 * alike: behind the window and within it, the colour lies over whatever is beneath. The view takes
 * no input.
 */
class VeskMaterialView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VeskBackdrop::Material material READ material WRITE setMaterial NOTIFY materialChanged)
    Q_PROPERTY(VeskBackdrop::BlendingMode blendingMode READ blendingMode WRITE setBlendingMode NOTIFY blendingModeChanged)
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)

public:
    explicit VeskMaterialView(QQuickItem *parent = nullptr);

    [[nodiscard]] VeskBackdrop::Material material() const { return m_material; }
    void setMaterial(VeskBackdrop::Material material);
    [[nodiscard]] VeskBackdrop::BlendingMode blendingMode() const { return m_blendingMode; }
    void setBlendingMode(VeskBackdrop::BlendingMode mode);
    [[nodiscard]] bool isDark() const { return m_dark; }
    void setDark(bool dark);

    //! The colour painted now.
    [[nodiscard]] QColor color() const { return materialColor(m_material, m_dark); }
    //! The translucent colour that stands for \a material in the light or the dark appearance.
    [[nodiscard]] static QColor materialColor(VeskBackdrop::Material material, bool dark);

Q_SIGNALS:
    void materialChanged();
    void blendingModeChanged();
    void darkChanged();
    void colorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void repaint(const QColor &before);

    VeskBackdrop::Material m_material = VeskBackdrop::Material::hudWindow;
    VeskBackdrop::BlendingMode m_blendingMode = VeskBackdrop::BlendingMode::behindWindow;
    bool m_dark = false;
};
