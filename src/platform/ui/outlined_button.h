#pragma once

#include "platform/ui/labelled_button.h"

namespace kestrow::platform {

// The Material outlined button: a medium-emphasis action beside a filled one. No container fill,
// a 1-pixel outline (the theme's outline colour unless given) and primary content.
class OutlinedButton final : public LabelledButton {
  Q_OBJECT

 public:
  explicit OutlinedButton(const QString& label = {}, const QString& iconName = {}, QWidget* parent = nullptr);

  // An invalid colour (the default) means the theme's outline.
  void setOutlineColour(QColor colour);
  QColor outlineColour() const;

 protected:
  QColor defaultContentColour() const override;
  void paintContainer(QPainter& painter, const QPainterPath& shape) const override;

 private:
  QColor _outlineColour;
};

}  // namespace kestrow::platform
