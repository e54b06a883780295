// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskMaterialView.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

namespace {

// Paints one flat translucent rectangle whose colour is looked up from a material and an
// appearance flag. The material and appearance setters store the value, emit its signal and hand
// the earlier colour to repaint, which asks for a new frame only if the lookup now gives another
// one. The colour is not kept in a member: the property and updatePaintNode both derive it from
// the current material and flag, so they agree.
struct MaterialColors {
    VeskBackdrop::Material material;
    QRgb light;
    QRgb dark;
};

// Each material as a translucent colour over what lies beneath: near white in the light
// appearance and near black in the dark one, more opaque for materials that stand for solid
// surfaces (window and content backgrounds) than for those that float over other windows.
constexpr MaterialColors materialTable[] = {
    {VeskBackdrop::Material::titlebar, qRgba(246, 246, 246, 204), qRgba(40, 40, 40, 204)},
    {VeskBackdrop::Material::selection, qRgba(210, 222, 240, 166), qRgba(62, 72, 88, 166)},
    {VeskBackdrop::Material::menu, qRgba(240, 240, 240, 217), qRgba(36, 36, 38, 217)},
    {VeskBackdrop::Material::popover, qRgba(246, 246, 246, 217), qRgba(40, 40, 42, 217)},
    {VeskBackdrop::Material::sidebar, qRgba(232, 232, 235, 199), qRgba(30, 30, 32, 199)},
    {VeskBackdrop::Material::headerView, qRgba(250, 250, 250, 217), qRgba(34, 34, 36, 217)},
    {VeskBackdrop::Material::sheet, qRgba(244, 244, 244, 230), qRgba(44, 44, 46, 230)},
    {VeskBackdrop::Material::windowBackground, qRgba(236, 236, 236, 242), qRgba(30, 30, 30, 242)},
    {VeskBackdrop::Material::hudWindow, qRgba(230, 230, 232, 184), qRgba(28, 28, 30, 184)},
    {VeskBackdrop::Material::fullScreenUI, qRgba(240, 240, 240, 204), qRgba(22, 22, 24, 204)},
    {VeskBackdrop::Material::toolTip, qRgba(250, 250, 250, 235), qRgba(48, 48, 50, 235)},
    {VeskBackdrop::Material::contentBackground, qRgba(255, 255, 255, 230), qRgba(28, 28, 28, 230)},
    {VeskBackdrop::Material::underWindowBackground, qRgba(226, 226, 226, 204), qRgba(20, 20, 20, 204)},
    {VeskBackdrop::Material::underPageBackground, qRgba(214, 214, 214, 217), qRgba(38, 38, 38, 217)},
};

} // namespace

VeskMaterialView::VeskMaterialView(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Qt Quick calls updatePaintNode only for items with this flag; without it nothing would be
    // drawn.
    setFlag(ItemHasContents);
}

// Searches the table row by row. The fallback calls the function again with windowBackground,
// which ends after one step because that material has a row; without that row the call would
// recurse forever.
QColor VeskMaterialView::materialColor(VeskBackdrop::Material material, bool dark)
{
    for (const MaterialColors &entry : materialTable) {
        if (entry.material == material)
            return QColor::fromRgba(dark ? entry.dark : entry.light);
    }
    // Only a number that names no material gets here (a value cast from elsewhere).
    return materialColor(VeskBackdrop::Material::windowBackground, dark);
}

void VeskMaterialView::setMaterial(VeskBackdrop::Material material)
{
    if (m_material == material)
        return;
    // Taken before the assignment, because color() reads the members and could not give the old
    // value afterwards.
    const QColor before = color();
    m_material = material;
    Q_EMIT materialChanged();
    repaint(before);
}

// Needs no repaint, since the colour lookup does not take the mode.
void VeskMaterialView::setBlendingMode(VeskBackdrop::BlendingMode mode)
{
    if (m_blendingMode == mode)
        return;
    m_blendingMode = mode;
    Q_EMIT blendingModeChanged();
}

void VeskMaterialView::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    const QColor before = color();
    m_dark = dark;
    Q_EMIT darkChanged();
    repaint(before);
}

// Compares colours, not materials: going from a value without a row to windowBackground emits
// materialChanged, but the colour is the same, so no frame is requested.
void VeskMaterialView::repaint(const QColor &before)
{
    if (color() == before)
        return;
    Q_EMIT colorChanged();
    update();
}

void VeskMaterialView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    // The base class must see the change as well, as it does its own bookkeeping for geometry.
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

// The scene graph passes back the node returned last time, so one is created only on the first
// pass or after the old one was dropped. The returned node belongs to the scene graph.
QSGNode *VeskMaterialView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGRectangleNode *>(old);
    if (!node)
        node = window()->createRectangleNode();
    node->setRect(boundingRect());
    node->setColor(color());
    return node;
}

#include "moc_VeskMaterialView.cpp"
