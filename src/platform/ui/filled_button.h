#pragma once

#include "platform/ui/labelled_button.h"

namespace kestrow::platform {

// The Material filled button: the high-emphasis action of a screen. Its container is the theme's
// primary colour, or the fill a screen gives it (then give a matching content colour too).
class FilledButton final : public LabelledButton {
  Q_OBJECT

 public:
  explicit FilledButton(const QString& label = {}, const QString& iconName = {}, QWidget* parent = nullptr);

  // An invalid colour (the default) means the theme's primary.
  void setFillColour(QColor colour);
  QColor fillColour() const;

 protected:
  QColor defaultContentColour() const override;
  void paintContainer(QPainter& painter, const QPainterPath& shape) const override;

 private:
  QColor _fillColour;
};

}  // namespace kestrow::platform
