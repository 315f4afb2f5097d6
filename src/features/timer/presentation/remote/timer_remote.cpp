/*
 * Lets the timer be read and steered from outside its window. In one direction the timer's state
 * is flattened into a RemoteStatus of words and numbers; in the other a word with loosely typed
 * parameters is checked and turned into a timer event. The act method does the parsing and hands
 * over to the same public methods that callers inside the program use, so the checks against the
 * timer's state live in those methods. Requests to start, pause, resume, skip, extend or stop
 * reach the timer as events, while silencing the alarm goes straight to the audio service. A
 * refusal comes back as a value, and an empty result means the request was accepted.
 */
#include "features/timer/presentation/remote/timer_remote.h"

#include <QMetaType>

#include <limits>

#include "core/utils/time_formatter.h"
#include "features/timer/presentation/bloc/timer_bloc.h"

namespace kestrow {
namespace {

// RemoteStatus::line compares against "initial" and prints the other words as they are, so a
// changed word changes that line too.
QString statusWord(TimerStatus status) {
  switch (status) {
    case TimerStatus::initial:
      return QStringLiteral("initial");
    case TimerStatus::running:
      return QStringLiteral("running");
    case TimerStatus::paused:
      return QStringLiteral("paused");
    case TimerStatus::completed:
      return QStringLiteral("completed");
  }
  // Reached only by a value that is none of the enumerators. With no default in the switch, a
  // compiler can still warn when a new enumerator lacks its case.
  return QStringLiteral("initial");
}

// A whole number of any of the bus's integer types, or nothing for anything else (a fraction, a
// text, a truth value).
std::optional<std::int64_t> wholeNumber(const QVariant& value) {
  // Goes by the type the variant holds, not by what it could be converted to: 25 is accepted,
  // while 25.0 and the text "25" yield nothing.
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
      return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
      const qulonglong unsignedValue = value.toULongLong();
      // A plain cast would turn such a value negative. Capped at the largest signed value instead,
      // it stays far above the callers' upper limits of 720 and 120, so they refuse it as out of
      // range.
      if (unsignedValue > static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max())) {
        return std::numeric_limits<std::int64_t>::max();
      }
      return static_cast<std::int64_t>(unsignedValue);
    }
    default:
      return std::nullopt;
  }
}

TimerRemote::Refusal badRequest(QString message) {
  return {TimerRemote::Refusal::Kind::badRequest, std::move(message)};
}

TimerRemote::Refusal notPossible(QString message) {
  return {TimerRemote::Refusal::Kind::notPossible, std::move(message)};
}

TimerRemote::Refusal minutesOutOfRange() {
  return badRequest(QStringLiteral("minutes must be a whole number from %1 to %2")
                        .arg(TimerRemote::minimumMinutes)
                        .arg(TimerRemote::maximumMinutes));
}

TimerRemote::Refusal extendMinutesOutOfRange() {
  return badRequest(QStringLiteral("minutes must be a whole number from %1 to %2")
                        .arg(TimerRemote::minimumExtendMinutes)
                        .arg(TimerRemote::maximumExtendMinutes));
}

// A session that has a phase to skip or extend: running or paused (also waiting).
bool underWay(TimerStatus status) { return status == TimerStatus::running || status == TimerStatus::paused; }

bool withinRange(std::int64_t minutes) {
  return minutes >= TimerRemote::minimumMinutes && minutes <= TimerRemote::maximumMinutes;
}

}  // namespace

RemoteStatus RemoteStatus::of(const TimerState& state) {
  RemoteStatus result;
  result.status = statusWord(state.status);
  // A completed session keeps its last phase in the state, but shows none.
  const bool active = state.status == TimerStatus::running || state.status == TimerStatus::paused;
  // phase and phaseIndex are set together or not at all, and line() needs both to describe a
  // phase.
  if (active && state.hasActivePhase()) {
    result.phase = state.currentPhaseType() == SessionPhaseType::breakTime ? QStringLiteral("breakTime")
                                                                           : QStringLiteral("focus");
    result.longBreak = state.currentPhaseIsLongBreak();
    result.phaseIndex = state.currentPhaseIndex;
  }
  // Filled in whatever the status is, so a completed session can still report its count although
  // it has no phase or index.
  result.phaseCount = static_cast<std::int64_t>(state.phases.size());
  result.remainingSeconds = state.remainingSeconds;
  result.phaseTotalSeconds = state.currentPhaseTotalSeconds;
  if (state.status == TimerStatus::running) result.targetEndTime = state.targetEndTime;
  result.waiting = state.status == TimerStatus::paused && state.waiting;
  if (state.status == TimerStatus::paused && state.awayPause) {
    result.awayReason = QString::fromStdString(toString(state.awayPause->reason));
    result.awaySince = state.awayPause->since;
  }
  return result;
}

