#pragma once

#include <QWidget>

#include <functional>

#include "features/timer/presentation/bloc/timer_state.h"

namespace kestrow {

namespace platform {
class FilledButton;
class OutlinedButton;
}  // namespace platform

// The session's two controls in one centred row: pause or resume (by status), and stop.
class TimerControls final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb focusBlue = 0xFF53B5EA;
  static inline const QString pauseLabel = QStringLiteral("Pause session");
  static inline const QString resumeLabel = QStringLiteral("Resume session");

  TimerControls(TimerStatus status, std::function<void()> onPause, std::function<void()> onResume,
                std::function<void()> onStop, QWidget* parent = nullptr);

  void setStatus(TimerStatus status);

  // Pause or resume.
  QWidget* primaryControl() const;

 private:
  void _showStatus();

  TimerStatus _status;
  std::function<void()> _onPause;
  std::function<void()> _onResume;
  std::function<void()> _onStop;
  platform::FilledButton* _primary;
  platform::OutlinedButton* _stop;
};

}  // namespace kestrow
