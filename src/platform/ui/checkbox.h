#pragma once

#include <QColor>
#include <QString>

#include <optional>

#include "platform/ui/button_base.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {

// The Material checkbox: an 18-pixel box centred in a 40-pixel target, outlined when unchecked,
// filled with a check mark when checked. An optional label stands to the right of the target and
// toggles the box too; it is also the accessible name.
//
// `toggled(bool)` reports every change of the checked state, from the user or from setChecked.
class Checkbox final : public ButtonBase {
  Q_OBJECT

 public:
  static constexpr int target = 40;
  static constexpr int box = 18;

  explicit Checkbox(const QString& label = {}, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  QString label() const { return text(); }

  // The label's text style; by default the theme's bodyLarge.
  void setLabelStyle(std::optional<TextStyle> style);

  // The box's fill when checked; an invalid colour (the default) means the theme's primary.
  void setFillColour(QColor colour);
  QColor fillColour() const;
  // The check mark; an invalid colour (the default) means the theme's onPrimary.
  void setCheckColour(QColor colour);
  QColor checkColour() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {target, target}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TextStyle _labelStyle() const;

  std::optional<TextStyle> _style;
  QColor _fillColour;
  QColor _checkColour;
};

}  // namespace kestrow::platform
