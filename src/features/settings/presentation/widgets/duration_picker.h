#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;

namespace kestrow {

namespace platform {
class Card;
class IconButton;
struct TextStyle;
}

// One row in a rounded box: the label, a minus button, the value as "<n> min" and a plus button.
// It keeps no value of its own: it shows what its owner last gave it and reports each step through
// `onChanged`, leaving the owner to decide and to give the new value back. Minus is enabled only
// above `minValue` and plus only below `maxValue`, so a value outside the range (a stored 200 or -3)
// can only be stepped back towards it.
class DurationPicker final : public QWidget {
  Q_OBJECT

 public:
  DurationPicker(const QString& label, std::int64_t value, std::int64_t minValue, std::int64_t maxValue,
                 std::function<void(std::int64_t)> onChanged, QWidget* parent = nullptr);

  void setValue(std::int64_t value);
  std::int64_t value() const { return _value; }
  std::int64_t minValue() const { return _minValue; }
  std::int64_t maxValue() const { return _maxValue; }
  const QString& label() const { return _label; }

  // "25 min".
  static QString valueText(std::int64_t value);

  // Shows the value as `text` gives it instead of in minutes, in room for `widest` (a row that
  // counts something else, as the preferences have).
  void setValueText(std::function<QString(std::int64_t)> text, std::int64_t widest);

  // The rounded box a settings row stands in; the switch rows share its look.
  static platform::Card* makeRowBox(QWidget* parent);
  // Gives `label` the font and colour of `style`.
  static void applyTextStyle(QLabel* label, const platform::TextStyle& style);

 private:
  void _show();

  QString _label;
  std::int64_t _value;
  std::int64_t _minValue;
  std::int64_t _maxValue;
  std::function<void(std::int64_t)> _onChanged;
  std::function<QString(std::int64_t)> _valueText = &DurationPicker::valueText;
  platform::IconButton* _minus;
  platform::IconButton* _plus;
  QLabel* _valueLabel;
};

}  // namespace kestrow