QString RemoteStatus::line() const {
  if (status == QLatin1String("initial")) return QStringLiteral("ready");
  // A completed session ends here, since its phase was left empty, and reads just "completed".
  if (!phase || !phaseIndex) return status;
  const bool onBreak = *phase == QLatin1String("breakTime");
  const QString kind = onBreak && longBreak ? QStringLiteral("long break")
                       : onBreak            ? QStringLiteral("break")
                                            : QStringLiteral("focus");
  const QString left = QString::fromStdString(formatMinutesSeconds(remainingSeconds));
  // Nothing counts down while it waits: the phase's length, for the person to start.
  if (waiting) return QStringLiteral("waiting %1 %2/%3 %4").arg(kind).arg(*phaseIndex + 1).arg(phaseCount).arg(left);
  const QString away = awayReason ? QStringLiteral(" (away: %1)").arg(*awayReason) : QString();
  // The first call fills %1 and %2; each later one takes the lowest place marker left, so the
  // order of the calls matters. Running focus with index 0 of 5 phases and 754 seconds left gives
  // "running focus 1/5 12:34 left". The away text brings its own leading space, so nothing trails
  // when it is empty.
  return QStringLiteral("%1 %2 %3/%4 %5 left").arg(status, kind).arg(*phaseIndex + 1).arg(phaseCount).arg(left) +
         away;
}

std::optional<QString> startSession(TimerBloc& timer, const AppSettings& settingsInForce,
                                    std::int64_t minutes, bool skipBreaks, const SessionShape& shape) {
  // Within this function settingsInForce is the parameter, not the free function of that name.
  const AppSettings settings = withSkippedBreaks(settingsInForce, skipBreaks);
  // Asked with the same three values the event then carries, so the answer holds for the session
  // that is about to start.
  if (!timer.canStart(minutes, settings, shape)) return unplannableSessionReason;
  timer.add(TimerStarted{minutes, settings, shape});
  return std::nullopt;
}

AppSettings settingsInForce(const SettingsInForce& settings) {
  if (const auto& inForce = settings.settingsInForce()) return inForce->copyWith({});
  return AppSettings();
}

SessionShape shapeInForce(const PreferencesInForce* preferences) {
  // The preferences are optional in TimerRemote's constructor, so a null pointer is an expected
  // input here.
  return preferences ? preferences->preferencesInForce().session : SessionShape();
}

TimerRemote::TimerRemote(std::shared_ptr<TimerBloc> timer, std::shared_ptr<SettingsInForce> settings,
                         std::shared_ptr<PreferencesInForce> preferences)
    : _timer(std::move(timer)), _settings(std::move(settings)), _preferences(std::move(preferences)) {}

// The function is kept and called at each start without minutes, so whatever it captures must stay
// valid until it is replaced or this object is gone. An empty function is allowed and is skipped.
void TimerRemote::setShownTarget(std::function<std::optional<std::int64_t>()> shownTarget) {
  _shownTarget = std::move(shownTarget);
}

RemoteStatus TimerRemote::status() const { return RemoteStatus::of(_timer->state()); }

// Each published state is converted and passed on without comparing it to the last one, so a
// listener may get two equal statuses in a row when only something outside RemoteStatus has
// changed.
platform::Subscription TimerRemote::watch(std::function<void(const RemoteStatus&)> listener) {
  return _timer->subscribe(
      [listener = std::move(listener)](const TimerState& state) { listener(RemoteStatus::of(state)); });
}

