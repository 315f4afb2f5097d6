#include "features/timer/presentation/widgets/circular_progress_timer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/utils/time_formatter.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/theme.h"

namespace kestrow {
namespace {

// The glow: a circle of 0.9 × the size, grown by a spread of 10 px and blurred with a radius of
// 35 px (a Gaussian of sigma 35 × 0.57735 + 0.5, as shadows are usually drawn).
constexpr double glowSpread = 10;
constexpr double glowSigma = 35 * 0.57735 + 0.5;

// One pass of a box blur over the alpha of `image` along rows (or columns).
void boxBlur(std::vector<float>& alpha, int width, int height, int radius, bool rows) {
  std::vector<float> line(static_cast<std::size_t>(rows ? width : height));
  const int lines = rows ? height : width;
  const int length = rows ? width : height;
  for (int l = 0; l < lines; ++l) {
    const auto at = [&](int i) -> float& {
      return rows ? alpha[static_cast<std::size_t>(l * width + i)] : alpha[static_cast<std::size_t>(i * width + l)];
    };
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? at(i) : 0.0f;
    for (int i = 0; i < length; ++i) {
      line[static_cast<std::size_t>(i)] = static_cast<float>(sum / (2 * radius + 1));
      const int leaving = i - radius;
      const int entering = i + radius + 1;
      if (leaving >= 0) sum -= at(leaving);
      if (entering < length) sum += at(entering);
    }
    for (int i = 0; i < length; ++i) at(i) = line[static_cast<std::size_t>(i)];
  }
}

// Draws an outlined coffee cup in `box`.
void drawCup(QPainter& painter, const QRectF& box, const QColor& colour) {
  const double w = box.width();
  QPen pen(colour, std::max(1.0, w * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const QRectF cup(box.left() + w * 0.12, box.top() + w * 0.3, w * 0.56, w * 0.5);
  QPainterPath body;
  body.moveTo(cup.topLeft());
  body.lineTo(cup.topRight());
  body.lineTo(cup.right(), cup.bottom() - w * 0.12);
  body.quadTo(cup.right(), cup.bottom(), cup.right() - w * 0.12, cup.bottom());
  body.lineTo(cup.left() + w * 0.12, cup.bottom());
  body.quadTo(cup.left(), cup.bottom(), cup.left(), cup.bottom() - w * 0.12);
  body.closeSubpath();
  painter.drawPath(body);
  painter.drawArc(QRectF(cup.right() - w * 0.1, cup.top() + w * 0.06, w * 0.26, w * 0.26), 90 * 16, -180 * 16);
  painter.drawLine(QPointF(box.left() + w * 0.08, box.bottom() - w * 0.06), QPointF(box.right() - w * 0.08, box.bottom() - w * 0.06));
  for (const double x : {0.3, 0.5}) {
    painter.drawLine(QPointF(box.left() + w * x, box.top() + w * 0.08), QPointF(box.left() + w * x, box.top() + w * 0.2));
  }
}

// Draws a dot inside four corner brackets in `box`.
void drawFocusFrame(QPainter& painter, const QRectF& box, const QColor& colour) {
  const double w = box.width();
  QPen pen(colour, std::max(1.0, w * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const QRectF frame = box.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12);
  const double arm = w * 0.22;
  for (const auto& [corner, dx, dy] : {std::tuple{frame.topLeft(), 1.0, 1.0}, std::tuple{frame.topRight(), -1.0, 1.0},
                                       std::tuple{frame.bottomLeft(), 1.0, -1.0},
                                       std::tuple{frame.bottomRight(), -1.0, -1.0}}) {
    painter.drawLine(corner, corner + QPointF(dx * arm, 0));
    painter.drawLine(corner, corner + QPointF(0, dy * arm));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(box.center(), w * 0.13, w * 0.13);
}

// The time elapsed in a phase, 0 to its length, whatever the inputs hold.
std::int64_t elapsedOf(std::int64_t remainingSeconds, std::int64_t totalSeconds) {
  if (totalSeconds <= 0) return 0;
  return totalSeconds - std::clamp<std::int64_t>(remainingSeconds, 0, totalSeconds);
}

// What a screen reader is given for the ring: it paints everything itself, so the phase and the
// remaining time are said here in words and the progress as a value.
class AccessibleRing final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccessibleRing(CircularProgressTimer* ring) : QAccessibleWidget(ring, QAccessible::ProgressBar) {}

  QString text(QAccessible::Text type) const override {
    switch (type) {
      case QAccessible::Name:
        return widget()->accessibleName().isEmpty() ? CircularProgressTimer::phaseName(_ring()->phaseType())
                                                    : widget()->accessibleName();
      case QAccessible::Value:
      case QAccessible::Description:
        return CircularProgressTimer::spokenRemaining(_ring()->remainingSeconds());
      default:
        return QAccessibleWidget::text(type);
    }
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QVariant currentValue() const override {
    return QVariant::fromValue<qlonglong>(elapsedOf(_ring()->remainingSeconds(), _ring()->totalSeconds()));
  }
  // Only the timer moves the ring; a value set from outside is ignored, as a progress bar's is.
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override {
    return QVariant::fromValue<qlonglong>(std::max<std::int64_t>(0, _ring()->totalSeconds()));
  }
  QVariant minimumValue() const override { return QVariant::fromValue<qlonglong>(0); }
  QVariant minimumStepSize() const override { return QVariant::fromValue<qlonglong>(1); }

 private:
  CircularProgressTimer* _ring() const { return static_cast<CircularProgressTimer*>(widget()); }
};

QAccessibleInterface* ringInterface(const QString& className, QObject* object) {
  if (object == nullptr || className != QLatin1String(CircularProgressTimer::staticMetaObject.className())) {
    return nullptr;
  }
  return new AccessibleRing(static_cast<CircularProgressTimer*>(object));
}

}  // namespace

CircularProgressTimer::CircularProgressTimer(QWidget* parent) : QWidget(parent) {
  static const bool accessible = [] {
    QAccessible::installFactory(&ringInterface);
    return true;
  }();
  (void)accessible;
  setObjectName("circularProgressTimer");
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _pulseClock.start();
  // The glow is redrawn only when the eye could see a difference: when its 8-bit level changes,
  // about nine times a second, and never in between.
  _pulseTimer.setSingleShot(true);
  _pulseTimer.setTimerType(Qt::PreciseTimer);
  connect(&_pulseTimer, &QTimer::timeout, this, [this] {
    update();
    _scheduleGlow();
  });
}

void CircularProgressTimer::setInputs(std::int64_t remainingSeconds, std::int64_t totalSeconds,
                                      SessionPhaseType phaseType, double size) {
  const bool resized = size != _size;
  if (!resized && remainingSeconds == _remainingSeconds && totalSeconds == _totalSeconds && phaseType == _phaseType) {
    return;
  }
  const std::int64_t previousRemaining = _remainingSeconds;
  const std::int64_t previousTotal = _totalSeconds;
  const SessionPhaseType previousPhase = _phaseType;
  const int previousFilled = ringPainter().filledSegments();
  _remainingSeconds = remainingSeconds;
  _totalSeconds = totalSeconds;
  _phaseType = phaseType;
  _size = size;
  if (resized) {
    const int side = static_cast<int>(std::ceil(_size)) + 2 * glowMargin();
    resize(side, side);
    updateGeometry();
  }
  // Most ticks change nothing on screen (above ten minutes the time reads in whole minutes, and a
  // segment fills every 1/60 of the phase): those repaint nothing, the glow keeps its own schedule.
  const bool phaseChanged = previousPhase != _phaseType;
  const bool shownTimeChanged = previousTotal != _totalSeconds ||
                                formatSecondsDynamic(previousRemaining) != formatSecondsDynamic(_remainingSeconds);
  if (resized || phaseChanged || shownTimeChanged || previousFilled != ringPainter().filledSegments()) update();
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
        this, QVariant::fromValue<qlonglong>(elapsedOf(_remainingSeconds, _totalSeconds)));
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

QString CircularProgressTimer::phaseName(SessionPhaseType phaseType) {
  return phaseType == SessionPhaseType::breakTime ? QStringLiteral("Break") : QStringLiteral("Focus");
}

int CircularProgressTimer::glowMargin() const {
  // Room for the glow beyond the ring: its radius plus two sigmas of blur, less the ring's radius.
  return std::max(0, static_cast<int>(std::ceil(glowSpread + 2 * glowSigma - 0.05 * _size)));
}

double CircularProgressTimer::progressOf(std::int64_t remainingSeconds, std::int64_t totalSeconds) {
  if (totalSeconds == 0) return 0.0;
  const double progress = 1.0 - static_cast<double>(remainingSeconds) / static_cast<double>(totalSeconds);
  return std::clamp(progress, 0.0, 1.0);
}

QColor CircularProgressTimer::phaseColourOf(SessionPhaseType phaseType) {
  return QColor::fromRgba(phaseType == SessionPhaseType::breakTime ? breakColour : focusColour);
}

SegmentedCircularProgressPainter CircularProgressTimer::ringPainter() const {
  return SegmentedCircularProgressPainter{progressOf(_remainingSeconds, _totalSeconds), phaseColourOf(_phaseType),
                                          QColor::fromRgba(trackColour), SegmentedCircularProgressPainter::segmentCount,
                                          0.021 * _size};
}

double CircularProgressTimer::pulseValue() const {
  const auto phase = _pulseClock.elapsed() % (2 * pulseMilliseconds);
  const double t = static_cast<double>(phase) / pulseMilliseconds;
  return t <= 1.0 ? t : 2.0 - t;
}

QSize CircularProgressTimer::sizeHint() const {
  const int side = static_cast<int>(std::ceil(_size)) + 2 * glowMargin();
  return {side, side};
}

int CircularProgressTimer::glowLevel(double opacity) const {
  const QColor phase = phaseColourOf(_phaseType);
  const QColor card = platform::Theme::current().cardColour;
  const int spread = std::max({std::abs(phase.red() - card.red()), std::abs(phase.green() - card.green()),
                               std::abs(phase.blue() - card.blue()), 1});
  return static_cast<int>(std::lround(opacity * spread / 2.0));
}

int CircularProgressTimer::millisecondsToNextGlowChange() const {
  const auto now = _pulseClock.elapsed();
  const int level = glowLevel(glowOpacity());
  for (int step = glowStepMilliseconds; step <= 2 * pulseMilliseconds; step += glowStepMilliseconds) {
    const double t = static_cast<double>((now + step) % (2 * pulseMilliseconds)) / pulseMilliseconds;
    const double value = t <= 1.0 ? t : 2.0 - t;
    if (glowLevel(0.08 + 0.07 * value) != level) return step;
  }
  return 2 * pulseMilliseconds;
}

void CircularProgressTimer::_scheduleGlow() {
  if (isVisible()) _pulseTimer.start(millisecondsToNextGlowChange());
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

void CircularProgressTimer::_renderGlow() {
  const QColor colour = phaseColourOf(_phaseType);
  // A move to a screen of another scale makes the cached pixels the wrong size: drawn again.
  const double ratio = devicePixelRatioF();
  if (_glowSize == _size && _glowColour == colour && !_glow.isNull() && _glow.devicePixelRatio() == ratio) return;
  const int side = static_cast<int>(std::ceil((_size + 2 * glowMargin()) * ratio));
  if (side <= 0) return;

  // The circle's coverage, blurred by three box passes each way (close to a Gaussian).
  std::vector<float> alpha(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0.0f);
  const double centre = side / 2.0;
  const double radius = (0.45 * _size + glowSpread) * ratio;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
      alpha[static_cast<std::size_t>(y * side + x)] = static_cast<float>(std::clamp(radius - d + 0.5, 0.0, 1.0));
    }
  }
  // Three box passes of width w blur like a Gaussian of sigma sqrt((w² - 1) / 4).
  const double sigma = glowSigma * ratio;
  const int boxRadius = std::max(1, static_cast<int>(std::round((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  for (int pass = 0; pass < 3; ++pass) {
    boxBlur(alpha, side, side, boxRadius, true);
    boxBlur(alpha, side, side, boxRadius, false);
  }
  _glow = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<QRgb*>(_glow.scanLine(y));
    for (int x = 0; x < side; ++x) {
      const double a = alpha[static_cast<std::size_t>(y * side + x)];
      row[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), static_cast<int>(std::round(a * 255))));
    }
  }
  _glow.setDevicePixelRatio(ratio);
  _glowSize = _size;
  _glowColour = colour;
}

namespace {

QFont robotoFont(double pixelSize, QFont::Weight weight = QFont::Normal) {
  QFont font(QStringLiteral("Roboto"));
  font.setPixelSize(std::max(1, static_cast<int>(std::round(pixelSize))));
  font.setWeight(weight);
  return font;
}

}  // namespace

void CircularProgressTimer::_renderRing() {
  const auto ring = ringPainter();
  const QColor colour = phaseColourOf(_phaseType);
  const double ratio = devicePixelRatioF();
  if (!_ring.isNull() && _ringFilled == ring.filledSegments() && _ringColour == colour.rgba() && _ringSize == _size &&
      _ring.devicePixelRatio() == ratio) {
    return;
  }
  const int side = static_cast<int>(std::ceil(_size));
  _ring = QPixmap(QSize(side, side) * ratio);
  _ring.setDevicePixelRatio(ratio);
  _ring.fill(Qt::transparent);
  QPainter painter(&_ring);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  ring.paint(painter, QSizeF(_size, _size));

  // The badge, under the time text's row.
  const QFont timeFont = robotoFont(0.22 * _size, QFont::Medium);
  const QFont badgeFont = robotoFont(0.042 * _size, QFont::Medium);
  const QFontMetricsF timeMetrics(timeFont);
  const QFontMetricsF badgeMetrics(badgeFont);
  const QString label = _phaseType == SessionPhaseType::breakTime ? QStringLiteral("BREAK Phase")
                                                                   : QStringLiteral("FOCUS Session");
  const double iconSize = 0.05 * _size;
  const double padX = 0.03 * _size;
  const double padY = 0.012 * _size;
  const double badgeWidth = padX * 2 + iconSize + 4 + badgeMetrics.horizontalAdvance(label);
  const double badgeHeight = padY * 2 + std::max(iconSize, badgeMetrics.height());
  const double columnHeight = timeMetrics.height() + 4 + badgeHeight;
  const double top = (_size - columnHeight) / 2;
  const QRectF badge((_size - badgeWidth) / 2, top + timeMetrics.height() + 4, badgeWidth, badgeHeight);
  QColor badgeFill = colour;
  badgeFill.setAlphaF(0.15f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(badgeFill);
  painter.drawRoundedRect(badge, 20, 20);
  const QRectF icon(badge.left() + padX, badge.center().y() - iconSize / 2, iconSize, iconSize);
  if (_phaseType == SessionPhaseType::breakTime) {
    drawCup(painter, icon, colour);
  } else {
    drawFocusFrame(painter, icon, colour);
  }
  painter.setFont(badgeFont);
  painter.setPen(colour);
  painter.drawText(QRectF(icon.right() + 4, badge.top(), badge.right() - icon.right() - 4 - padX, badge.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, label);

  _ringFilled = ring.filledSegments();
  _ringColour = colour.rgba();
  _ringSize = _size;
}

void CircularProgressTimer::paintEvent(QPaintEvent*) {
  if (_size <= 0) return;
  _renderGlow();
  _renderRing();
  // Centred in whatever width the layout gives.
  const double left = (width() - (_size + 2 * glowMargin())) / 2;
  const QPointF origin(left + glowMargin(), glowMargin());
  QPainter painter(this);
  painter.setOpacity(glowOpacity());
  painter.drawImage(QPointF(left, 0), _glow);
  painter.setOpacity(1.0);
  painter.drawPixmap(origin, _ring);

  // The time, with the "m" suffix from ten minutes on, above the badge.
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QFont timeFont = robotoFont(0.22 * _size, QFont::Medium);
  const QFont suffixFont = robotoFont(0.1 * _size);
  const QFontMetricsF timeMetrics(timeFont);
  const QFontMetricsF badgeMetrics(robotoFont(0.042 * _size, QFont::Medium));
  const double badgeHeight = 0.024 * _size + std::max(0.05 * _size, badgeMetrics.height());
  const double top = (_size - (timeMetrics.height() + 4 + badgeHeight)) / 2;
  const QString time = QString::fromStdString(formatSecondsDynamic(_remainingSeconds));
  const bool suffix = _remainingSeconds > 599;
  const double timeWidth = timeMetrics.horizontalAdvance(time);
  const double rowWidth = timeWidth + (suffix ? 4 + QFontMetricsF(suffixFont).horizontalAdvance(QStringLiteral("m")) : 0);
  const QPointF baseline(origin.x() + (_size - rowWidth) / 2, origin.y() + top + timeMetrics.ascent());
  painter.setFont(timeFont);
  painter.setPen(QColor(0xFFF2F4F8));
  painter.drawText(baseline, time);
  if (suffix) {
    painter.setFont(suffixFont);
    painter.setPen(QColor(0xFF9AA0AB));
    painter.drawText(baseline + QPointF(timeWidth + 4, 0), QStringLiteral("m"));
  }
}

}  // namespace kestrow
