#include "features/history/presentation/widgets/focus_chart.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

#include "platform/ui/material_paint.h"
#include "platform/ui/theme.h"

namespace kestrow {
namespace {

constexpr int barWidth = 20;
constexpr int labelHeight = 36;  // the weekday's initial and the day of the month under each bar
constexpr int valueHeight = 18;  // the minutes above a bar
constexpr int minimumColumnWidth = 28;
constexpr int preferredColumnWidth = 44;

// The top of the scale: the longest day rounded up to whole hours, an hour at least, so that the
// bars of an ordinary week are not all drawn at full height.
std::int64_t scaleFor(const std::vector<DayFocus>& days) {
  std::int64_t longest = 0;
  for (const auto& day : days) longest = std::max(longest, day.minutes);
  if (longest <= 60) return 60;
  // Rounded up without passing the largest value a day can hold.
  const std::int64_t hours = longest / 60 + (longest % 60 != 0 ? 1 : 0);
  return hours > std::numeric_limits<std::int64_t>::max() / 60 ? longest : hours * 60;
}

// A screen reader meets the chart as a list of days, each read by its name ("Monday 14 December:
// 95 minutes of focus"), rather than as anonymous panes.
QAccessibleInterface* chartAccessibility(const QString& className, QObject* object) {
  if (className == QLatin1String("kestrow::FocusChart") && object->isWidgetType()) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::List);
  }
  if (className == QLatin1String("kestrow::FocusBar") && object->isWidgetType()) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::ListItem);
  }
  return nullptr;
}

void installChartAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&chartAccessibility);
    return true;
  }();
  (void)installed;
}

}  // namespace

QString FocusChart::describe(QDate day, std::int64_t minutes) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  return QStringLiteral("%1: %2 %3 of focus")
      .arg(english.toString(day, QStringLiteral("dddd d MMMM")))
      .arg(minutes)
      .arg(minutes == 1 ? QStringLiteral("minute") : QStringLiteral("minutes"));
}

FocusChart::FocusChart(QWidget* parent) : QWidget(parent) {
  installChartAccessibility();
  setObjectName("focusChart");
  setAccessibleName(QStringLiteral("Focus minutes, last 14 days"));
  for (int index = 0; index < GetHistoryOverviewUseCase::chartDays; ++index) {
    auto* bar = new FocusBar(this);
    bar->setObjectName(QStringLiteral("focusBar%1").arg(index));
    _bars.push_back(bar);
  }
  setCurrent(_bars.back());
}

void FocusChart::setDays(const std::vector<DayFocus>& days, QDate today) {
  const std::int64_t scaleMinutes = scaleFor(days);
  for (std::size_t index = 0; index < _bars.size(); ++index) {
    if (index < days.size()) {
      _bars[index]->setDay(days[index].day, days[index].minutes, scaleMinutes, days[index].day == today);
      _bars[index]->show();
    } else {
      _bars[index]->hide();
    }
  }
}

QSize FocusChart::sizeHint() const {
  return {static_cast<int>(_bars.size()) * preferredColumnWidth, preferredHeight};
}

QSize FocusChart::minimumSizeHint() const {
  return {static_cast<int>(_bars.size()) * minimumColumnWidth, preferredHeight};
}

void FocusChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _place();
}

void FocusChart::_place() {
  // Equal columns across the whole width; what does not divide evenly goes to the margins.
  const int count = static_cast<int>(_bars.size());
  if (count == 0) return;
  const int column = width() / count;
  const int left = (width() - column * count) / 2;
  for (int index = 0; index < count; ++index) {
    _bars[static_cast<std::size_t>(index)]->setGeometry(left + index * column, 0, column, height());
  }
}

void FocusChart::setCurrent(FocusBar* bar) {
  // Tab stops at one bar of the chart, the one last walked to (today's at first), and the arrows
  // move within it: fourteen stops in a row would stand between the keyboard and the rest.
  for (auto* each : _bars) each->setFocusPolicy(each == bar ? Qt::StrongFocus : Qt::ClickFocus);
}

FocusBar::FocusBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_Hover); }

void FocusBar::setDay(QDate day, std::int64_t minutes, std::int64_t scaleMinutes, bool isToday) {
  _day = day;
  _minutes = std::max<std::int64_t>(minutes, 0);
  _scaleMinutes = std::max<std::int64_t>(scaleMinutes, 1);
  _isToday = isToday;
  const QString description = FocusChart::describe(day, _minutes);
  setToolTip(description);
  setAccessibleName(description);
  update();
}

