#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "features/history/domain/usecases/get_history_overview_usecase.h"
#include "platform/ui/focus_ring.h"

namespace kestrow {

class FocusBar;

// Focus minutes per day as a row of bars, oldest day first, today last. Each bar is a control of
// its own: it takes the keyboard focus (Tab stops at one bar, today's at first; Left, Right, Home
// and End move between bars), and its tooltip and accessible name say the day and its minutes,
// "Monday 14 December: 95 minutes of focus".
class FocusChart final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int preferredHeight = 200;

  explicit FocusChart(QWidget* parent = nullptr);

  // The days to show; `today` is drawn in the stronger colour.
  void setDays(const std::vector<DayFocus>& days, QDate today);

  // The bars, oldest day first.
  const std::vector<FocusBar*>& bars() const { return _bars; }

  // Makes `bar` the one bar Tab stops at.
  void setCurrent(FocusBar* bar);

  // What a bar of `day` with `minutes` says of itself.
  static QString describe(QDate day, std::int64_t minutes);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _place();

  std::vector<FocusBar*> _bars;
};

// One day of the chart.
class FocusBar final : public QWidget {
  Q_OBJECT

 public:
  FocusBar(QWidget* parent = nullptr);

  void setDay(QDate day, std::int64_t minutes, std::int64_t scaleMinutes, bool isToday);
  QDate day() const { return _day; }
  std::int64_t minutes() const { return _minutes; }
  bool showsFocusRing() const { return _focusRing.shows(hasFocus()); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QDate _day;
  std::int64_t _minutes = 0;
  std::int64_t _scaleMinutes = 60;
  bool _isToday = false;
  bool _hovered = false;
  platform::FocusRing _focusRing;
};

}  // namespace kestrow
