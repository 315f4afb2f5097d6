#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QSlider;

namespace kestrow {

// One row in a rounded box like the duration picker's: the label, a slider from 0 to 100 and the
// value as "80 %". It keeps no value of its own beyond the slider's position: a value is reported
// through `onChanged` once it is set (the slider let go, or a key pressed on it; not at every
// step of a drag, which shows the value as it goes), and the row then shows what the owner gives
// back.
class VolumeSlider final : public QWidget {
  Q_OBJECT

 public:
  VolumeSlider(const QString& label, std::int64_t value, std::function<void(std::int64_t)> onChanged,
               QWidget* parent = nullptr);

  void setValue(std::int64_t value);
  std::int64_t value() const { return _value; }

  // "80 %".
  static QString valueText(std::int64_t percent);

  QSlider* slider() const { return _slider; }

 private:
  void _showValue(int percent);

  std::int64_t _value;
  std::function<void(std::int64_t)> _onChanged;
  QSlider* _slider;
  QLabel* _valueLabel;
};

}  // namespace kestrow
