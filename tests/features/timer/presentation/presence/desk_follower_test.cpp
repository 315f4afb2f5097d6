/*
 * Puts DeskFollower on a hand-driven clock and fake idle, lock and sleep watches, then compares
 * what it tells the timer with an expected list of strings. Desk joins the parts: a fake reports a
 * change, the follower decides, and the two lambdas of the TimerLink write the outcome to `told`.
 * Preferences take the same route, through FixedPreferences, which announces a change made with
 * set(). Since departures are given as moments on the clock, a test has to move the time before it
 * lets a fake report.
 */
#include "features/timer/presentation/presence/desk_follower.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_idle_watch.h"
#include "support/fake_session_lock_watch.h"
#include "support/fake_sleep_watch.h"
#include "support/fake_time.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

// Desk's constructor writes the public field directly, before a follower exists to hear of it;
// later changes go through set(), which also announces them.
class FixedPreferences final : public PreferencesInForce {
 public:
  const Preferences& preferencesInForce() const override { return preferences; }
  platform::Subscription watchPreferences(std::function<void()> changed) override {
    // The announcer needs a value to carry, so it sends an int that this wrapper drops: listeners
    // are told that something changed and read the preferences themselves.
    return _changed.subscribe([changed = std::move(changed)](const int&) { changed(); });
  }
  void set(AwayPreference away) {
    // Stored before the announcement, so that a listener reading preferencesInForce() from inside
    // its callback gets the new value.
    preferences.away = away;
    _changed.announce(0);
  }

  Preferences preferences;

 private:
  platform::Announcer<int> _changed;
};

// Plays only the question of whether notifications can be held. The answer starts unknown and is
// given by find(); hold() and release() do nothing and held() stays false.
class FakeHold final : public platform::NotificationHold {
 public:
  std::optional<bool> available() const override { return availableNow; }
  // Empty both while the answer is unknown and when it is no.
  std::string how() const override { return availableNow.value_or(false) ? "KDE Plasma" : ""; }
  std::shared_ptr<void> onAvailabilityKnown(std::function<void(bool)> listener) override {
    return _known.add(std::move(listener));
  }
  void hold() override {}
  void release() override {}
  bool held() const override { return false; }
  void find(bool available) {
    // Set before the listeners run, so that one asking available() or how() in its callback sees
    // the answer it is being told of.
    availableNow = available;
    _known.notify(available);
  }

  std::optional<bool> availableNow;

 private:
  platform::Listeners<bool> _known;
};

// Whole seconds, with the fraction cut off: 600.9 s reads "600s".
std::string seconds(std::chrono::microseconds span) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(span).count()) + "s";
}

// The person's comings and goings over the fakes, and what the timer is told of them, in order:
// "away <reason> since <s after the start on the wall clock> / <s on the monotonic clock>",
// "back", "pauses when away on|off".
struct Desk {
  // The preference is in place before the follower is built, so a Desk with it on already has
  // "pauses when away on" in its log. `adjust` may replace watches before they are handed over.
  explicit Desk(AwayPreference away = {.pauseFocus = true, .minutes = 5},
                std::function<void(DeskFollower::Watches&)> adjust = {}) {
    preferences->preferences.away = away;
    DeskFollower::Watches watches{.idle = idle, .idleFrom = "XSync", .lock = lock, .sleep = sleep, .hold = {}};
    if (adjust) adjust(watches);
    // Made in the body, when the other members exist, because the lambdas capture `this` and may
    // write to `told` during construction. For the same reason a Desk has to stay where it was
    // built.
    follower = std::make_unique<DeskFollower>(
        preferences, std::move(watches), time,
        DeskFollower::TimerLink{
            .send =
                [this](TimerEvent event) {
                  if (const auto* away = std::get_if<TimerPersonAway>(&event)) {
                    // The wall clock is counted from the fake's start, so that both figures of an
                    // entry can be compared with the time a test has advanced.
                    told.push_back("away " + toString(away->reason) + " since " +
                                   seconds(std::chrono::microseconds(away->since.microsecondsSinceEpoch -
                                                                     testing::FakeTime::defaultStart)) +
                                   " / " + seconds(away->sinceMonotonic));
                  } else if (std::holds_alternative<TimerPersonBack>(event)) {
                    told.push_back("back");
                  } else {
                    // Events of other kinds are logged too, so an unexpected one makes the
                    // comparison with the expected log fail.
                    told.push_back(toString(event));
                  }
                },
            .pausesWhenAway = [this](bool on) { told.push_back(on ? "pauses when away on" : "pauses when away off"); },
        });
  }

  // No input from now on for `span`, as the idle counter grows.
  void idleFor(std::chrono::minutes span) {
    // The clock goes first, because the departure is the present less the idle span: from 10 min,
    // idleFor(7min) gives 17 - 7 = 10 min, "since 600s". The other way round it would come out 7
    // minutes too early.
    time->advance(span);
    idle->idleFor(span);
  }

