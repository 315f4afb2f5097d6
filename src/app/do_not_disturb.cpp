/*
 * Turns the session's records, the preference and the hold's availability into one state, held or
 * not. What happens leads to _apply, which compares what is wanted with what is held and acts only
 * on a difference, so running it again is harmless. putBackLeftOver has to run before a follower
 * with the same note path takes a hold, or it would read and remove the note of that live hold.
 */
#include "app/do_not_disturb.h"

#include <filesystem>
#include <variant>

#include "platform/support/own_file.h"
#include "platform/support/small_file.h"

namespace kestrow {
namespace {

// A note is one line of a back-end's words; anything longer is not one of Kestrow's.
constexpr std::int64_t largestNote = 4096;

bool isFocus(const PhaseList& plan, std::int64_t index) {
  return index >= 0 && index < plan.size() && plan[index].type == SessionPhaseType::focus;
}

}  // namespace

DoNotDisturbFollower::DoNotDisturbFollower(const TimerState& now, const Records& records,
                                           PreferencesInForce& preferences,
                                           std::shared_ptr<platform::NotificationHold> hold, std::string notePath,
                                           Report report)
    : _preferences(preferences),
      _hold(std::move(hold)),
      _notePath(std::move(notePath)),
      _report(std::move(report)),
      _plan(now.phases),
      _focusCurrent((now.status == TimerStatus::running || now.status == TimerStatus::paused) &&
                    isFocus(now.phases, now.currentPhaseIndex)) {
  _records = records([this](const SessionRecord& record) { _follow(record); });
  _preferencesWatch = _preferences.watchPreferences([this] { _apply(); });
  // Whether the desktop offers a hold may be found out only after the focus began.
  _availability = _hold->onAvailabilityKnown([this](bool) { _apply(); });
  // Takes the hold at once when `now` already stands in a focus phase.
  _apply();
}

DoNotDisturbFollower::~DoNotDisturbFollower() { quit(); }

void DoNotDisturbFollower::quit() {
  // Never set back, so no later record or preference change can take the hold again.
  _quit = true;
  _apply();
}

void DoNotDisturbFollower::_follow(const SessionRecord& record) {
  if (const auto* started = std::get_if<SessionStarted>(&record)) {
    _plan = started->phases;
    _focusCurrent = isFocus(_plan, 0);
  } else if (const auto* next = std::get_if<PhaseStarted>(&record)) {
    // The record carries only an index into the plan kept from the start: with focus, break,
    // focus, index 1 lets go and index 2 holds again.
    _focusCurrent = isFocus(_plan, next->index);
  } else if (const auto* restored = std::get_if<SessionRestored>(&record)) {
    _plan = restored->phases;
    _focusCurrent = !restored->completed && isFocus(_plan, restored->index);
  } else if (std::holds_alternative<SessionCompleted>(record) || std::holds_alternative<SessionEnded>(record)) {
    _focusCurrent = false;
  } else {
    // PhaseEnded lands here: the flag keeps its value until the next phase starts or the session
    // ends.
    return;
  }
  _apply();
}

void DoNotDisturbFollower::_apply() {
  const bool wanted = !_quit && _focusCurrent && _preferences.preferencesInForce().doNotDisturb.whileFocusing &&
                      _hold->available() == true;
  if (wanted && !_hold->held()) {
    if (const std::string note = _hold->putBackNote(); !note.empty()) {
      if (const auto problem = platform::replaceFile(_notePath, note + "\n", {.makeFolders = true})) {
        _report("other programs' notifications are not held back: " + problem->message);
        // Still not held, so the next _apply tries to write the note again.
        return;
      }
    }
    _hold->hold();
  } else if (!wanted && _hold->held()) {
    // Released before the note goes: a crash between the two leaves the note for the next start to
    // find.
    _hold->release();
    if (const auto problem = platform::removeFile(_notePath)) _report(problem->message);
  }
}

std::string DoNotDisturbFollower::notePathBeside(const std::string& sessionPath) {
  return (std::filesystem::path(sessionPath).parent_path() / "notifications-held").string();
}

void DoNotDisturbFollower::putBackLeftOver(platform::NotificationHold& hold, const std::string& notePath,
                                           const Report& report) {
  const auto read = platform::readSmallFile(notePath, largestNote, "a note of what Kestrow held back",
                                            platform::FinalLink::refuse);
  if (std::holds_alternative<platform::NoFile>(read)) return;
  if (const auto* problem = std::get_if<platform::FileProblem>(&read)) {
    report(problem->message);
    // The note stays on disk, so a later start can try it again.
    return;
  }
  // Strips the line break _apply added, so putBack gets the words putBackNote gave.
  std::string note = std::get<std::string>(read);
  while (!note.empty() && (note.back() == '\n' || note.back() == '\r')) note.pop_back();
  hold.putBack(note);
  if (const auto problem = platform::removeFile(notePath)) report(problem->message);
}

}  // namespace kestrow