void FocusBar::paintEvent(QPaintEvent*) {
  const auto& theme = platform::Theme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  const qreal plotTop = valueHeight;
  const qreal plotBottom = area.height() - labelHeight;
  const qreal plotHeight = std::max<qreal>(0, plotBottom - plotTop);
  const qreal centre = area.width() / 2;

  // The state layer of the whole column, as a button's.
  const bool focusRing = showsFocusRing();
  const qreal layer = platform::material::stateLayerOpacity(true, false, focusRing, _hovered);
  const QPainterPath column = platform::material::roundedRect(area.adjusted(2, 0, -2, 0), 8);
  platform::material::paintStateLayer(painter, column, platform::toQColor(theme.colours.onSurface), layer);
  if (focusRing)
    platform::material::paintFocusRing(painter, column, platform::toQColor(theme.colours.secondary));

  // The track, so that a day with no focus still shows where its bar would be.
  const QRectF track(centre - barWidth / 2.0, plotTop, barWidth, plotHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(platform::toQColor(theme.colours.surfaceContainerHighest));
  painter.drawPath(platform::material::roundedRect(track, 6));

  if (_minutes > 0) {
    const qreal share =
        std::min<qreal>(1.0, static_cast<qreal>(_minutes) / static_cast<qreal>(_scaleMinutes));
    // Even a minute shows as a sliver rather than nothing.
    const qreal barHeight = std::max<qreal>(4, plotHeight * share);
    const QRectF bar(track.left(), plotBottom - barHeight, barWidth, barHeight);
    painter.setBrush(platform::toQColor(_isToday ? theme.colours.primary : theme.colours.secondary));
    painter.drawPath(platform::material::roundedRect(bar, std::min<qreal>(6, barHeight / 2)));

    painter.setFont(theme.text.bodyMedium.withSize(11).font());
    painter.setPen(platform::toQColor(theme.colours.onSurfaceVariant));
    painter.drawText(QRectF(0, bar.top() - valueHeight, area.width(), valueHeight),
                     Qt::AlignHCenter | Qt::AlignBottom, QString::number(_minutes));
  }

  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const QString weekday = english.dayName(_day.dayOfWeek(), QLocale::NarrowFormat);
  auto labelStyle = theme.text.bodyMedium.withSize(12);
  if (_isToday) labelStyle = labelStyle.withWeight(700);
  painter.setFont(labelStyle.font());
  painter.setPen(platform::toQColor(_isToday ? theme.colours.primary : theme.colours.onSurfaceVariant));
  painter.drawText(QRectF(0, plotBottom + 2, area.width(), labelHeight / 2.0), Qt::AlignCenter, weekday);
  painter.drawText(QRectF(0, plotBottom + labelHeight / 2.0, area.width(), labelHeight / 2.0 - 2),
                   Qt::AlignCenter, QString::number(_day.day()));
}

void FocusBar::keyPressEvent(QKeyEvent* event) {
  // Left and Right walk the days, Home and End go to the first and to today, as in any row of
  // choices; the ends stay where they are.
  auto* chart = qobject_cast<FocusChart*>(parentWidget());
  const int key = event->key();
  if (chart == nullptr ||
      (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Home && key != Qt::Key_End)) {
    QWidget::keyPressEvent(event);
    return;
  }
  const auto& bars = chart->bars();
  auto at = std::find(bars.begin(), bars.end(), this);
  if (at == bars.end()) return;
  if (key == Qt::Key_Left && at != bars.begin()) --at;
  if (key == Qt::Key_Right && std::next(at) != bars.end()) ++at;
  if (key == Qt::Key_Home) at = bars.begin();
  if (key == Qt::Key_End) at = std::prev(bars.end());
  chart->setCurrent(*at);
  (*at)->setFocus(Qt::TabFocusReason);
  event->accept();
}

void FocusBar::enterEvent(QEnterEvent* event) {
  _hovered = true;
  update();
  QWidget::enterEvent(event);
}

void FocusBar::leaveEvent(QEvent* event) {
  _hovered = false;
  update();
  QWidget::leaveEvent(event);
}

void FocusBar::focusInEvent(QFocusEvent* event) {
  _focusRing.focusIn(event->reason());
  // A bar clicked becomes the one Tab comes back to.
  if (auto* chart = qobject_cast<FocusChart*>(parentWidget())) chart->setCurrent(this);
  update();
  QWidget::focusInEvent(event);
}

void FocusBar::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

void FocusBar::mousePressEvent(QMouseEvent* event) {
  _focusRing.pointerPressed();
  update();
  QWidget::mousePressEvent(event);
}

}  // namespace kestrow
