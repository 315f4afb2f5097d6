#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "features/timer/presentation/bloc/timer_state.h"
#include "platform/state/subscription.h"
#include "platform/tray/status_icon.h"

namespace kestrow {

class TimerBloc;
class TimerRemote;

// The session in the desktop's panel: shown while a session exists (running, paused, completed)
// and absent at rest. Its picture is the ring in miniature, its title says the phase and the time
// left, its menu carries the window's controls. It follows the timer's published states and the
// bell, and hands the icon only what changed, so it wakes nothing of its own.
class TimerStatusIcon {
 public:
  enum MenuEntry : int { showWindow = 1, pauseOrResume, stopAlarm, firstSeparator, stopSession, secondSeparator, quit };

  // The sizes the picture is drawn at: the panels' 16, 22, 24, 32 and 48 px, and 44 and 64 for
  // the 22 and 32 px panels at scale 2.
  static constexpr int iconSizes[] = {16, 22, 24, 32, 44, 48, 64};

  TimerStatusIcon(std::shared_ptr<TimerBloc> timer, std::shared_ptr<TimerRemote> remote,
                  platform::StatusIcon& icon, std::function<void()> showWindow, std::function<void()> quit);
  ~TimerStatusIcon();

  TimerStatusIcon(const TimerStatusIcon&) = delete;
  TimerStatusIcon& operator=(const TimerStatusIcon&) = delete;

  // "Focus, 12 min left", "Break, 03:12 left", "Long break, 12 min left", "Paused, focus, 12:34
  // left", "Session complete";
  // nothing at rest.
  static QString titleOf(const TimerState& state);

  // What the picture shows: the picture is redrawn only when this changes.
  struct Look {
    TimerStatus status = TimerStatus::initial;
    SessionPhaseType phase = SessionPhaseType::focus;
    // Of the ring's 60 segments.
    int filledSegments = 0;
    bool operator==(const Look&) const = default;
  };
  static Look lookOf(const TimerState& state);
  // The picture at `size` × `size` device pixels.
  static QImage paint(const Look& look, int size);
  // The picture at every size the item offers, painted on one of Qt's pool threads.
  static QList<QImage> paintAllSizes(const Look& look);

  static QList<platform::StatusMenuEntry> menuOf(TimerStatus status, bool ringing);

 private:
  void _show(const TimerState& state);

  std::shared_ptr<TimerBloc> _timer;
  std::shared_ptr<TimerRemote> _remote;
  platform::StatusIcon& _icon;
  std::function<void()> _showWindow;
  std::function<void()> _quit;
  bool _ringing = false;
  std::optional<Look> _drawn;
  platform::Subscription _states;
  std::shared_ptr<void> _bell;
};

}  // namespace kestrow