std::optional<TimerRemote::Refusal> TimerRemote::act(const QString& action, const QVariantList& parameter) {
  if (action == QLatin1String("start")) return _start(parameter);
  if (action == QLatin1String("extend")) return _extend(parameter);
  // Every word in this list needs its own branch below, except "stop-alarm", which is what the
  // final else stands for. A word added here without a branch would silence the alarm.
  static const QStringList plain{QStringLiteral("pause"), QStringLiteral("resume"), QStringLiteral("toggle"),
                                 QStringLiteral("stop"),  QStringLiteral("stop-alarm"), QStringLiteral("skip")};
  if (!plain.contains(action)) {
    // Both texts are filled in by one call, so a place marker inside the caller's word is not
    // replaced in turn. The word is cut to 64 characters to keep the reply short.
    return badRequest(QStringLiteral("unknown action \"%1\"; the actions are start, %2, extend")
                          .arg(action.left(64), plain.join(QStringLiteral(", "))));
  }
  // Comes after the check of the name, so an unknown action with a parameter is reported as
  // unknown.
  if (!parameter.isEmpty())
    return badRequest(QStringLiteral("the action \"%1\" takes no parameter").arg(action));

  if (action == QLatin1String("pause")) return pause();
  if (action == QLatin1String("resume")) return resume();
  if (action == QLatin1String("toggle")) return toggle();
  if (action == QLatin1String("skip")) return skip();
  // Stopping and silencing have no refusal: with nothing to stop they do nothing and still count
  // as accepted.
  if (action == QLatin1String("stop")) {
    stop();
  } else {
    stopAlarm();
  }
  return std::nullopt;
}

std::optional<TimerRemote::Refusal> TimerRemote::start(std::optional<std::int64_t> minutes, bool skipBreaks) {
  // Only a number from the caller is held to this range. The fallbacks below are judged by
  // canStart, inside startSession.
  if (minutes && !withinRange(*minutes)) return minutesOutOfRange();
  // The panel may have no answer either; minutes then stays empty and the focus duration from the
  // settings is used.
  if (!minutes && _shownTarget) minutes = _shownTarget();
  if (!minutes) minutes = settingsInForce(*_settings).focusDurationMinutes();
  if (auto problem =
          startSession(*_timer, settingsInForce(*_settings), *minutes, skipBreaks, shapeInForce(_preferences.get()))) {
    return notPossible(*problem);
  }
  return std::nullopt;
}

std::optional<TimerRemote::Refusal> TimerRemote::pause() {
  // Read once, before any event is added, so the refusal below is decided by the state at the time
  // of the call even if the event has already changed it.
  const TimerStatus status = _timer->state().status;
  if (status == TimerStatus::running) _timer->add(TimerPaused{});
  if (status != TimerStatus::running && status != TimerStatus::paused) {
    return notPossible(QStringLiteral("there is no session to pause"));
  }
  return std::nullopt;
}

std::optional<TimerRemote::Refusal> TimerRemote::resume() {
  const TimerStatus status = _timer->state().status;
  // A session waiting for the person also has the status paused, so this starts its waiting phase
  // as well.
  if (status == TimerStatus::paused) _timer->add(TimerResumed{});
  if (status != TimerStatus::running && status != TimerStatus::paused) {
    return notPossible(QStringLiteral("there is no session to resume"));
  }
  return std::nullopt;
}

// Unlike pause and resume, repeating this call does not settle on one state: each accepted call
// asks for the opposite one.
std::optional<TimerRemote::Refusal> TimerRemote::toggle() {
  const TimerStatus status = _timer->state().status;
  if (status == TimerStatus::running) {
    _timer->add(TimerPaused{});
  } else if (status == TimerStatus::paused) {
    _timer->add(TimerResumed{});
  } else {
    return notPossible(QStringLiteral("there is no session to pause or resume"));
  }
  return std::nullopt;
}

std::optional<TimerRemote::Refusal> TimerRemote::skip() {
  const TimerStatus status = _timer->state().status;
  // Tested before underWay, which is false for a completed session too and would lead to the less
  // exact message.
  if (status == TimerStatus::completed) return notPossible(QStringLiteral("the session is complete; there is no phase to skip"));
  if (!underWay(status)) return notPossible(QStringLiteral("there is no session to skip a phase of"));
  _timer->add(TimerSkipped{});
  return std::nullopt;
}

