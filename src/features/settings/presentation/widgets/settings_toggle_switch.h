#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace kestrow {

namespace platform {
class Switch;
}

// One row in a rounded box like the duration picker's: the label with its description below, and
// a switch. It keeps no value of its own: a toggle is reported through `onChanged`, and the switch
// then shows whatever value the owner has given back.
class SettingsToggleSwitch final : public QWidget {
  Q_OBJECT

 public:
  SettingsToggleSwitch(const QString& label, const QString& description, bool value,
                       std::function<void(bool)> onChanged, QWidget* parent = nullptr);

  void setValue(bool value);
  bool value() const { return _value; }

 private:
  bool _value;
  std::function<void(bool)> _onChanged;
  platform::Switch* _switch;
};

}  // namespace kestrow
