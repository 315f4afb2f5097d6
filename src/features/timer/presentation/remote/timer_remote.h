#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "features/settings/domain/entities/app_settings.h"
#include "features/settings/domain/entities/preferences_in_force.h"
#include "features/settings/domain/entities/settings_in_force.h"
#include "features/timer/presentation/bloc/timer_state.h"
#include "platform/state/subscription.h"

namespace kestrow {

class TimerBloc;

// What the timer shows, in the words its remote control speaks (the session bus and the command
// line): `status` initial, running, paused or completed; `phase` focus or breakTime, none without
// a current phase, and `longBreak` when that break is a long one; `targetEndTime` only while
// running; `waiting` while paused at the start of a phase that waits for the person to start it;
// `awayReason` ("idle", "locked", "asleep") and `awaySince` only while the timer has paused the
// focus phase itself because the person was away.
struct RemoteStatus {
  QString status = QStringLiteral("initial");
  std::optional<QString> phase;
  bool longBreak = false;
  std::optional<std::int64_t> phaseIndex;
  std::int64_t phaseCount = 0;
  std::int64_t remainingSeconds = 0;
  std::int64_t phaseTotalSeconds = 0;
  std::optional<platform::DateTime> targetEndTime;
  bool waiting = false;
  std::optional<QString> awayReason;
  std::optional<platform::DateTime> awaySince;

  static RemoteStatus of(const TimerState& state);

  // One line for people: "running focus 1/5 12:34 left", "paused break 2/5 03:12 left", "running
  // long break 4/9 14:59 left", "ready" or "completed"; a phase that waits for the person,
  // "waiting break 2/5 05:00"; paused for the person's absence, "paused focus 1/5 12:34 left
  // (away: idle)".
  QString line() const;

  bool operator==(const RemoteStatus&) const = default;
};

// Why a start is refused when the settings in force cannot be planned into a session (a
// hand-edited entry whose focus and break add up to nothing, say): it names where to mend them.
inline const QString unplannableSessionReason =
    QStringLiteral("The stored focus and break durations can't make a session. Change them in Settings.");

// Starts a session of `minutes` with the settings in force, breaks skipped when asked: the one
// start of the home page's button and of the remote control alike; a running or paused session
// is replaced. Returns the reason when the settings cannot make a session of it (nothing starts
// then), which both show as it is.
std::optional<QString> startSession(TimerBloc& timer, const AppSettings& settingsInForce,
                                    std::int64_t minutes, bool skipBreaks, const SessionShape& shape = {});

// The settings a session starts with: those last loaded, or the defaults while they load or when
// they cannot be read.
AppSettings settingsInForce(const SettingsInForce& settings);
// The shape a session starts with: the preferences in force, the defaults without them.
SessionShape shapeInForce(const PreferencesInForce* preferences);

// The timer driven from outside its window. The actions and their parameters (all of them come
// from other programs, and are checked):
//   start       [] or [{"minutes": 1..720, "skipBreaks": bool}], either key optional; without
//               minutes, the target the setup panel shows
//   pause       a running session; a paused one stays paused
//   resume      a paused session; a running one runs on
//   toggle      pause when running, resume when paused
//   stop        the session, if there is one
//   stop-alarm  silences the bell, if it rings
//   skip        ends the current phase now and starts the next one, running (also from a pause
//               or a wait); the last phase skipped completes the session
//   extend      [] or [{"minutes": 1..120}]: gives the current phase that many minutes more
//               (defaultExtendMinutes without them); a running phase ends later, a paused or
//               waiting one has more left
class TimerRemote {
 public:
  static constexpr std::int64_t minimumMinutes = 1;
  static constexpr std::int64_t maximumMinutes = 720;
  static constexpr std::int64_t minimumExtendMinutes = 1;
  static constexpr std::int64_t maximumExtendMinutes = 120;
  static constexpr std::int64_t defaultExtendMinutes = 5;

  // The reason an action was refused: `badRequest` for a request that is wrong in itself (unknown
  // action, bad parameter), `notPossible` for one the timer cannot carry out now.
  struct Refusal {
    enum class Kind { badRequest, notPossible };
    Kind kind;
    QString message;
  };

  TimerRemote(std::shared_ptr<TimerBloc> timer, std::shared_ptr<SettingsInForce> settings,
              std::shared_ptr<PreferencesInForce> preferences = nullptr);

  // Where a start without minutes takes its target from: the setup panel's, when it can say.
  void setShownTarget(std::function<std::optional<std::int64_t>()> shownTarget);

  // Carries the action out, or says why not (nothing changes then).
  std::optional<Refusal> act(const QString& action, const QVariantList& parameter);

  // The actions themselves, for callers in this program (the status icon's menu), which have no
  // words to parse: each does what `act` does for its action.
  // `minutes` from minimumMinutes to maximumMinutes; none for the target the setup panel shows.
  std::optional<Refusal> start(std::optional<std::int64_t> minutes, bool skipBreaks);
  std::optional<Refusal> pause();
  std::optional<Refusal> resume();
  std::optional<Refusal> toggle();
  std::optional<Refusal> skip();
  // `minutes` from minimumExtendMinutes to maximumExtendMinutes.
  std::optional<Refusal> extend(std::int64_t minutes);
  void stop();
  void stopAlarm();

  RemoteStatus status() const;

  // Calls `listener` with every new status, until the subscription is dropped.
  platform::Subscription watch(std::function<void(const RemoteStatus&)> listener);

 private:
  std::optional<Refusal> _start(const QVariantList& parameter);
  std::optional<Refusal> _extend(const QVariantList& parameter);

  std::shared_ptr<TimerBloc> _timer;
  std::shared_ptr<SettingsInForce> _settings;
  std::shared_ptr<PreferencesInForce> _preferences;
  std::function<std::optional<std::int64_t>()> _shownTarget;
};

}  // namespace kestrow
