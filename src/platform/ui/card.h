#pragma once

#include <QColor>
#include <QWidget>

namespace kestrow::platform {

// A Material card: a container with 12-pixel rounded corners in the theme's card colour (or one
// given), optionally outlined. Its content comes from the layout a screen sets on it; its size
// hint is that layout's.
class Card : public QWidget {
  Q_OBJECT

 public:
  static constexpr qreal defaultRadius = 12;

  explicit Card(QWidget* parent = nullptr);

  // An invalid colour (the default) means the theme's card colour.
  void setColour(QColor colour);
  QColor colour() const;

  // A 1-pixel outline in the theme's outlineVariant, or in the given colour.
  void setOutlined(bool outlined);
  bool isOutlined() const { return _outlined; }
  void setOutlineColour(QColor colour);
  QColor outlineColour() const;

  void setRadius(qreal radius);
  qreal radius() const { return _radius; }

  // The kit's focus ring along the card's rounded outline, for a control inside that stands for
  // the whole card (a field in a box of its own).
  void setFocusRingShown(bool shown);
  bool showsFocusRing() const { return _focusRingShown; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor _colour;
  QColor _outlineColour;
  bool _outlined = false;
  qreal _radius = defaultRadius;
  bool _focusRingShown = false;
};

}  // namespace kestrow::platform
