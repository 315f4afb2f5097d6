#include "features/timer/presentation/widgets/circular_progress_timer.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/utils/time_formatter.h"
#include "features/timer/presentation/widgets/accessible_ring.h"
#include "features/timer/presentation/widgets/phase_badge.h"
#include "features/timer/presentation/widgets/ring_glow.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/pool_painting.h"
#include "platform/ui/theme.h"

namespace kestrow {

CircularProgressTimer::CircularProgressTimer(QWidget* parent) : QWidget(parent) {
  installAccessibleRing();
  setObjectName("circularProgressTimer");
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _pulseClock.start();
  _pulseNow = [this] { return _pulseClock.elapsed(); };
  // Each repaint of the glow costs the display server a round trip on X11 (two wakeups besides
  // the timer's), so the pulse is drawn in frames of half a second, every second one with the
  // countdown's tick, and never in between.
  _pulseTimer.setSingleShot(true);
  _pulseTimer.setTimerType(Qt::PreciseTimer);
  connect(&_pulseTimer, &QTimer::timeout, this, &CircularProgressTimer::_onGlowFrameDue);
  connect(&_exposure, &platform::WindowExposure::exposedChanged, this,
          &CircularProgressTimer::_onExposureChanged);
}

void CircularProgressTimer::setInputs(std::int64_t remainingSeconds, std::int64_t totalSeconds,
                                      SessionPhaseType phaseType, double size, bool longBreak) {
  const bool resized = size != _size;
  // Only a break is long.
  longBreak = longBreak && phaseType == SessionPhaseType::breakTime;
  if (!resized && remainingSeconds == _remainingSeconds && totalSeconds == _totalSeconds &&
      phaseType == _phaseType && longBreak == _longBreak) {
    return;
  }
  const std::int64_t previousRemaining = _remainingSeconds;
  const std::int64_t previousTotal = _totalSeconds;
  const SessionPhaseType previousPhase = _phaseType;
  const bool previousLongBreak = _longBreak;
  const int previousFilled = ringPainter().filledSegments();
  _remainingSeconds = remainingSeconds;
  _totalSeconds = totalSeconds;
  _phaseType = phaseType;
  _longBreak = longBreak;
  _size = size;
  if (resized) {
    resize(sizeHint());
    updateGeometry();
  }
  // Most ticks change nothing on screen (above ten minutes the time reads in whole minutes, and a
  // segment fills every 1/60 of the phase): those repaint nothing, the glow keeps its own schedule.
  const bool phaseChanged = previousPhase != _phaseType || previousLongBreak != _longBreak;
  const bool shownTimeChanged = previousTotal != _totalSeconds || formatSecondsDynamic(previousRemaining) !=
                                                                      formatSecondsDynamic(_remainingSeconds);
  if (resized || phaseChanged || shownTimeChanged || previousFilled != ringPainter().filledSegments())
    _repaint();
  if (previousRemaining != _remainingSeconds) _followTick(_pulseNow());
  _notifyAccessibility(phaseChanged, shownTimeChanged);
}

void CircularProgressTimer::_notifyAccessibility(bool phaseChanged, bool shownTimeChanged) {
  if (phaseChanged && accessibleName().isEmpty()) {
    platform::notifyAccessibility(this, QAccessible::NameChanged);
  }
  // Ticks that leave the shown time as it was say nothing: above ten minutes that is all but one
  // tick a minute.
  if (phaseChanged || shownTimeChanged) {
    QAccessibleValueChangeEvent valueChange(
        this, QVariant::fromValue<qlonglong>(accessibleRingValue(_remainingSeconds, _totalSeconds)));
    QAccessible::updateAccessibility(&valueChange);
    platform::notifyAccessibility(this, QAccessible::DescriptionChanged);
  }
}

QString CircularProgressTimer::spokenRemaining(std::int64_t remainingSeconds) {
  const auto count = [](std::int64_t n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
  };
  const std::int64_t seconds = std::max<std::int64_t>(0, remainingSeconds);
  const std::int64_t minutes = seconds / 60;
  if (minutes >= 10) {
    return count(minutes + (seconds % 60 != 0 ? 1 : 0), "minute", "minutes") + QStringLiteral(" remaining");
  }
  QStringList parts;
  if (minutes > 0) parts << count(minutes, "minute", "minutes");
  if (seconds % 60 != 0 || minutes == 0) parts << count(seconds % 60, "second", "seconds");
  return parts.join(QLatin1Char(' ')) + QStringLiteral(" remaining");
}

QString CircularProgressTimer::phaseName(SessionPhaseType phaseType, bool longBreak) {
  if (phaseType != SessionPhaseType::breakTime) return QStringLiteral("Focus");
  return longBreak ? QStringLiteral("Long break") : QStringLiteral("Break");
}

QString CircularProgressTimer::badgeLabel() const { return phaseBadgeLabel(_phaseType, _longBreak); }

int CircularProgressTimer::glowMargin() const { return ringGlowMargin(_size); }

double CircularProgressTimer::progressOf(std::int64_t remainingSeconds, std::int64_t totalSeconds) {
  if (totalSeconds == 0) return 0.0;
  const double progress = 1.0 - static_cast<double>(remainingSeconds) / static_cast<double>(totalSeconds);
  return std::clamp(progress, 0.0, 1.0);
}

QColor CircularProgressTimer::phaseColourOf(SessionPhaseType phaseType) {
  return QColor::fromRgba(phaseType == SessionPhaseType::breakTime ? breakColour : focusColour);
}

SegmentedCircularProgressPainter CircularProgressTimer::ringPainter() const {
  return SegmentedCircularProgressPainter{progressOf(_remainingSeconds, _totalSeconds),
                                          phaseColourOf(_phaseType), QColor::fromRgba(trackColour),
                                          0.021 * _size};
}

QSize CircularProgressTimer::sizeHint() const {
  const int side = static_cast<int>(std::ceil(_size)) + 2 * glowMargin();
  return {side, side};
}

namespace {

std::int64_t floorDivide(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

std::int64_t floorModulo(std::int64_t a, std::int64_t b) { return a - floorDivide(a, b) * b; }

}  // namespace

double CircularProgressTimer::glowOpacityAt(std::int64_t elapsedMilliseconds) {
  const double t =
      static_cast<double>(floorModulo(elapsedMilliseconds, 2 * pulseMilliseconds)) / pulseMilliseconds;
  const double pulse = t <= 1.0 ? t : 2.0 - t;
  return 0.08 + 0.07 * pulse;
}

std::int64_t CircularProgressTimer::_glowFrameAt(std::int64_t now) const {
  return floorDivide(now - _frameOffset + tickToleranceMilliseconds, glowFrameMilliseconds);
}

double CircularProgressTimer::shownGlowOpacity(std::int64_t now) const {
  return glowOpacityAt(_glowFrameAt(now) * glowFrameMilliseconds + _frameOffset + glowFrameMilliseconds / 2);
}

int CircularProgressTimer::millisecondsToNextGlowFrame(std::int64_t now) const {
  const std::int64_t next = _glowFrameAt(now) + 1;
  std::int64_t delay = next * glowFrameMilliseconds + _frameOffset - now;
  // The countdown ticks every second frame; while it does, that frame is left to the tick, with a
  // little grace, so that the two never wake the program apart.
  const bool ticking = _ticked && now - _lastTickAt < 3 * glowFrameMilliseconds;
  if (ticking && floorModulo(next - _lastTickFrame, 2) == 0) delay += tickGraceMilliseconds;
  return static_cast<int>(
      std::clamp<std::int64_t>(delay, 0, 2 * glowFrameMilliseconds + tickGraceMilliseconds));
}

void CircularProgressTimer::_followTick(std::int64_t now) {
  // A tick off the frames' grid (the first one, or one after a pause) moves the grid onto it; the
  // pulse shifts by at most half a frame, once.
  const std::int64_t off = floorModulo(now - _frameOffset, glowFrameMilliseconds);
  if (off > tickToleranceMilliseconds && off < glowFrameMilliseconds - tickToleranceMilliseconds) {
    _frameOffset =
        floorModulo(_frameOffset + (off <= glowFrameMilliseconds / 2 ? off : off - glowFrameMilliseconds),
                    glowFrameMilliseconds);
  }
  _ticked = true;
  _lastTickAt = now;
  _lastTickFrame = _glowFrameAt(now);
  if (_lastTickFrame != _paintedFrame) _repaint();
  _scheduleGlow();
}

void CircularProgressTimer::_onGlowFrameDue() {
  if (_glowFrameAt(_pulseNow()) != _paintedFrame) update();
  _scheduleGlow();
}

void CircularProgressTimer::setPulseClock(std::function<std::int64_t()> elapsedMilliseconds) {
  _pulseNow = std::move(elapsedMilliseconds);
  _scheduleGlow();
}

void CircularProgressTimer::_scheduleGlow() {
  if (isVisible() && _exposure.exposed()) {
    _pulseTimer.start(millisecondsToNextGlowFrame(_pulseNow()));
  } else {
    _pulseTimer.stop();
  }
}

void CircularProgressTimer::_repaint() {
  if (_exposure.exposed()) {
    update();
  } else {
    _repaintWhenExposed = true;
  }
}

void CircularProgressTimer::_onExposureChanged(bool exposed) {
  // The ring shows what the countdown says the moment it can be seen again.
  if (exposed && _repaintWhenExposed) {
    _repaintWhenExposed = false;
    update();
  }
  _scheduleGlow();
}

void CircularProgressTimer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _scheduleGlow();
}

void CircularProgressTimer::hideEvent(QHideEvent* event) {
  // Nothing to animate while nobody can see it.
  _pulseTimer.stop();
  QWidget::hideEvent(event);
}

const RingLayout& CircularProgressTimer::_currentLayout() {
  if (_layoutSize != _size || _layoutPhase != _phaseType || _layoutLongBreak != _longBreak) {
    _layout = RingLayout::of(_size, _phaseType, _longBreak);
    _layoutSize = _size;
    _layoutPhase = _phaseType;
    _layoutLongBreak = _longBreak;
  }
  return _layout;
}

void CircularProgressTimer::_renderGlow() {
  const QColor colour = phaseColourOf(_phaseType);
  // A move to a screen of another scale makes the cached pixels the wrong size: drawn again.
  const double ratio = devicePixelRatioF();
  if (_glowSize == _size && _glowColour == colour && !_glow.isNull() && _glow.devicePixelRatio() == ratio)
    return;
  QImage glow = ringGlowImage(_size, colour, ratio);
  if (glow.isNull()) return;
  _glow = std::move(glow);
  _glowSize = _size;
  _glowColour = colour;
}

void CircularProgressTimer::_renderRing(const RingLayout& layout) {
  const auto ring = ringPainter();
  const QColor colour = phaseColourOf(_phaseType);
  const double ratio = devicePixelRatioF();
  if (!_ring.isNull() && _ringFilled == ring.filledSegments() && _ringColour == colour.rgba() &&
      _ringBadge == layout.badgeLabel && _ringSize == _size && _ring.devicePixelRatio() == ratio) {
    return;
  }
  const int side = static_cast<int>(std::ceil(_size));
  QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  // The segments and the badge's pill are large antialiased fills: drawn as one pool task they
  // wake Qt's pool once per filled segment instead of once for each fill.
  platform::paintAsOnePoolTask([&] {
    QPainter shapes(&image);
    shapes.setRenderHint(QPainter::Antialiasing);
    ring.paint(shapes, QSizeF(_size, _size));
    paintPhaseBadgeShapes(shapes, layout, _phaseType, colour);
  });
  {
    QPainter text(&image);
    text.setRenderHint(QPainter::Antialiasing);
    text.setRenderHint(QPainter::TextAntialiasing);
    paintPhaseBadgeText(text, layout, colour);
  }
  _ring = QPixmap::fromImage(std::move(image));

  _ringFilled = ring.filledSegments();
  _ringColour = colour.rgba();
  _ringBadge = layout.badgeLabel;
  _ringSize = _size;
}

void CircularProgressTimer::paintEvent(QPaintEvent*) {
  if (_size <= 0) return;
  const RingLayout& layout = _currentLayout();
  _renderGlow();
  _renderRing(layout);
  // Centred in whatever width the layout gives.
  const double left = (width() - (_size + 2 * glowMargin())) / 2;
  const QPointF origin(left + glowMargin(), glowMargin());
  const std::int64_t now = _pulseNow();
  _paintedFrame = _glowFrameAt(now);
  QPainter painter(this);
  painter.setOpacity(shownGlowOpacity(now));
  painter.drawImage(QPointF(left, 0), _glow);
  painter.setOpacity(1.0);
  painter.drawPixmap(origin, _ring);

  // The time, with the "m" suffix from ten minutes on, above the badge.
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QFontMetricsF timeMetrics(layout.timeFont);
  const QString time = QString::fromStdString(formatSecondsDynamic(_remainingSeconds));
  const bool suffix = _remainingSeconds > 599;
  const double timeWidth = timeMetrics.horizontalAdvance(time);
  const double rowWidth =
      timeWidth +
      (suffix ? RingLayout::spacing + QFontMetricsF(layout.suffixFont).horizontalAdvance(QStringLiteral("m"))
              : 0);
  const QPointF baseline(origin.x() + (_size - rowWidth) / 2,
                         origin.y() + layout.timeTop + timeMetrics.ascent());
  painter.setFont(layout.timeFont);
  painter.setPen(QColor(0xFFF2F4F8));
  painter.drawText(baseline, time);
  if (suffix) {
    painter.setFont(layout.suffixFont);
    painter.setPen(QColor(0xFF9AA0AB));
    painter.drawText(baseline + QPointF(timeWidth + RingLayout::spacing, 0), QStringLiteral("m"));
  }
}

}  // namespace kestrow
