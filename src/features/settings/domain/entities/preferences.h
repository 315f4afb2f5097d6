#pragma once

#include <cstdint>
#include <string>

namespace kestrow {

// Kestrow's preferences: how a session is shaped and how its bell sounds. They are kept apart from
// the four settings, in an entry of their own, and at their defaults a session runs as if they did
// not exist.

// Every N-th break of a plan lasts L minutes instead of the break setting's.
struct LongBreaks {
  static constexpr std::int64_t fewestEvery = 2;
  static constexpr std::int64_t mostEvery = 10;
  static constexpr std::int64_t shortestMinutes = 5;
  static constexpr std::int64_t longestMinutes = 60;

  bool enabled = false;
  std::int64_t every = 4;
  std::int64_t minutes = 15;

  bool operator==(const LongBreaks&) const = default;
};

// What a session takes from the preferences when it starts, and keeps until it ends.
struct SessionShape {
  LongBreaks longBreaks;
  // At a phase's end the next one waits for the person to start it.
  bool startPhasesMyself = false;

  bool operator==(const SessionShape&) const = default;
};

// How long the bell rings at a phase change.
enum class BellLength { once, fifteenSeconds, untilStopped };

struct BellPreference {
  static constexpr std::int64_t loudestPercent = 100;

  // One of Kestrow's own bells, by the name of its asset below "assets/audio/" without the
  // extension; the one rung before there was a choice is the default.
  std::string builtIn = "transition_bell";
  // The person's own sound file, an absolute path; when set it is rung instead of `builtIn`.
  std::string file;
  // Of Kestrow's own stream, never the desktop's master volume.
  std::int64_t volumePercent = loudestPercent;
  BellLength length = BellLength::fifteenSeconds;

  bool operator==(const BellPreference&) const = default;
};

// When the history's day begins on the local clock: a phase before it counts for the day before, so
// that working past midnight stays on the evening's day. Half-hour steps, as local clocks and shifts
// are set; from midnight (every day as the calendar has it) to 06:00.
struct HistoryPreference {
  static constexpr std::int64_t latestDayStartMinutes = 6 * 60;
  static constexpr std::int64_t dayStartStepMinutes = 30;

  std::int64_t dayStartsAtMinutes = 0;

  bool operator==(const HistoryPreference&) const = default;
};

// "Pause focus when I'm away": after `minutes` without input (a locked screen or sleep at once), a
// focus phase pauses as of the moment the person left; a break runs on.
struct AwayPreference {
  static constexpr std::int64_t fewestMinutes = 1;
  static constexpr std::int64_t mostMinutes = 30;

  bool pauseFocus = false;
  std::int64_t minutes = 5;

  bool operator==(const AwayPreference&) const = default;
};

// "Do not disturb while I focus": other programs' notifications are held back during focus phases,
// where the desktop lets Kestrow ask for it.
struct DoNotDisturbPreference {
  bool whileFocusing = false;

  bool operator==(const DoNotDisturbPreference&) const = default;
};

struct Preferences {
  SessionShape session;
  BellPreference bell;
  HistoryPreference history;
  AwayPreference away;
  DoNotDisturbPreference doNotDisturb;

  bool operator==(const Preferences&) const = default;
};

}  // namespace kestrow
