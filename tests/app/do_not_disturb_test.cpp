/*
 * Drives DoNotDisturbFollower through sequences of timer records, preference changes and desktop
 * answers, and checks after each step whether notifications are held. The fixture hands the
 * follower two hand-fired sources, a fake hold and a note path in a temporary folder; the steps go
 * in through the sources, and the results are read from the fake hold, the note file and the
 * collected reports. The sources' subscriptions and the report callback point back into the
 * fixture, so the fixture has to outlive the follower. The later tests cover the note on disk:
 * written before the hold, gone after it, used for a leftover, and blocked.
 */
#include "app/do_not_disturb.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/support/listeners.h"
#include "support/fake_notification_hold.h"

namespace kestrow {
namespace {

using testing::FakeNotificationHold;
using platform::DateTime;

// The preferences in force, as the test sets them.
struct HeldPreferences final : PreferencesInForce {
  // Written directly only before a follower exists, to set its starting point; after that, changes
  // go through setWhileFocusing so that they are announced.
  Preferences held;
  platform::Listeners<> changed;
  std::vector<std::shared_ptr<void>> handles;
  const Preferences& preferencesInForce() const override { return held; }
  platform::Subscription watchPreferences(std::function<void()> onChange) override {
    handles.push_back(changed.add(std::move(onChange)));
    auto handle = handles.back();
    // Cancelling finds the entry by pointer value, so subscriptions can end in any order. The
    // callable uses this object, which must still exist when it runs.
    return platform::Subscription([this, handle] { std::erase(handles, handle); });
  }
  // The value changes before the notification, so a listener that reads preferencesInForce() from
  // its callback sees the new one.
  void setWhileFocusing(bool on) {
    held.doNotDisturb.whileFocusing = on;
    changed.notify();
  }
};

// The timer's records, told when the test says.
struct RecordSource {
  platform::Listeners<const SessionRecord&> listeners;
  std::vector<std::shared_ptr<void>> handles;
  DoNotDisturbFollower::Records records() {
    return [this](std::function<void(const SessionRecord&)> listener) {
      handles.push_back(listeners.add(std::move(listener)));
      auto handle = handles.back();
      return platform::Subscription([this, handle] { std::erase(handles, handle); });
    };
  }
};

// One fixed instant for the records, so no result depends on the clock.
const DateTime at = DateTime::fromMicrosecondsSinceEpoch(1'798'794'000'000'000, true);
// Focus, break, focus, focus: the last two as a plan without its break has them.
const PhaseList plan{{SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 5},
                     {SessionPhaseType::focus, 25}, {SessionPhaseType::focus, 25}};

SessionRecord started() { return SessionStarted{"s", plan, at, at}; }
// The index points into plan: 0, 2 and 3 are focus, 1 is the break.
SessionRecord phase(std::int64_t index, bool waiting = false) {
  return PhaseStarted{"s", index, at, std::nullopt, 60, waiting};
}
SessionRecord ended(std::int64_t index) {
  PhaseEnded record;
  record.sessionId = "s";
  record.index = index;
  return record;
}
// With no argument the reason is empty: a pause that carries no away reason.
SessionRecord paused(std::optional<AwayReason> away = {}) { return SessionPaused{"s", 0, at, 60, away}; }
SessionRecord resumed() { return SessionResumed{"s", 0, at, at}; }
SessionRecord restored(std::int64_t index, bool completed = false) {
  return SessionRestored{"s", plan, index, at, std::nullopt, completed ? 0 : 60, completed};
}

// Empty types, told apart in Step by type alone.
struct PreferenceOn {};
struct PreferenceOff {};
struct Quit {};
struct DesktopKnown {
  bool offers;
};
using Step = std::variant<SessionRecord, PreferenceOn, PreferenceOff, Quit, DesktopKnown>;

// dir comes before notePath because members are initialised in order and the path is built from
// it. The Kestrow folder in that path is not created here, which leaves one test free to put a
// file in its place.
struct Fixture {
  QTemporaryDir dir;
  std::string notePath = (dir.path() + "/Kestrow/notifications-held").toStdString();
  HeldPreferences preferences;
  RecordSource source;
  std::shared_ptr<FakeNotificationHold> hold = std::make_shared<FakeNotificationHold>();
  std::vector<std::string> reports;

  // Availability and preference set before this call are part of what the follower starts from;
  // set later, they reach it as changes. The default state stands for a timer with no session
  // given.
  std::unique_ptr<DoNotDisturbFollower> follow(const TimerState& now = {}) {
    return std::make_unique<DoNotDisturbFollower>(now, source.records(), preferences, hold, notePath,
                                                  [this](const std::string& report) { reports.push_back(report); });
  }
};

// One letter per step: H held after it, - not held.
TEST(DoNotDisturbFollower, HoldsForAsLongAsAFocusPhaseIsCurrentWithThePreferenceOn) {
  struct Case {
    const char* name;
    bool preferenceOn;
    std::vector<Step> steps;
    const char* held;
  };
  // In the first case ended(0) still reads H: the end of a focus phase does not let go, the start
  // of the break at index 1 does. Phase 2 is focus again and takes the hold back, and completion
  // drops it, giving HHHH--H-.
  const Case cases[] = {
      {"focus, a pause in it, the break, focus again, complete", true,
       {started(), paused(), resumed(), ended(0), phase(1), ended(1), phase(2), SessionCompleted{"s", at}},
       "HHHH--H-"},
      {"a pause while away keeps the hold", true, {started(), paused(AwayReason::locked), resumed()}, "HHH"},
      {"stopped during focus", true, {started(), ended(0), SessionEnded{"s", SessionEndReason::stopped, at}}, "HH-"},
      {"replaced by a new session", true,
       {started(), SessionEnded{"s", SessionEndReason::replaced, at}, started()}, "H-H"},
      {"one focus phase after another holds on", true, {started(), phase(2), phase(3)}, "HHH"},
      {"a focus phase waiting to be started is current", true, {started(), phase(1), phase(2, true)}, "H-H"},
      {"taken up from the last run at focus, then at a break", true, {restored(2), restored(1)}, "H-"},
      {"taken up complete", true, {restored(3, true)}, "-"},
      {"the preference off touches nothing", false, {started(), phase(1), phase(2), SessionCompleted{"s", at}},
       "----"},
      {"the preference turned on and off during focus", false,
       {started(), PreferenceOn{}, PreferenceOff{}, PreferenceOn{}, phase(1), PreferenceOff{}, phase(2)}, "-H-H---"},
      {"the preference turned on during a break waits for focus", false,
       {started(), phase(1), PreferenceOn{}, phase(2)}, "---H"},
      {"quit during focus lets go for good", true, {started(), Quit{}, phase(2), PreferenceOn{}}, "H---"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so the recorded calls, reports and folder start empty.
    Fixture f;
    f.hold->setAvailable(true);
    f.preferences.held.doNotDisturb.whileFocusing = c.preferenceOn;
    auto follower = f.follow();
    std::string held;
    for (const Step& step : c.steps) {
      if (const auto* record = std::get_if<SessionRecord>(&step)) {
        f.source.listeners.notify(*record);
      } else if (std::holds_alternative<PreferenceOn>(step)) {
        f.preferences.setWhileFocusing(true);
      } else if (std::holds_alternative<PreferenceOff>(step)) {
        f.preferences.setWhileFocusing(false);
      } else if (std::holds_alternative<Quit>(step)) {
        // Only quit() is called; the follower stays alive and still receives the later steps,
        // which must not bring the hold back.
        follower->quit();
      }
      // Read straight after the step with no event loop run in between, so the follower has to act
      // within the notification itself.
      held += f.hold->held() ? 'H' : '-';
    }
    EXPECT_EQ(held, c.held);
    // Each hold begins and ends once: no hold is taken twice, or let go of twice.
    for (std::size_t i = 0; i < f.hold->calls.size(); ++i) {
      // A case reading H-H must have recorded hold, release, hold. The count may be odd, since a
      // case can finish with the hold still taken.
      EXPECT_EQ(f.hold->calls[i], i % 2 == 0 ? "hold" : "release");
    }
    // Matters for the cases that end in H: destroying the follower must release the hold. The
    // fixture's own shared pointer keeps the fake alive to be asked.
    follower.reset();
    EXPECT_FALSE(f.hold->held()) << "the follower let go as it ended";
    EXPECT_TRUE(f.hold->shown);
    EXPECT_TRUE(f.reports.empty());
  }
}

TEST(DoNotDisturbFollower, HoldsOnceTheDesktopIsKnownToOfferItAndFromTheSessionAsItStands) {
  struct Case {
    const char* name;
    std::optional<bool> offers;  // nothing: found out after the focus began
    TimerState now;
    std::vector<Step> steps;
    const char* held;
  };
  TimerState focusing;
  focusing.phases = plan;
  focusing.currentPhaseIndex = 2;
  // Paused on purpose: a paused focus phase must count as current at the start too.
  focusing.status = TimerStatus::paused;
  TimerState resting = focusing;
  resting.currentPhaseIndex = 1;
  // Keeps index 2, a focus phase, so the completed status alone has to prevent the hold.
  TimerState complete = focusing;
  complete.status = TimerStatus::completed;
  const Case cases[] = {
      {"found out during focus", std::nullopt, {}, {started(), DesktopKnown{true}}, "-H"},
      {"found to offer none", std::nullopt, {}, {started(), DesktopKnown{false}, PreferenceOn{}}, "---"},
      {"following begins during focus", true, focusing, {phase(3), phase(1)}, "H-"},
      {"following begins during a break", true, resting, {phase(2)}, "H"},
      {"following begins once complete", true, complete, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Tests whether an answer is given, not what it is; without one the follower starts before the
    // desktop is known.
    if (c.offers) f.hold->setAvailable(*c.offers);
    f.preferences.held.doNotDisturb.whileFocusing = true;
    auto follower = f.follow(c.now);
    std::string held;
    for (const Step& step : c.steps) {
      // A step holds one alternative, so at most one of these lines acts. A kind with no line here
      // would change nothing yet still add a letter.
      if (const auto* record = std::get_if<SessionRecord>(&step)) f.source.listeners.notify(*record);
      if (const auto* known = std::get_if<DesktopKnown>(&step)) f.hold->setAvailable(known->offers);
      if (std::holds_alternative<PreferenceOn>(step)) f.preferences.setWhileFocusing(true);
      held += f.hold->held() ? 'H' : '-';
    }
    EXPECT_EQ(held, c.held);
    if (c.now == focusing) {
      EXPECT_EQ(f.hold->calls.front(), "hold");
    }
    // This case has no steps and so no letters to compare; the empty call list is its real check.
    if (c.now == complete) {
      EXPECT_TRUE(f.hold->calls.empty());
    }
  }
}

TEST(DoNotDisturbFollower, NotesWhatToPutBackBeforeHoldingAndPutsItBackAfterACrash) {
  Fixture f;
  f.hold->setAvailable(true);
  f.preferences.held.doNotDisturb.whileFocusing = true;
  // Starts false, so the test also fails if the hook is not run.
  bool notedFirst = false;
  f.hold->beforeHold = [&] { notedFirst = QFile::exists(QString::fromStdString(f.notePath)); };
  auto follower = f.follow();
  f.source.listeners.notify(started());
  ASSERT_TRUE(f.hold->held());
  EXPECT_TRUE(notedFirst);
  struct stat status {};
  ASSERT_EQ(::stat(f.notePath.c_str(), &status), 0);
  // The mask drops the file type bits, leaving the permissions: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // Let go at a break: the note goes with the hold.
  f.source.listeners.notify(phase(1));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(f.notePath)));

  // Held again, then the program is gone without letting go (kill -9): the next start puts back
  // what was noted and removes the note; one more start finds nothing to put back.
  f.source.listeners.notify(phase(2));
  // The follower is deliberately left alive here. Destroying it would let go of the hold, and the
  // leftover note of a killed program could not be imitated.
  ASSERT_TRUE(QFile::exists(QString::fromStdString(f.notePath)));
  // A separate fake for the next start, so its calls hold only what putBackLeftOver did.
  FakeNotificationHold next;
  const auto report = [&](const std::string& said) { f.reports.push_back(said); };
  DoNotDisturbFollower::putBackLeftOver(next, f.notePath, report);
  EXPECT_EQ(next.calls, std::vector<std::string>{"putBack Fake desk shown"});
  EXPECT_FALSE(QFile::exists(QString::fromStdString(f.notePath)));
  DoNotDisturbFollower::putBackLeftOver(next, f.notePath, report);
  EXPECT_EQ(next.calls.size(), 1u);
  EXPECT_TRUE(f.reports.empty());
}

TEST(DoNotDisturbFollower, HoldsNothingWhenTheNoteCannotBeWritten) {
  Fixture f;
  // The note's folder is a file: nothing can be written there.
  QFile blocker(f.dir.path() + "/Kestrow");
  // Opening for writing creates an empty file named Kestrow, the very name the note needs as a
  // folder. Unlike removed permissions, this stops root as well.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  f.hold->setAvailable(true);
  f.preferences.held.doNotDisturb.whileFocusing = true;
  auto follower = f.follow();
  f.source.listeners.notify(started());
  EXPECT_FALSE(f.hold->held());
  // Stronger than the line above: the hold was not taken even briefly and then released.
  EXPECT_TRUE(f.hold->calls.empty());
  // Stops the test here if there is no report, since the next line reads the first one.
  ASSERT_EQ(f.reports.size(), 1u);
  EXPECT_NE(f.reports[0].find("not held back"), std::string::npos) << f.reports[0];
}

}  // namespace
}  // namespace kestrow
