#pragma once

#include <QColor>
#include <QPainterPath>
#include <QString>

#include "platform/ui/button_base.h"

namespace kestrow::platform {

// A 40-pixel, fully rounded button with an optional leading icon and a label in the theme's
// labelLarge style. The filled and outlined buttons differ only in their container.
class LabelledButton : public ButtonBase {
  Q_OBJECT

 public:
  static constexpr int containerHeight = 40;
  static constexpr int iconPixels = 18;

  // `iconName` is a Material icon ligature ("play_arrow"); empty for a label alone.
  explicit LabelledButton(const QString& label = {}, const QString& iconName = {}, QWidget* parent = nullptr);

  // The label; it is also the button's accessible name.
  void setLabel(const QString& label);
  QString label() const { return text(); }

  void setIconName(const QString& iconName);
  const QString& iconName() const { return _iconName; }

  // The colour of the label, the icon, the state layer and the focus ring; an invalid colour
  // (the default) means the variant's own.
  void setContentColour(QColor colour);
  QColor contentColour() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  // The content colour of the variant while enabled.
  virtual QColor defaultContentColour() const = 0;
  // Paints the container behind the content; `shape` is the pill.
  virtual void paintContainer(QPainter& painter, const QPainterPath& shape) const = 0;

  void paintEvent(QPaintEvent* event) override;

 private:
  QString _iconName;
  QColor _contentColour;
};

}  // namespace kestrow::platform
