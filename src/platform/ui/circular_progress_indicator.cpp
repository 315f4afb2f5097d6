#include "platform/ui/circular_progress_indicator.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "platform/ui/accessibility.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {
namespace {

constexpr int cyclesPerPattern = 4;
constexpr int patternMilliseconds = CircularProgressIndicator::cycleMilliseconds * cyclesPerPattern;
// Each cycle the arc's head runs ahead by this much and its tail catches up again.
constexpr qreal maximumSweep = 270;
constexpr qreal minimumSweep = 10;
// On top of that the whole arc turns at a steady pace: two turns per pattern.
constexpr qreal turnsPerPattern = 2;

}  // namespace

CircularProgressIndicator::CircularProgressIndicator(QWidget* parent)
    : QWidget(parent), _spin(new QVariantAnimation(this)) {
  installKitAccessibility();
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(tr("Loading"));
  _spin->setStartValue(0.0);
  _spin->setEndValue(1.0);
  _spin->setDuration(patternMilliseconds);
  _spin->setLoopCount(-1);
  connect(_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void CircularProgressIndicator::setColour(QColor colour) {
  _colour = colour;
  update();
}

QColor CircularProgressIndicator::colour() const {
  return _colour.isValid() ? _colour : toQColor(Theme::current().colours.primary);
}

bool CircularProgressIndicator::isAnimating() const { return _spin->state() == QAbstractAnimation::Running; }

void CircularProgressIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_spin->state() == QAbstractAnimation::Paused) {
    _spin->resume();
  } else {
    _spin->start();
  }
}

void CircularProgressIndicator::hideEvent(QHideEvent* event) {
  if (_spin->state() == QAbstractAnimation::Running) _spin->pause();
  QWidget::hideEvent(event);
}

void CircularProgressIndicator::paintEvent(QPaintEvent*) {
  const qreal elapsed = _spin->currentValue().toReal() * patternMilliseconds;
  const qreal cycle = std::floor(elapsed / cycleMilliseconds);
  const qreal t = elapsed / cycleMilliseconds - cycle;
  // In the first half of a cycle the head runs ahead; in the second the tail catches up. Each cycle
  // starts where the last one's tail stopped, so the arc never jumps.
  static const QEasingCurve ease(QEasingCurve::InOutCubic);
  const qreal head = maximumSweep * ease.valueForProgress(std::min(1.0, t * 2));
  const qreal tail = maximumSweep * ease.valueForProgress(std::max(0.0, t * 2 - 1));
  const qreal turn = 360 * turnsPerPattern * elapsed / patternMilliseconds;
  const qreal start = cycle * maximumSweep + tail + turn;
  const qreal sweep = std::max(minimumSweep, head - tail);

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal side = std::min(width(), height());
  const qreal inset = strokeWidth / 2;
  const QRectF circle(QPointF((width() - side) / 2 + inset, (height() - side) / 2 + inset),
                      QSizeF(side - strokeWidth, side - strokeWidth));
  painter.setPen(QPen(colour(), strokeWidth, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  // Qt measures angles counter-clockwise from 3 o'clock in 1/16 degree; the arc turns clockwise
  // from 12 o'clock.
  painter.drawArc(circle, qRound((90 - start) * 16), qRound(-sweep * 16));
}

}  // namespace kestrow::platform
