#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/session/session_record.h"
#include "features/settings/domain/entities/preferences_in_force.h"
#include "features/timer/presentation/bloc/timer_state.h"
#include "platform/notifications/notification_hold.h"
#include "platform/state/subscription.h"

namespace kestrow {

// "Do not disturb while I focus": with the preference on, other programs' notifications are held
// back for as long as a focus phase is current (from the moment it starts, or is taken up from the
// last run, whether it runs, is paused or waits to be started, until a break starts, the session
// completes or ends, or Kestrow quits). A pause keeps the hold: the person is still in the focus
// phase, and letting go and holding again at every pause would only flicker the desktop's state.
// With the preference off nothing is touched; turning it on or off during focus holds or lets go
// at once.
//
// What a hold changes that outlives Kestrow (GNOME's setting) is noted in a small file of its own
// beside the session file before anything changes, and the note is removed once it is put back:
// after a crash, `putBackLeftOver` at the next start finds it. A note that cannot be written keeps
// the hold from being taken (said through `report`): better the person's notifications show than
// a setting of theirs stays changed with nothing to say so.
class DoNotDisturbFollower final {
 public:
  using Records = std::function<platform::Subscription(std::function<void(const SessionRecord&)>)>;
  using Report = std::function<void(const std::string&)>;

  // Follows the session from `now` (as it stands when following begins) through `records`.
  DoNotDisturbFollower(const TimerState& now, const Records& records, PreferencesInForce& preferences,
                       std::shared_ptr<platform::NotificationHold> hold, std::string notePath, Report report);
  ~DoNotDisturbFollower();
  DoNotDisturbFollower(const DoNotDisturbFollower&) = delete;
  DoNotDisturbFollower& operator=(const DoNotDisturbFollower&) = delete;

  // Lets go of the hold for good, as Kestrow quits; nothing is held after it.
  void quit();

  // The note beside the session file at `sessionPath`.
  static std::string notePathBeside(const std::string& sessionPath);
  // Puts back what a run that ended while holding noted at `notePath`, and removes the note.
  static void putBackLeftOver(platform::NotificationHold& hold, const std::string& notePath, const Report& report);

 private:
  void _follow(const SessionRecord& record);
  void _apply();

  PreferencesInForce& _preferences;
  std::shared_ptr<platform::NotificationHold> _hold;
  std::string _notePath;
  Report _report;
  PhaseList _plan;
  bool _focusCurrent = false;
  bool _quit = false;
  platform::Subscription _records;
  platform::Subscription _preferencesWatch;
  std::shared_ptr<void> _availability;
};

}  // namespace kestrow
