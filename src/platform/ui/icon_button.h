#pragma once

#include <QColor>
#include <QString>

#include "platform/ui/button_base.h"

namespace kestrow::platform {

// The Material standard icon button: a 40-pixel circle holding a 24-pixel icon, no container.
// The tooltip, when there is one, is also its accessible name, unless the button is given a name
// of its own with setAccessibleName. Without an icon it shows its text (a short one, "+5") in the
// icon's place, in the theme's labelLarge style.
class IconButton final : public ButtonBase {
  Q_OBJECT

 public:
  static constexpr int diameter = 40;
  static constexpr int iconPixels = 24;

  // `iconName` is a Material icon ligature ("more_vert").
  explicit IconButton(const QString& iconName = {}, const QString& tooltip = {}, QWidget* parent = nullptr);

  void setIconName(const QString& iconName);
  const QString& iconName() const { return _iconName; }

  // An invalid colour (the default) means the theme's onSurfaceVariant.
  void setIconColour(QColor colour);
  QColor iconColour() const;

  QSize sizeHint() const override { return {diameter, diameter}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _iconName;
  // The tooltip the accessible name was last taken from.
  QString _tooltipName;
  QColor _iconColour;
};

}  // namespace kestrow::platform
