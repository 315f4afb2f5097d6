#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

#include "features/timer/presentation/bloc/timer_state.h"

namespace kestrow {

namespace platform {
class FilledButton;
class IconButton;
class OutlinedButton;
}  // namespace platform

// The session's controls in one centred row: pause or resume (by status), and stop. Where the
// session can be steered, "Skip" sits at the row's left end and "+1 min" and "+5 min" at its
// right, in ends of one width, so that pause and stop keep their place whether they show or not;
// a session that waits for the person offers "Start break" or "Start focus" in Resume's place and
// neither skip nor extend (their room stays, empty).
class TimerControls final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb focusBlue = 0xFF53B5EA;
  static inline const QString pauseLabel = QStringLiteral("Pause session");
  static inline const QString resumeLabel = QStringLiteral("Resume session");

  // What steers the session beyond pause and stop; a part left empty is not offered.
  struct Steering {
    std::function<void()> skip;
    std::function<void(std::int64_t minutes)> extend;
    std::function<void()> startNext;
  };

  TimerControls(TimerStatus status, std::function<void()> onPause, std::function<void()> onResume,
                std::function<void()> onStop, QWidget* parent = nullptr);

  void setStatus(TimerStatus status);
  // Offers skip and extend, and the start of a waiting session's phase, through `steering`; with
  // an empty one (the default), the row is pause or resume and stop alone.
  void setSteering(Steering steering);
  // The current phase and whether the session waits to start it.
  void setPhase(SessionPhaseType phase, bool waiting);

  // Pause, resume or start.
  QWidget* primaryControl() const;

 private:
  void _showStatus();

  TimerStatus _status;
  SessionPhaseType _phase = SessionPhaseType::focus;
  bool _waiting = false;
  bool _shown = false;
  std::function<void()> _onPause;
  std::function<void()> _onResume;
  std::function<void()> _onStop;
  Steering _steering;
  QWidget* _leftEnd;
  QWidget* _rightEnd;
  platform::IconButton* _skip;
  platform::IconButton* _extendShort;
  platform::IconButton* _extendLong;
  platform::FilledButton* _primary;
  platform::OutlinedButton* _stop;
};

}  // namespace kestrow
