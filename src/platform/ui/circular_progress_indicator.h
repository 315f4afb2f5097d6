#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace kestrow::platform {

// The Material indeterminate circular progress indicator: a 4-pixel primary arc that turns while
// its sweep grows and shrinks. It animates only while it is visible, so a hidden or covered-up
// indicator costs nothing.
class CircularProgressIndicator final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int defaultDiameter = 48;
  static constexpr qreal strokeWidth = 4;
  // One growing and shrinking of the sweep; the whole pattern repeats every four of these.
  static constexpr int cycleMilliseconds = 1333;

  explicit CircularProgressIndicator(QWidget* parent = nullptr);

  // An invalid colour (the default) means the theme's primary.
  void setColour(QColor colour);
  QColor colour() const;

  bool isAnimating() const;

  QSize sizeHint() const override { return {defaultDiameter, defaultDiameter}; }
  QSize minimumSizeHint() const override { return {16, 16}; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor _colour;
  QVariantAnimation* _spin;
};

}  // namespace kestrow::platform
