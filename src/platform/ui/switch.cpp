/*
 * Draws an on/off control and animates its thumb. One number, the position from 0 to 1, drives the
 * thumb's place, its resting size, the track colour and the fading outline. A change of the
 * checked state starts the slide, each animation step stores a new position and asks for a
 * repaint, and painting reads that position together with the button's state and the current
 * theme. The thumb and state layer colours follow the checked state at once, while the track
 * cross-fades.
 */
#include "platform/ui/switch.h"

#include <QPainter>
#include <QVariantAnimation>

#include "platform/ui/material_paint.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {
namespace {

constexpr qreal thumbOff = 16;
constexpr qreal thumbOn = 24;
constexpr qreal thumbPressed = 28;
constexpr qreal stateLayerDiameter = 40;
constexpr qreal outlineWidth = 2;

}  // namespace

Switch::Switch(QWidget* parent) : ButtonBase(parent), _slide(new QVariantAnimation(this)) {
  setCheckable(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _slide->setDuration(animationMilliseconds);
  // This curve never overshoots, so the position stays within 0 to 1, as the colour mixing in
  // paintEvent needs.
  _slide->setEasingCurve(QEasingCurve::OutCubic);
  connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _position = value.toReal();
    update();
  });
  // Bound to toggled rather than to clicks, so a setChecked from code slides the thumb too.
  connect(this, &QAbstractButton::toggled, this, &Switch::_slideTo);
}

void Switch::_slideTo(bool checked) {
  const qreal target = checked ? 1 : 0;
  // Comes before the jump below, or a slide still running would overwrite the position set there.
  _slide->stop();
  // A switch nobody sees jumps: there is nothing to animate and no reason to keep a timer running.
  if (!isVisible()) {
    _position = target;
    update();
    return;
  }
  // Starts from where the thumb is now: switched off at 0.6, it runs from 0.6 to 0 without a leap,
  // over the full duration.
  _slide->setStartValue(_position);
  _slide->setEndValue(target);
  _slide->start();
}

QRectF Switch::_track() const {
  return {(width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0, trackWidth, trackHeight};
}

void Switch::paintEvent(QPaintEvent*) {
  const ColourScheme& colours = Theme::current().colours;
  const auto role = [](std::uint32_t argb, qreal opacity = 1.0) {
    return material::withOpacity(toQColor(argb), opacity);
  };
  const bool on = isChecked();
  const bool enabled = isEnabled();
  const bool active = enabled && (isDown() || isHovered() || showsFocusRing());

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track = _track();
  const QPainterPath trackShape = material::pill(track);

  // Track: primary when on; a dark container with an outline when off. The colours cross-fade as the
  // thumb slides, so the change reads as one motion.
  QColor onTrack =
      enabled ? role(colours.primary) : role(colours.onSurface, material::disabledContainerOpacity);
  QColor offTrack = enabled ? role(colours.surfaceContainerHighest)
                            : role(colours.surfaceContainerHighest, material::disabledContainerOpacity);
  const qreal p = _position;
  // Alpha is mixed as well, since the disabled colours carry an opacity of their own.
  const auto mix = [p](QColor from, QColor to) {
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * p),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * p),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * p),
                            static_cast<float>(from.alphaF() + (to.alphaF() - from.alphaF()) * p));
  };
  painter.setPen(Qt::NoPen);
  painter.setBrush(mix(offTrack, onTrack));
  painter.drawPath(trackShape);
  if (p < 1) {
    const QColor outline =
        enabled ? role(colours.outline) : role(colours.onSurface, material::disabledContainerOpacity);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(material::withOpacity(outline, 1 - p), outlineWidth));
    // A pen strokes half its width on either side of the path; moving the path in by 1 keeps the
    // outline inside the track.
    const qreal inset = outlineWidth / 2;
    painter.drawPath(material::pill(track.adjusted(inset, inset, -inset, -inset)));
  }

  // Thumb: its centre slides between the two ends of the track; it grows with the slide.
  const qreal travel = trackWidth - trackHeight;
  // Travel is 52 - 32 = 20, so in a 60-pixel-wide widget the centre runs from x = 20 to x = 40,
  // and the 40-pixel state layer just reaches the widget's edges.
  const QPointF centre(track.left() + trackHeight / 2.0 + travel * p, track.center().y());
  // Halfway along, the diameter is 16 + 8 * 0.5 = 20; a press overrides the slide's size at once.
  const qreal diameter = isDown() && enabled ? thumbPressed : thumbOff + (thumbOn - thumbOff) * p;

  const QRectF layer(centre - QPointF(stateLayerDiameter / 2, stateLayerDiameter / 2),
                     QSizeF(stateLayerDiameter, stateLayerDiameter));
  material::paintStateLayer(painter, material::pill(layer),
                            on ? role(colours.primary) : role(colours.onSurface), stateOpacity());

  QColor thumb;
  if (!enabled) {
    thumb = on ? role(colours.surface) : role(colours.onSurface, material::disabledContentOpacity);
  } else if (on) {
    thumb = active ? role(colours.primaryContainer) : role(colours.onPrimary);
  } else {
    thumb = active ? role(colours.onSurfaceVariant) : role(colours.outline);
  }
  // The outline leaves its pen set while the position is below 1, which would draw a ring around
  // the thumb.
  painter.setPen(Qt::NoPen);
  painter.setBrush(thumb);
  painter.drawEllipse(centre, diameter / 2, diameter / 2);

  if (showsFocusRing()) {
    // Outside the track, in the 4-pixel margin the widget keeps around it.
    const qreal offset = 2 + material::focusRingWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(role(colours.secondary), material::focusRingWidth));
    painter.drawPath(material::pill(track.adjusted(-offset, -offset, offset, offset)));
  }
}

}  // namespace kestrow::platform