std::optional<TimerRemote::Refusal> TimerRemote::extend(std::int64_t minutes) {
  // Checked here although _extend has done so already, because callers inside the program come
  // straight to this method.
  if (minutes < minimumExtendMinutes || minutes > maximumExtendMinutes) return extendMinutesOutOfRange();
  const TimerStatus status = _timer->state().status;
  if (status == TimerStatus::completed) {
    return notPossible(QStringLiteral("the session is complete; there is no phase to extend"));
  }
  if (!underWay(status)) return notPossible(QStringLiteral("there is no session to extend"));
  // The range check above keeps this small: 5 minutes give 300 seconds, and the most is 120
  // minutes, 7200 seconds.
  const std::int64_t seconds = minutes * 60;
  if (!_timer->canExtend(seconds)) {
    return notPossible(QStringLiteral("the phase cannot be extended: its end would fall past the calendar"));
  }
  _timer->add(TimerExtended{seconds});
  return std::nullopt;
}

void TimerRemote::stop() {
  // A completed session is stopped as well; only one at rest gets no event.
  if (_timer->state().status != TimerStatus::initial) _timer->add(TimerStopped{});
}

void TimerRemote::stopAlarm() {
  // Sends no event, so the session itself is left as it is. Without an audio service there is
  // nothing to do, and the result of stopSound is not looked at.
  if (const auto& audio = _timer->audioService()) [[maybe_unused]]
    auto stopping = audio->stopSound();
}

std::optional<TimerRemote::Refusal> TimerRemote::_start(const QVariantList& parameter) {
  if (parameter.size() > 1)
    return badRequest(QStringLiteral("the action \"start\" takes at most one parameter"));
  std::optional<std::int64_t> minutes;
  bool skipBreaks = false;
  if (!parameter.isEmpty()) {
    // Needed before toMap, which makes an empty map of a text or a number; the start would then go
    // ahead as if no options had been given.
    if (parameter.front().metaType() != QMetaType::fromType<QVariantMap>()) {
      return badRequest(
          QStringLiteral("the parameter of \"start\" is a dictionary of minutes and skipBreaks"));
    }
    const QVariantMap options = parameter.front().toMap();
    // The map runs in key order, not in the order sent: with both options wrong, "minutes" is the
    // one reported.
    for (auto entry = options.begin(); entry != options.end(); ++entry) {
      if (entry.key() == QLatin1String("minutes")) {
        // Refused here, in the order of the options, before any later one is looked at.
        minutes = wholeNumber(entry.value());
        // An empty value must not get past this point, because start reads it as "no minutes
        // given" and would use the fallback target instead of refusing.
        if (!minutes || !withinRange(*minutes)) return minutesOutOfRange();
      } else if (entry.key() == QLatin1String("skipBreaks")) {
        // Only a real truth value passes; toBool alone would also accept the number 1.
        if (entry.value().metaType() != QMetaType::fromType<bool>()) {
          return badRequest(QStringLiteral("skipBreaks must be true or false"));
        }
        skipBreaks = entry.value().toBool();
      } else {
        return badRequest(
            QStringLiteral("unknown option \"%1\" of \"start\"; the options are minutes, skipBreaks")
                .arg(entry.key().left(64)));
      }
    }
  }
  // Reached only once all options have passed, so a wrong one never leaves a session half set up.
  // An empty dictionary starts the same session as no parameter.
  return start(minutes, skipBreaks);
}


std::optional<TimerRemote::Refusal> TimerRemote::_extend(const QVariantList& parameter) {
  if (parameter.size() > 1)
    return badRequest(QStringLiteral("the action \"extend\" takes at most one parameter"));
  // Stays in force for no parameter and for an empty dictionary alike.
  std::int64_t minutes = defaultExtendMinutes;
  if (!parameter.isEmpty()) {
    if (parameter.front().metaType() != QMetaType::fromType<QVariantMap>()) {
      return badRequest(QStringLiteral("the parameter of \"extend\" is a dictionary of minutes"));
    }
    const QVariantMap options = parameter.front().toMap();
    for (auto entry = options.begin(); entry != options.end(); ++entry) {
      if (entry.key() != QLatin1String("minutes")) {
        return badRequest(QStringLiteral("unknown option \"%1\" of \"extend\"; its option is minutes")
                              .arg(entry.key().left(64)));
      }
      const auto given = wholeNumber(entry.value());
      if (!given || *given < minimumExtendMinutes || *given > maximumExtendMinutes) return extendMinutesOutOfRange();
      minutes = *given;
    }
  }
  // The timer's state is looked at only from here on, so a wrong parameter is a badRequest even
  // when there is no session to extend.
  return extend(minutes);
}

}  // namespace kestrow
