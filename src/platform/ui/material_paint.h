#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// Painting rules shared by the Material widgets: the interaction state layers, the disabled
// look, the keyboard focus ring and icon glyphs.
namespace kestrow::platform::material {

// State-layer opacities: a translucent wash of the content colour over the container.
inline constexpr qreal hoverOpacity = 0.08;
inline constexpr qreal pressOpacity = 0.10;
inline constexpr qreal focusOpacity = 0.10;
// A disabled control shows its content and its container faded to these opacities of onSurface.
inline constexpr qreal disabledContentOpacity = 0.38;
inline constexpr qreal disabledContainerOpacity = 0.12;
// Width of the keyboard focus ring.
inline constexpr qreal focusRingWidth = 2.0;

// `colour` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor colour, qreal opacity);

// The state layer a control shows: a press outranks keyboard focus, which outranks hovering.
// 0 when the control is at rest or disabled.
qreal stateLayerOpacity(bool enabled, bool pressed, bool focused, bool hovered);

// Fills `shape` with the state layer of `colour` at `opacity`; nothing when the opacity is 0.
void paintStateLayer(QPainter& painter, const QPainterPath& shape, QColor colour, qreal opacity);

// Strokes the keyboard focus ring along `shape`, the pen kept inside it.
void paintFocusRing(QPainter& painter, const QPainterPath& shape, QColor colour);

// Draws the Material icon `ligature` at `pixelSize`, centred in `area`.
void paintIcon(QPainter& painter, const QRectF& area, const QString& ligature, int pixelSize, QColor colour);

// A fully rounded rectangle: the pill of buttons and the circle of icon buttons.
QPainterPath pill(const QRectF& area);
QPainterPath roundedRect(const QRectF& area, qreal radius);

}  // namespace kestrow::platform::material
