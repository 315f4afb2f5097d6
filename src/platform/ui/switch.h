#pragma once

#include <QRectF>

#include "platform/ui/button_base.h"

class QVariantAnimation;

namespace kestrow::platform {

// The Material switch: a 52 x 32 track with a round thumb that slides to the right and grows when
// on (16 pixels off, 24 on, 28 while pressed). Off: outlined dark track with an outline-coloured
// thumb; on: primary track with an onPrimary thumb. The widget is 60 x 40 so the 40-pixel state
// layer around the thumb and the focus ring fit inside it.
//
// `toggled(bool)` reports every change of the checked state, from the user or from setChecked.
class Switch final : public ButtonBase {
  Q_OBJECT

 public:
  static constexpr int trackWidth = 52;
  static constexpr int trackHeight = 32;
  static constexpr int animationMilliseconds = 200;

  explicit Switch(QWidget* parent = nullptr);

  // The thumb's place along the track, 0 (off) to 1 (on); in between while it slides.
  qreal thumbPosition() const { return _position; }

  QSize sizeHint() const override { return {trackWidth + 8, trackHeight + 8}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _slideTo(bool checked);
  QRectF _track() const;

  qreal _position = 0;
  QVariantAnimation* _slide;
};

}  // namespace kestrow::platform
