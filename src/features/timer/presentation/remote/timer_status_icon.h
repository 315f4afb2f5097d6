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

// What the status icon's menu offers to steer the session, when the timer has a steering:
// skipping and extending the phase while the session runs or is paused, and starting the phase a
// waiting session stands at (in the place of Resume).
struct StatusMenuSteering {
  bool offered = false;
  bool waiting = false;
  // The current phase; for a waiting session, the one it waits to start.
  SessionPhaseType phase = SessionPhaseType::focus;
  bool operator==(const StatusMenuSteering&) const = default;
};

// The session in the desktop's panel: shown while a session exists (running, paused, completed)
// and absent at rest. Its picture is the ring in miniature, its title says the phase and the time
// left, its menu carries the window's controls. It follows the timer's published states and the
// bell, and hands the icon only what changed, so it wakes nothing of its own.
class TimerStatusIcon {
 public:
  enum MenuEntry : int {
    showWindow = 1,
    pauseOrResume,
    stopAlarm,
    firstSeparator,
    stopSession,
    secondSeparator,
    quit,
    skipPhase,
    extendPhase,
    startNext
  };
  static inline const QString skipPhaseLabel = QStringLiteral("Skip phase");
  static inline const QString extendPhaseLabel = QStringLiteral("Add 5 minutes");

  // The sizes the picture is drawn at: the panels' 16, 22, 24, 32 and 48 px, and 44 and 64 for
  // the 22 and 32 px panels at scale 2.
  static constexpr int iconSizes[] = {16, 22, 24, 32, 44, 48, 64};

  TimerStatusIcon(std::shared_ptr<TimerBloc> timer, std::shared_ptr<TimerRemote> remote,
                  platform::StatusIcon& icon, std::function<void()> showWindow, std::function<void()> quit);
  ~TimerStatusIcon();

  TimerStatusIcon(const TimerStatusIcon&) = delete;
  TimerStatusIcon& operator=(const TimerStatusIcon&) = delete;

  // "Focus, 12 min left", "Break, 03:12 left", "Long break, 12 min left", "Paused, focus, 12:34
  // left", "Session complete", and for a session that waits for the person to start its next phase,
  // "Waiting for you, break next"; nothing at rest.
  static QString titleOf(const TimerState& state, bool waiting = false);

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

  // Without a steering the menu is Show Kestrow, Pause or Resume session, Stop alarm while the
  // bell rings, Stop session and Quit; with one, see StatusMenuSteering.
  static QList<platform::StatusMenuEntry> menuOf(TimerStatus status, bool ringing, StatusMenuSteering steering = {});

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
