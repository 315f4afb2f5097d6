/*
 * Joins a restyled Qt slider to a percentage text and to an owner who decides the value. While the
 * handle is dragged, `sliderMoved` updates just the text; on release, or on a key step,
 * `valueChanged` passes the new percentage to the owner. The row then goes back to `_value`, which
 * is the new one if the owner called `setValue` in the callback and the old one if not. `setValue`
 * silences the slider while it writes to it, so the owner's values are not reported back.
 */
#include "features/settings/presentation/widgets/volume_slider.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "features/settings/presentation/widgets/duration_picker.h"
#include "platform/ui/card.h"
#include "platform/ui/focus_ring.h"
#include "platform/ui/material_paint.h"
#include "platform/ui/text_label.h"
#include "platform/ui/theme.h"

namespace kestrow {
namespace {

// The Material slider's look on Qt's own slider, which keeps its keys (arrows step 1, Page Up and
// Page Down 10, Home and End to the ends) and what it tells screen readers (its value).
QString sliderStyle() {
  const auto& colours = platform::Theme::current().colours;
  // The style sheet gets plain red, green and blue; an alpha part in the theme colour is dropped.
  const auto hex = [](std::uint32_t argb) { return platform::toQColor(argb).name(QColor::HexRgb); };
  // The handle is taller than the 4-pixel groove, so a margin of -8 on both sides lets it reach 4
  // + 8 + 8 = 20 pixels, and the radius of 10 makes it round.
  return QStringLiteral(
             "QSlider { background: transparent; min-height: 32px; }"
             "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
             "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %2; }"
             "QSlider::handle:horizontal { width: 20px; height: 20px; margin: -8px 0; border-radius: 10px;"
             " background: %2; }"
             "QSlider::groove:horizontal:disabled, QSlider::sub-page:horizontal:disabled,"
             " QSlider::handle:horizontal:disabled { background: %3; }")
      .arg(hex(colours.surfaceContainerHighest), hex(colours.primary), hex(colours.outlineVariant));
}

// Qt's slider with the kit's focus ring around its handle, shown as the kit's controls show it:
// for focus the keyboard gave, never after a click.
class RingedSlider final : public QSlider {
 public:
  explicit RingedSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QSlider::paintEvent(event);
    if (!_ring.shows(hasFocus())) return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The style is asked for the handle's place, so the ring follows it along the groove. Grown by
    // 4 on each side, a 20-pixel handle gets a 28-pixel circle, which fits the minimum height of
    // 32.
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF around = QRectF(handle).adjusted(-4, -4, 4, 4);
    QPainterPath circle;
    circle.addEllipse(around);
    platform::material::paintFocusRing(painter, circle,
                                       platform::toQColor(platform::Theme::current().colours.primary));
  }
  void focusInEvent(QFocusEvent* event) override {
    _ring.focusIn(event->reason());
    QSlider::focusInEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A click on a slider that already has the focus brings no `focusInEvent`, so the ring has to
    // be told of the press separately.
    _ring.pointerPressed();
    QSlider::mousePressEvent(event);
  }

 private:
  platform::FocusRing _ring;
};

}  // namespace

VolumeSlider::VolumeSlider(const QString& label, std::int64_t value,
                           std::function<void(std::int64_t)> onChanged, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)) {
  const auto& theme = platform::Theme::current();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = DurationPicker::makeRowBox(this);
  outer->addWidget(box);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(16, 6, 16, 6);
  row->setSpacing(12);

  auto* title = new platform::TextLabel(label, box);
  title->setObjectName("sliderLabel");
  title->setTextStyle(theme.text.bodyLarge);
  row->addWidget(title);

  _slider = new RingedSlider(box);
  _slider->setObjectName("volumeSlider");
  _slider->setRange(0, 100);
  _slider->setSingleStep(1);
  _slider->setPageStep(10);
  _slider->setFocusPolicy(Qt::StrongFocus);
  _slider->setAccessibleName(label);
  _slider->setStyleSheet(sliderStyle());
  // A drag tells the value once, when the slider is let go; keys tell each step at once.
  _slider->setTracking(false);
  row->addWidget(_slider, 1);

  auto* valueLabel = new platform::TextLabel(box);
  _valueLabel = valueLabel;
  _valueLabel->setObjectName("sliderValue");
  _valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  valueLabel->setTextStyle(theme.text.bodyLarge.withSize(16).withWeight(600));
  // Room for "100 %" keeps the slider's length steady as the number of digits changes.
  _valueLabel->setMinimumWidth(_valueLabel->fontMetrics().horizontalAdvance(valueText(100)) + 8);
  row->addWidget(_valueLabel);

  // With tracking off the slider's value stays put during a drag, so the text has to follow the
  // position instead.
  connect(_slider, &QSlider::sliderMoved, this, [this](int position) { _showValue(position); });
  // From 50, the Right key reports 51; if the owner does not call `setValue`, the handle and the
  // text return to 50.
  connect(_slider, &QSlider::valueChanged, this, [this](int percent) {
    if (percent == _value) return;
    _onChanged(percent);
    // What the owner decided, not the slider's own guess.
    setValue(_value);
  });
  setValue(value);
}

QString VolumeSlider::valueText(std::int64_t percent) {
  return QString::number(percent) + QStringLiteral(" %");
}

void VolumeSlider::setValue(std::int64_t value) {
  _value = value;
  // Without the blocker, an owner's 130 would move a slider from 50 to 100, and the handler,
  // seeing 100 differ from 130, would report 100 as if the person had chosen it.
  const QSignalBlocker quiet(_slider);
  // Clamping comes before the cast, so a large 64-bit value ends at 100 instead of being cut to
  // some other int. `_value` keeps the number as given.
  _slider->setValue(static_cast<int>(std::clamp<std::int64_t>(value, 0, 100)));
  _slider->setSliderPosition(_slider->value());
  _showValue(_slider->value());
}

// The text on screen and the description for screen readers are set together, so they agree during
// a drag as well.
void VolumeSlider::_showValue(int percent) {
  _valueLabel->setText(valueText(percent));
  _slider->setAccessibleDescription(valueText(percent));
}

}  // namespace kestrow