  std::shared_ptr<testing::FakeTime> time = std::make_shared<testing::FakeTime>();
  std::shared_ptr<FixedPreferences> preferences = std::make_shared<FixedPreferences>();
  std::shared_ptr<testing::FakeIdleWatch> idle = std::make_shared<testing::FakeIdleWatch>();
  std::shared_ptr<testing::FakeSessionLockWatch> lock = std::make_shared<testing::FakeSessionLockWatch>();
  std::shared_ptr<testing::FakeSleepWatch> sleep = std::make_shared<testing::FakeSleepWatch>();
  std::unique_ptr<DeskFollower> follower;
  Log told;
};

// Away once, whatever adds to it, and back only from all of it: each case starts ten minutes
// into the run with the preference on (5 minutes) and the person at the desk.
TEST(DeskFollower, TellsTheTimerOnceAwayAndOnceBackFromEverything) {
  struct Case {
    const char* name;
    std::function<void(Desk&)> steps;
    Log told;
  };
  // The departure is when the person left, not when it was noticed: with a limit of 5 minutes, 7
  // idle minutes after 600s still read 600s. In the mixed cases a second reason adds no second
  // "away", and "back" waits until the last reason has ended. The "unlocked" and "woken" markers
  // are pushed by the test just before that last step, to prove that "back" did not come sooner.
  const std::vector<Case> cases = {
      {"idle: away since the last input, back at the next",
       [](Desk& desk) {
         desk.idleFor(7min);
         desk.idle->input();
       },
       {"away idle since 600s / 600s", "back"}},
      {"a lock is away at once, the unlock back",
       [](Desk& desk) {
         desk.lock->setLocked(true);
         desk.time->advance(3min);
         desk.lock->setLocked(false);
       },
       {"away locked since 600s / 600s", "back"}},
      {"sleep is away at once, waking back",
       [](Desk& desk) {
         desk.sleep->goToSleep();
         desk.time->suspend(1h);
         desk.sleep->wake();
       },
       {"away asleep since 600s / 600s", "back"}},
      {"a lock after the idle minutes keeps the departure; input under the lock is not back",
       [](Desk& desk) {
         desk.idleFor(6min);
         desk.time->advance(4min);
         desk.lock->setLocked(true);
         desk.time->advance(20min);
         desk.idle->input();  // typing the password
         desk.told.push_back("unlocked");
         desk.lock->setLocked(false);
       },
       {"away idle since 600s / 600s", "unlocked", "back"}},
      {"waking to a locked screen is not back",
       [](Desk& desk) {
         desk.lock->setLocked(true);
         desk.sleep->goToSleep();
         desk.time->suspend(8h);
         desk.sleep->wake();
         desk.time->advance(1min);
         desk.told.push_back("unlocked");
         desk.lock->setLocked(false);
       },
       {"away locked since 600s / 600s", "unlocked", "back"}},
      {"the key that wakes the machine is not back before the wake is told",
       [](Desk& desk) {
         desk.idleFor(6min);
         desk.sleep->goToSleep();
         desk.time->suspend(1h);
         desk.idle->input();
         desk.told.push_back("woken");
         desk.sleep->wake();
       },
       {"away idle since 600s / 600s", "woken", "back"}},
      {"away again after coming back",
       [](Desk& desk) {
         desk.lock->setLocked(true);
         desk.lock->setLocked(false);
         desk.idleFor(5min);
         desk.idle->input();
       },
       {"away locked since 600s / 600s", "back", "away idle since 600s / 600s", "back"}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    Desk desk;
    // Ten minutes make a right departure read 600s, distinct from a clock still at zero. The clear
    // then drops what construction logged.
    desk.time->advance(10min);
    desk.idle->input();
    desk.told.clear();
    each.steps(desk);
    EXPECT_EQ(desk.told, each.told);
  }
}

TEST(DeskFollower, WatchesIdleForThePreferencesMinutesAndNothingWhileOff) {
  Desk on;
  EXPECT_EQ(on.told, Log{"pauses when away on"});
  EXPECT_TRUE(on.idle->watching());
  EXPECT_EQ(on.idle->threshold(), 5min);

  Desk off({.pauseFocus = false, .minutes = 5});
  EXPECT_FALSE(off.idle->watching());
  // Well past the 5 minutes, with a lock and sleep on top, so each of the three signals has had
  // its chance to be heard.
  off.idleFor(40min);
  off.lock->setLocked(true);
  off.sleep->goToSleep();
  EXPECT_EQ(off.told, Log{}) << "the timer is not even told the preference is off: that is where it starts";
}

TEST(DeskFollower, FollowsThePreferenceAtOnce) {
  Desk desk({.pauseFocus = false, .minutes = 5});
  desk.preferences->set({.pauseFocus = true, .minutes = 12});
  EXPECT_EQ(desk.idle->threshold(), 12min);
  // Exactly the limit is enough to count as away. The lock that follows is a second reason for the
  // same absence and logs nothing.
  desk.idleFor(12min);
  desk.lock->setLocked(true);

  // Off while away: nothing could say the person is back later, so that is said now, before the
  // timer stops pausing for them; and nothing more is heard.
  desk.preferences->set({.pauseFocus = false, .minutes = 12});
  EXPECT_FALSE(desk.idle->watching());
  desk.lock->setLocked(false);
  // Stays locked, for the last step below to find.
  desk.lock->setLocked(true);
  EXPECT_EQ(desk.told,
            (Log{"pauses when away on", "away idle since 0s / 0s", "back", "pauses when away off"}));

  // On again with the screen still locked: away at once.
  desk.told.clear();
  // The clock stands at 12 min, hence 720s. The idle absence since 0s ended with the switch to off
  // and is not taken up again.
  desk.preferences->set({.pauseFocus = true, .minutes = 12});
  EXPECT_EQ(desk.told, (Log{"pauses when away on", "away locked since 720s / 720s"}));
}

// The person who changed the minutes was at the desk: the idle watch starts anew, and an idle
// absence under the old minutes is over.
TEST(DeskFollower, NewMinutesWatchTheIdleTimeAnew) {
  Desk desk;
  desk.idleFor(5min);
  desk.preferences->set({.pauseFocus = true, .minutes = 20});
  EXPECT_EQ(desk.idle->threshold(), 20min);
  // The clock reaches 5 + 15 = 20 min, and a counter of 20 minutes puts the new departure at 0s
  // again. The fake is called directly, as Desk::idleFor would move the clock a further 20
  // minutes.
  desk.time->advance(15min);
  desk.idle->idleFor(20min);
  EXPECT_EQ(desk.told, (Log{"pauses when away on", "away idle since 0s / 0s", "back", "away idle since 0s / 0s"}));
}

// An idle counter may claim anything; the person cannot have left before the monotonic clock
// began, so the departure stays on the calendar and the arithmetic defined.
TEST(DeskFollower, BoundsTheDepartureByTheMonotonicClock) {
  Desk desk({.pauseFocus = true, .minutes = 1});
  desk.time->advance(2min);
  // This many milliseconds do not fit in 64-bit microseconds. With the clock at 2 min the
  // departure can lie at most 2 minutes back, which is the 0s expected.
  desk.idle->idleFor(std::chrono::milliseconds(std::numeric_limits<std::int64_t>::max()));
  EXPECT_EQ(desk.told, (Log{"pauses when away on", "away idle since 0s / 0s"}));
}

// For lock, sleep and do-not-disturb, an empty optional means not known yet, while false means
// known not to work.
TEST(DeskFollower, SaysWhichSignalsWorkHere) {
  auto hold = std::make_shared<FakeHold>();
  // The braces make a default AwayPreference, not the constructor's default argument; the signals
  // are reported either way.
  Desk desk({}, [&](DeskFollower::Watches& watches) { watches.hold = hold; });
  EXPECT_EQ(desk.follower->deskSignals(),
            (DeskSignals{.idle = true, .idleFrom = "XSync", .lock = std::nullopt, .sleep = std::nullopt,
                         .doNotDisturb = std::nullopt, .doNotDisturbFrom = ""}))
      << "the buses have not answered yet";

  // Each of the three answers is announced once, whether it is yes or no.
  int changes = 0;
  auto heard = desk.follower->watchDeskSignals([&] { ++changes; });
  desk.lock->setAvailable(true);
  desk.sleep->setAvailable(false);
  hold->find(true);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(desk.follower->deskSignals(),
            (DeskSignals{.idle = true, .idleFrom = "XSync", .lock = true, .sleep = false, .doNotDisturb = true,
                         .doNotDisturbFrom = "KDE Plasma"}));

  // A watch that is absent reads as false at once, not as unknown, since no answer can come from
  // it. The idle source is dropped as well when its watch does not work, although "XSync" was
  // passed in.
  Desk bare({}, [](DeskFollower::Watches& watches) {
    watches = {.idle = std::make_shared<testing::FakeIdleWatch>(false), .idleFrom = "XSync", .lock = {}, .sleep = {}, .hold = {}};
  });
  EXPECT_EQ(bare.follower->deskSignals(),
            (DeskSignals{.idle = false, .idleFrom = "", .lock = false, .sleep = false, .doNotDisturb = false,
                         .doNotDisturbFrom = ""}));
}

}  // namespace
}  // namespace kestrow
