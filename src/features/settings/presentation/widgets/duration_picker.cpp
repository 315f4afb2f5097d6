/*
 * Builds a row with a label, two step buttons and a value text, and turns clicks into proposed
 * values for the owner. A click passes the neighbouring value to `_onChanged` and leaves `_value`
 * alone; the row changes once the owner calls `setValue`. Both setters end in `_show`, which
 * derives the text, the accessible name and the enabled state of the buttons from `_value`.
 */
#include "features/settings/presentation/widgets/duration_picker.h"

#include <QHBoxLayout>
#include <QLabel>

#include "platform/ui/card.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/text_label.h"
#include "platform/ui/theme.h"

namespace kestrow {

DurationPicker::DurationPicker(const QString& label, std::int64_t value, std::int64_t minValue,
                               std::int64_t maxValue, std::function<void(std::int64_t)> onChanged, QWidget* parent)
    : QWidget(parent), _label(label), _value(value), _minValue(minValue), _maxValue(maxValue),
      _onChanged(std::move(onChanged)) {
  const auto& theme = platform::Theme::current();
  setAccessibleName(label);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = makeRowBox(this);
  outer->addWidget(box);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(16, 6, 8, 6);
  row->setSpacing(4);

  auto* title = new platform::TextLabel(label, box);
  title->setObjectName("pickerLabel");
  title->setTextStyle(theme.text.bodyLarge);
  // The stretch gives the label the spare width, which keeps the buttons and the value at the
  // right edge.
  row->addWidget(title, 1);

  _minus = new platform::IconButton(QStringLiteral("remove_circle_outline"), QStringLiteral("Decrease ") + label, box);
  _minus->setObjectName("minusButton");
  row->addWidget(_minus);

  auto* valueLabel = new platform::TextLabel(box);
  _valueLabel = valueLabel;
  _valueLabel->setObjectName("pickerValue");
  _valueLabel->setAlignment(Qt::AlignCenter);
  valueLabel->setTextStyle(theme.text.bodyLarge.withSize(16).withWeight(600));
  // Wide enough for "120 min", so stepping does not shift the buttons.
  _valueLabel->setMinimumWidth(_valueLabel->fontMetrics().horizontalAdvance(valueText(120)) + 8);
  row->addWidget(_valueLabel);

  _plus = new platform::IconButton(QStringLiteral("add_circle_outline"), QStringLiteral("Increase ") + label, box);
  _plus->setObjectName("plusButton");
  row->addWidget(_plus);

  // Each step is bounded by the enabled state: a disabled button delivers no click, and the value
  // it starts from is strictly inside the 64-bit range, so neither step can overflow.
  connect(_minus, &QAbstractButton::clicked, this, [this] {
    if (_value > _minValue) _onChanged(_value - 1);
  });
  // With a range of 5 to 120 and a value of 119, a click reports 120; once the owner sets that,
  // `_show` disables this button.
  connect(_plus, &QAbstractButton::clicked, this, [this] {
    if (_value < _maxValue) _onChanged(_value + 1);
  });
  // This must come after the buttons and the value label exist, since it writes to all three.
  _show();
}

platform::Card* DurationPicker::makeRowBox(QWidget* parent) {
  auto* box = new platform::Card(parent);
  box->setObjectName("rowBox");
  box->setColour(QColor(0xFF25262A));
  box->setOutlined(true);
  box->setOutlineColour(platform::Theme::current().dividerColour);
  box->setRadius(12);
  return box;
}

// Only the text colour role is replaced; the rest of the label's palette is kept.
void DurationPicker::applyTextStyle(QLabel* label, const platform::TextStyle& style) {
  label->setFont(style.font());
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, style.colour);
  label->setPalette(palette);
}

QString DurationPicker::valueText(std::int64_t value) { return QString::number(value) + QStringLiteral(" min"); }

// The value is not clamped and `_onChanged` is not called, so the owner can call this from within
// its callback without a loop.
void DurationPicker::setValue(std::int64_t value) {
  _value = value;
  _show();
}

// `text` must be callable, as it is used at once and on every later `_show`. `widest` is the value
// whose text takes the most room, which need not be the largest number.
void DurationPicker::setValueText(std::function<QString(std::int64_t)> text, std::int64_t widest) {
  _valueText = std::move(text);
  _valueLabel->setMinimumWidth(_valueLabel->fontMetrics().horizontalAdvance(_valueText(widest)) + 8);
  _show();
}

void DurationPicker::_show() {
  _valueLabel->setText(_valueText(_value));
  _valueLabel->setAccessibleName(_label + QStringLiteral(": ") + _valueText(_value));
  _minus->setEnabled(_value > _minValue);
  _plus->setEnabled(_value < _maxValue);
}

}  // namespace kestrow
