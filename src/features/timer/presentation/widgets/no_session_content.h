#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

#include "features/settings/domain/entities/preferences.h"

class QLabel;

namespace kestrow {

namespace platform {
class Checkbox;
class FilledButton;
class IconButton;
class NumericField;
}  // namespace platform

// The panel where a session is set up: the target in minutes (typed or stepped by 5), how many
// breaks it will hold, whether to skip them, and the start button. The home page owns the target;
// this panel owns only the text being typed, the field's focus and the skip-breaks choice.
class NoSessionContent final : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(std::int64_t)> onMinutesChanged;
    std::function<void()> onDecrement;
    std::function<void()> onIncrement;
    std::function<void(bool)> onStart;
    // The target a typed value gives once committed (the home page's bounds); the value itself
    // when absent. The breaks preview counts it while the value is still being typed.
    std::function<std::int64_t(std::int64_t)> targetFor;
  };

  NoSessionContent(std::int64_t targetMinutes, std::int64_t focusMinutes, std::int64_t breakMinutes, Actions actions,
                   QWidget* parent = nullptr);

  // New inputs from the home page. A changed target replaces the field's text unless the user is
  // typing in it.
  void setInputs(std::int64_t targetMinutes, std::int64_t focusMinutes, std::int64_t breakMinutes);
  // The long breaks the session will be planned with (none until given).
  void setLongBreaks(const LongBreaks& longBreaks);

  // Whether the minutes field has the focus, i.e. the target is being typed.
  bool isEditingMinutes() const;
  // What the start button does: asks for a session with the current skip-breaks choice.
  void start();
  QWidget* startControl() const;

  // "You'll have no breaks.", "You'll have 1 break." or "You'll have n breaks."; with long ones
  // among them, "You'll have n breaks, k long.".
  static QString breaksPreview(std::int64_t targetMinutes, std::int64_t focusMinutes, std::int64_t breakMinutes,
                               bool skipBreaks, const LongBreaks& longBreaks = {});

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void _submitMinutes();
  void _step(int steps);
  std::int64_t _previewedTarget() const;
  void _updatePreview();

  std::int64_t _targetMinutes;
  std::int64_t _focusMinutes;
  std::int64_t _breakMinutes;
  LongBreaks _longBreaks;
  Actions _actions;
  bool _skipBreaks = false;
  platform::NumericField* _minutesField;
  QLabel* _preview;
  platform::Checkbox* _skipBreaksBox;
  platform::FilledButton* _startButton;
};

}  // namespace kestrow
