/*
 * Drives the whole application through Qt's accessibility tree, with virtual time and in-memory
 * stores, to hold what a screen reader is told and what it can operate. A Frame builds and shows
 * the window, walks the tree afresh for each question, and turns the operable objects into a map
 * from name to role that a test compares whole, so a control too many fails as surely as one
 * missing. Actions go through the accessible action interface, then settle pending work; the
 * results are read from the blocs' states as well as from the tree. Each test builds its own
 * Frame, but the steps inside a test depend on their order, since every press leaves the page,
 * preferences or session that the next step starts from.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "features/history/presentation/widgets/focus_chart.h"
#include "features/timer/presentation/widgets/active_session_content.h"
#include "features/timer/presentation/widgets/circular_progress_timer.h"
#include "platform/ui/navigator.h"
#include "support/accessibility_recorder.h"
#include "support/frame_fixture.h"
#include "support/recording_steering.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using testing::AccessibilityRecorder;
using testing::FakeTime;
using Controls = std::map<std::string, QAccessible::Role>;

// What a screen reader can reach: every object of the tree that is not hidden, depth first.
void collect(QAccessibleInterface* iface, std::vector<QAccessibleInterface*>& found) {
  // Stopping at an invisible object leaves out its whole subtree, which is how a page covered by
  // another drops out of the walk. The null test comes first because child() may return null.
  if (iface == nullptr || iface->state().invisible) return;
  found.push_back(iface);
  for (int i = 0; i < iface->childCount(); ++i) collect(iface->child(i), found);
}

// Something a user can operate: it takes the focus, or it can be pressed or toggled.
bool operable(QAccessibleInterface* iface) {
  // Taking the focus is enough by itself, so an object with no press or toggle action still
  // counts. Being disabled is not looked at here.
  if (iface->state().focusable) return true;
  const auto* actions = iface->actionInterface();
  if (actions == nullptr) return false;
  const QStringList names = actions->actionNames();
  return names.contains(QAccessibleActionInterface::pressAction()) ||
         names.contains(QAccessibleActionInterface::toggleAction());
}

// Identifies an object by class and objectName, because the accessible name may be the very thing
// that is missing. It needs an interface backed by a QObject; as a streamed message it is
// evaluated only when its assertion fails.
std::string describe(QAccessibleInterface* iface) {
  return std::string(iface->object()->metaObject()->className()) + " \"" +
         iface->object()->objectName().toStdString() + "\"";
}

// The whole frame over in-memory preferences and virtual time, as a screen reader sees it.
struct Frame {
  // Must stay declared before root: members are initialized in declaration order and root's
  // initializer reads this one. Destruction runs in reverse, so the widgets go before the blocs
  // they were built on.
  testing::FrameFixture frame;
  std::unique_ptr<QWidget> root{[this] {
    // Local to the lambda, so it is destroyed as soon as the widget tree has been built; nothing
    // in a test can reach the app object later, only root and frame.
    KestrowApp app(frame.timer, frame.settings, frame.history, frame.preferencesBloc);
    // A bell that can be tried, as the running program's.
    app.setBellActions({.checkBellFile = [](const QString&) { return std::optional<QString>(); },
                        .tryBell = [](const BellPreference&, const std::function<void(const QString&)>&) {}});
    return app.build();
  }()};

  // The window has to be shown before any walk, since collect drops invisible objects. The
  // settings are requested and settled here so that a test starts with that event already handled.
  Frame() {
    root->resize(980, 660);
    root->show();
    frame.settings->add(SettingsRequested{});
    FakeTime::settle();
  }

  // The pointers belong to Qt's accessibility cache and are not to be deleted. The list is a
  // snapshot: after an action that changes the page, call this again rather than reuse it.
  std::vector<QAccessibleInterface*> onScreen() const {
    std::vector<QAccessibleInterface*> found;
    collect(QAccessible::queryAccessibleInterface(root.get()), found);
    return found;
  }

  // The operable objects on screen by name, each checked to be named and operable by its role.
  Controls controls() const {
    Controls found;
    for (QAccessibleInterface* iface : onScreen()) {
      if (!operable(iface)) continue;
      const std::string name = iface->text(QAccessible::Name).toStdString();
      // EXPECT rather than ASSERT, both because ASSERT cannot be used in a function that returns a
      // value and so that one walk reports every offending control.
      EXPECT_FALSE(name.empty()) << "unnamed: " << describe(iface);
      const QAccessible::Role role = iface->role();
      EXPECT_TRUE(role == QAccessible::Button || role == QAccessible::CheckBox ||
                  role == QAccessible::EditableText || role == QAccessible::ListItem ||
                  role == QAccessible::Slider)
          << describe(iface) << " has role " << role;
      // A map would silently swallow a second control with the same name, and the later comparison
      // would still pass. The result of emplace exposes it: second is false when the name is
      // already taken.
      EXPECT_TRUE(found.emplace(name, role).second) << "two controls named " << name;
    }
    return found;
  }

  // The one object on screen with this name and role, or null (and a failure).
  QAccessibleInterface* find(const QString& name, QAccessible::Role role) const {
    // Searches everything on screen, not just operable objects, so groupings, tool bars and
    // notifications can be found too. The loop goes on after a match in order to notice
    // duplicates; with several, the last one is returned.
    QAccessibleInterface* match = nullptr;
    for (QAccessibleInterface* iface : onScreen()) {
      if (iface->role() != role || iface->text(QAccessible::Name) != name) continue;
      EXPECT_EQ(match, nullptr) << "more than one " << name.toStdString();
      match = iface;
    }
    EXPECT_NE(match, nullptr) << "nothing named " << name.toStdString() << " with role " << role;
    return match;
  }

  // Operates a control as an assistive technology does, through its action interface.
  void act(const QString& name, QAccessible::Role role, const QString& action) {
    // A null result has already been recorded as a failure by find, so the action is just skipped.
    if (QAccessibleInterface* control = find(name, role)) {
      // A failed ASSERT returns from this helper only; the calling test carries on with its next
      // step.
      ASSERT_NE(control->actionInterface(), nullptr);
      EXPECT_TRUE(control->actionInterface()->actionNames().contains(action)) << name.toStdString();
      control->actionInterface()->doAction(action);
      // Lets the work the action set off finish, so that callers can check states and the new
      // screen on the very next line.
      FakeTime::settle();
    }
  }
  void press(const QString& name) {
    act(name, QAccessible::Button, QAccessibleActionInterface::pressAction());
  }
  void toggle(const QString& name) {
    act(name, QAccessible::CheckBox, QAccessibleActionInterface::toggleAction());
  }

  // Number of pages on the navigator's stack: 1 on the home page, 2 with Settings or History open,
  // 3 with Preferences opened from Settings.
  int depth() const { return root->findChild<platform::Navigator*>("navigator")->depth(); }
};

// Walks one app through rest, running, paused, settings and history, comparing the full set of
// controls at each stop. A new control on any of these screens has to be added to the expected
// maps here.
TEST(Accessibility, EveryControlOfEveryScreenIsNamedAndOperableByItsRole) {
  const Controls window = {{"Minimize", QAccessible::Button},
                           {"Maximize", QAccessible::Button},
                           {"Close", QAccessible::Button},
                           {"History", QAccessible::Button},
                           {"Settings", QAccessible::Button}};
  // Takes its argument by value and adds the window's own buttons to that copy, so window itself
  // stays unchanged for the next use. An entry already present under the same name would be kept,
  // not overwritten.
  const auto with = [&window](Controls more) {
    more.insert(window.begin(), window.end());
    return more;
  };
  const Controls atRest = with({{"Target minutes", QAccessible::EditableText},
                                {"Increase target minutes", QAccessible::Button},
                                {"Decrease target minutes", QAccessible::Button},
                                {"Skip breaks", QAccessible::CheckBox},
                                {"Start focus session", QAccessible::Button}});
  const Controls running =
      with({{"Pause session", QAccessible::Button}, {"Stop session", QAccessible::Button}});
  Controls settings = {{"Back", QAccessible::Button},
                       {"Decrease Focus duration", QAccessible::Button},
                       {"Increase Focus duration", QAccessible::Button},
                       {"Decrease Break duration", QAccessible::Button},
                       {"Increase Break duration", QAccessible::Button},
                       {"Enable sound", QAccessible::CheckBox},
                       {"Enable notifications", QAccessible::CheckBox},
                       {"Save changes", QAccessible::Button},
                       {"Preferences", QAccessible::Button},
                       {"Clear history", QAccessible::Button}};
  settings.insert(window.begin(), window.end());
  // The home page's buttons, hidden under the settings page.
  settings.erase("Settings");
  settings.erase("History");

  Frame app;
  EXPECT_EQ(app.controls(), atRest);
  // Parts of the screen are named where they stand for something; the field reads its value.
  app.find("New session", QAccessible::Grouping);
  if (auto* field = app.find("Target minutes", QAccessible::EditableText)) {
    EXPECT_EQ(field->text(QAccessible::Value), "25");
  }

  app.press("Start focus session");
  ASSERT_EQ(app.frame.timer->state().status, TimerStatus::running);
  EXPECT_EQ(app.controls(), running);
  app.find("Current session", QAccessible::Grouping);

  app.press("Pause session");
  EXPECT_EQ(app.frame.timer->state().status, TimerStatus::paused);
  EXPECT_EQ(app.controls(),
            with({{"Resume session", QAccessible::Button}, {"Stop session", QAccessible::Button}}));

  app.press("Settings");
  // ASSERT, because every lookup below would fail with misleading messages if the page had not
  // opened.
  ASSERT_EQ(app.depth(), 2);
  EXPECT_EQ(app.controls(), settings);
  app.find("Settings", QAccessible::ToolBar);
  app.find("Session setup", QAccessible::Grouping);

  // The history, over an empty history and then one day of it.
  app.act("Back", QAccessible::Button, QAccessibleActionInterface::pressAction());
  // Put into the repository before the history page is opened. The times are relative to the fake
  // clock: 30 and 5 minutes before 9:00 give the 8:30 to 8:55 in the names below, and the 25
  // minutes between them are the 1500 seconds run.
  app.frame.historyRepository->phases.push_back(PhaseRecord{
      .sessionId = "s",
      .type = SessionPhaseType::focus,
      .plannedSeconds = 1500,
      .start = app.frame.time->now().add(-std::chrono::minutes(30)),
      .startOffsetSeconds = 0,
      .end = app.frame.time->now().add(-std::chrono::minutes(5)),
      .endOffsetSeconds = 0,
      .secondsRun = 1500,
      .outcome = PhaseOutcome::completed,
  });
  app.press("History");
  ASSERT_EQ(app.depth(), 2);
  Controls history = {{"Back", QAccessible::Button}, {"Export CSV...", QAccessible::Button}};
  history.insert(window.begin(), window.end());
  history.erase("Settings");
  history.erase("History");
  // Each day of the chart takes the focus and reads its minutes.
  for (int back = 0; back < 14; ++back) {
    // Counts back from 2 March to 17 February, fourteen entries in all. Only back == 0, the day of
    // the record above, has 25 minutes; the others must still be there, reading zero.
    history.emplace(FocusChart::describe(QDate(2026, 3, 2).addDays(-back), back == 0 ? 25 : 0).toStdString(),
                    QAccessible::ListItem);
  }
  history.emplace("Fix the record of the session of 8:30 AM – 8:55 AM", QAccessible::Button);
  EXPECT_EQ(app.controls(), history);
  // The expected names above come from the chart's own function, so they would follow any change
  // in it. This literal pins the actual wording.
  EXPECT_TRUE(history.contains("Monday 2 March: 25 minutes of focus"));
  // Opened for fixing, each control says which phase, or the whole session, it fixes.
  app.press("Fix the record of the session of 8:30 AM – 8:55 AM");
  Controls fixing = history;
  // Opening the record swaps its Fix button for a Done button and adds three more, while the rest
  // of the page stays as it was.
  fixing.erase("Fix the record of the session of 8:30 AM – 8:55 AM");
  fixing.emplace("Done fixing the session of 8:30 AM – 8:55 AM", QAccessible::Button);
  fixing.emplace("Leave the focus phase of 8:30 AM out of totals", QAccessible::Button);
  fixing.emplace("Trim the focus phase of 8:30 AM", QAccessible::Button);
  fixing.emplace("Leave the whole session out of totals", QAccessible::Button);
  EXPECT_EQ(app.controls(), fixing);
  app.press("Done fixing the session of 8:30 AM – 8:55 AM");
  // Equality with the earlier map shows that Done takes away all the fixing controls and brings
  // the Fix button back.
  EXPECT_EQ(app.controls(), history);
  app.find("History", QAccessible::ToolBar);
  app.find("Focus minutes, last 14 days", QAccessible::List);
}

// Covers both parts of the preferences page. Changes are checked in preferencesInForce right after
// the action: the page has no save button among its controls, unlike the settings page.
TEST(Accessibility, EveryControlOfThePreferencesIsNamedAndOperableByItsRole) {
  Frame app;
  app.frame.preferencesBloc->add(PreferencesRequested{});
  FakeTime::settle();
  app.press("Settings");
  app.press("Preferences");
  ASSERT_EQ(app.depth(), 3);
  app.find("Preferences", QAccessible::ToolBar);
  app.find("Sessions", QAccessible::Grouping);
  app.find("Bell", QAccessible::Grouping);
  Controls preferences = {
      {"Minimize", QAccessible::Button},       {"Maximize", QAccessible::Button},
      {"Close", QAccessible::Button},          {"Back", QAccessible::Button},
      {"Long breaks", QAccessible::CheckBox},  {"Start each phase myself", QAccessible::CheckBox},
      {"Two-note bell", QAccessible::CheckBox}, {"Bright chime", QAccessible::CheckBox},
      {"Wood knock", QAccessible::CheckBox}, {"Alarm beeps", QAccessible::CheckBox},
      {"Choose file\u2026", QAccessible::Button},
      {"Volume", QAccessible::Slider},         {"Once", QAccessible::CheckBox},
      {"15 seconds", QAccessible::CheckBox},   {"Until stopped", QAccessible::CheckBox},
      {"Try the bell", QAccessible::Button},
      {"Sessions and bell", QAccessible::CheckBox}, {"Away and notifications", QAccessible::CheckBox}};
  // Three pickers with two buttons each add six entries. The long break ones belong here even
  // while they are disabled, since operable does not leave disabled controls out.
  for (const char* picker : {"Focus phases per long break", "Long break length", "History's day starts at"}) {
    preferences.emplace(std::string("Decrease ") + picker, QAccessible::Button);
    preferences.emplace(std::string("Increase ") + picker, QAccessible::Button);
  }
  EXPECT_EQ(app.controls(), preferences);
  if (auto* part = app.find("Sessions and bell", QAccessible::CheckBox)) {
    EXPECT_TRUE(part->state().checked);
    EXPECT_EQ(part->text(QAccessible::Description), "Preferences shown");
  }

  // The other part, chosen as a screen reader chooses: time away and notifications.
  app.toggle("Away and notifications");
  app.find("Away", QAccessible::Grouping);
  app.find("Notifications", QAccessible::Grouping);
  // Comparing the whole map also proves that the controls of the first part have left the tree,
  // not merely that those of the second have appeared.
  EXPECT_EQ(app.controls(), (Controls{{"Minimize", QAccessible::Button},
                                      {"Maximize", QAccessible::Button},
                                      {"Close", QAccessible::Button},
                                      {"Back", QAccessible::Button},
                                      {"Sessions and bell", QAccessible::CheckBox},
                                      {"Away and notifications", QAccessible::CheckBox},
                                      {"Pause focus when I'm away", QAccessible::CheckBox},
                                      {"Decrease After no input for", QAccessible::Button},
                                      {"Increase After no input for", QAccessible::Button},
                                      {"Do not disturb while I focus", QAccessible::CheckBox}}));
  app.toggle("Pause focus when I'm away");
  EXPECT_TRUE(app.frame.preferencesBloc->preferencesInForce().away.pauseFocus);
  app.press("Increase After no input for");
  EXPECT_EQ(app.frame.preferencesBloc->preferencesInForce().away.minutes, 6);
  app.toggle("Do not disturb while I focus");
  EXPECT_TRUE(app.frame.preferencesBloc->preferencesInForce().doNotDisturb.whileFocusing);
  // Goes back to the first part, because the controls used from here on are not on screen in the
  // other one and find would fail.
  app.toggle("Sessions and bell");
  // The long break's numbers are there to read, and can be changed once long breaks are on.
  const auto disabled = [&app](const char* name) {
    // For a control that is missing this gives false, which would satisfy an EXPECT_FALSE, but
    // find has then already failed the test.
    auto* control = app.find(name, QAccessible::Button);
    return control != nullptr && control->state().disabled;
  };
  EXPECT_TRUE(disabled("Increase Long break length"));
  app.toggle("Long breaks");
  EXPECT_TRUE(app.frame.preferencesBloc->preferencesInForce().session.longBreaks.enabled);
  EXPECT_FALSE(disabled("Increase Long break length"));
  app.press("Increase Long break length");
  EXPECT_EQ(app.frame.preferencesBloc->preferencesInForce().session.longBreaks.minutes, 16);

  // A choice reads its state, and choosing through the interface saves it as a click does.
  app.toggle("Until stopped");
  EXPECT_EQ(app.frame.preferencesBloc->preferencesInForce().bell.length, BellLength::untilStopped);
  if (auto* chip = app.find("Until stopped", QAccessible::CheckBox)) {
    EXPECT_TRUE(chip->state().checked);
    EXPECT_EQ(chip->text(QAccessible::Description), "How long the bell rings");
  }
  // Choosing one length has to clear the others: the chips are check boxes to a screen reader, yet
  // behave as a single choice.
  if (auto* chip = app.find("15 seconds", QAccessible::CheckBox)) {
    EXPECT_FALSE(chip->state().checked);
  }
  // The volume reads its value.
  if (auto* volume = app.find("Volume", QAccessible::Slider)) {
    ASSERT_NE(volume->valueInterface(), nullptr);
    EXPECT_EQ(volume->valueInterface()->currentValue().toInt(), 100);
  }
}

// Back at a focus phase paused while the person was away, the banner's notice is read and its
// three buttons stand in for the session's two, each named and pressed as any button is.
TEST(Accessibility, TheNoticeOfTimeAwayIsReadAndItsButtonsPressed) {
  Frame app;
  auto steering = std::make_shared<testing::RecordingSteering>();
  // Set before the session starts, so that the later press on the banner is recorded instead of
  // needing a real steering behind it.
  app.frame.timer->setSteering(steering);
  app.press("Start focus session");
  app.press("Pause session");
  auto* panel = app.root->findChild<ActiveSessionContent*>("activePanel");
  ASSERT_NE(panel, nullptr);
  const platform::DateTime since = app.frame.time->now();
  // The absence is given straight to the panel; the timer itself is merely paused by hand. backAt
  // lies 12 minutes after since, which is the "12 min" in the notice looked up below.
  panel->setState(app.frame.timer->state().copyWith(
      {.awayPause = std::optional(AwayPause{.reason = AwayReason::locked,
                                            .since = since,
                                            .backAt = since.add(std::chrono::minutes(12))})}));
  QCoreApplication::processEvents();
  app.find("Focus paused while you were away, 12 min", QAccessible::Grouping);
  Controls controls = {{"Minimize", QAccessible::Button}, {"Maximize", QAccessible::Button},
                       {"Close", QAccessible::Button},    {"History", QAccessible::Button},
                       {"Settings", QAccessible::Button}, {"Resume", QAccessible::Button},
                       {"Restart the phase", QAccessible::Button}, {"Stop", QAccessible::Button}};
  // The ordinary "Resume session" and "Stop session" must be gone, or the map would hold more
  // entries than these.
  EXPECT_EQ(app.controls(), controls);
  app.press("Restart the phase");
  // Compares the whole list, so the press must have reached the steering exactly once. Stop is
  // checked on the timer's own state instead.
  EXPECT_EQ(steering->asked, std::vector<std::string>{"restartPhase"});
  app.press("Stop");
  EXPECT_EQ(app.frame.timer->state().status, TimerStatus::initial);
}

// Follows one ring through a focus phase into the break, moving virtual time by exact amounts. The
// elapsed total matters: 1 + 59 + 840 + 10 + 600 = 1510 seconds, so reordering or changing one
// advance shifts every figure after it.
TEST(Accessibility, TheRingReadsThePhaseAndTheRemainingTimeAndSpeaksOnlyWhenTheShownTimeChanges) {
  Frame app;
  // 35 minutes of 25-minute focus and 5-minute breaks: focus, a break, focus again.
  app.press("Increase target minutes");
  app.press("Increase target minutes");
  app.press("Start focus session");
  ASSERT_EQ(app.frame.timer->state().status, TimerStatus::running);
  ASSERT_EQ(app.frame.timer->state().phases.size(), 3);

  auto* widget = app.root->findChild<CircularProgressTimer*>();
  ASSERT_NE(widget, nullptr);
  // The "1 of 2" counts focus phases alone, although the session has three phases.
  QAccessibleInterface* ring = app.find("Focus period (1 of 2)", QAccessible::ProgressBar);
  ASSERT_NE(ring, nullptr);
  // Ties the interface to the widget, since the recorder below is asked for events by widget.
  EXPECT_EQ(ring->object(), widget);
  const auto reads = [ring](const char* remaining) {
    EXPECT_EQ(ring->text(QAccessible::Value), remaining);
    EXPECT_EQ(ring->text(QAccessible::Description), remaining);
  };
  reads("25 minutes remaining");
  QAccessibleValueInterface* value = ring->valueInterface();
  ASSERT_NE(value, nullptr);
  // The numeric value counts elapsed seconds upwards, from 0 to the phase's 1500, while the text
  // counts the time left downwards.
  EXPECT_EQ(value->minimumValue().toLongLong(), 0);
  EXPECT_EQ(value->maximumValue().toLongLong(), 1500);
  EXPECT_EQ(value->currentValue().toLongLong(), 0);

  AccessibilityRecorder events;
  const auto valueChanges = [&] { return events.about(widget, QAccessible::ValueChanged); };

  // From ten minutes up the ring shows whole minutes: a second later nothing visible has changed,
  // so nothing is said, though the value read on request is exact.
  app.frame.time->advance(1s);
  EXPECT_TRUE(valueChanges().empty());
  reads("25 minutes remaining");
  EXPECT_EQ(value->currentValue().toLongLong(), 1);
  app.frame.time->advance(59s);
  // Sixty ticks give one event. Whole minutes are rounded up: with 1499 seconds left it still
  // reads 25, and at 1440 it turns to 24, when the elapsed value carried is 60.
  ASSERT_EQ(valueChanges().size(), 1u);
  EXPECT_EQ(valueChanges()[0].carried.toLongLong(), 60);
  EXPECT_EQ(valueChanges()[0].value, "24 minutes remaining");
  reads("24 minutes remaining");

  // Below ten minutes it shows seconds, and says each one.
  app.frame.time->advance(840s);
  // 900 of 1500 seconds have passed, so exactly 600 are left, the last reading in whole minutes.
  reads("10 minutes remaining");
  // Drops the announcements of the minutes passed so far, so that the count below covers just the
  // next ten seconds.
  events.clear();
  app.frame.time->advance(10s);
  const auto below = valueChanges();
  // One event a second: the first at 599 seconds left (9:59), the last at 590 (9:50), by when 910
  // have elapsed.
  ASSERT_EQ(below.size(), 10u);
  EXPECT_EQ(below.front().value, "9 minutes 59 seconds remaining");
  EXPECT_EQ(below.back().value, "9 minutes 50 seconds remaining");
  EXPECT_EQ(below.back().carried.toLongLong(), 910);

  // The break renames the ring, and says so.
  events.clear();
  // From 910 this reaches 1510, ten seconds into the break: 10 elapsed of 300, hence the 4 minutes
  // 50 seconds left.
  app.frame.time->advance(600s);
  ASSERT_EQ(app.frame.timer->state().currentPhaseType(), SessionPhaseType::breakTime);
  EXPECT_EQ(ring->text(QAccessible::Name), "Break period");
  const auto renamed = events.about(widget, QAccessible::NameChanged);
  ASSERT_FALSE(renamed.empty());
  EXPECT_EQ(renamed.back().name, "Break period");
  reads("4 minutes 50 seconds remaining");
  EXPECT_EQ(value->maximumValue().toLongLong(), 300);
  EXPECT_EQ(value->currentValue().toLongLong(), 10);
}

// Checks that operating controls through the interface has lasting effect: the settings changed
// here are followed through saving, and the skipped breaks into the phases of a started session.
TEST(Accessibility, PressingAndTogglingThroughTheInterfaceDoWhatClicksDo) {
  Frame app;
  AccessibilityRecorder events;
  app.press("Settings");
  ASSERT_EQ(app.depth(), 2);

  // The settings switch reports a change on click only; a toggle that skipped the click would
  // flip the switch on screen and save nothing.
  app.toggle("Enable sound");
  QAccessibleInterface* sound = app.find("Enable sound", QAccessible::CheckBox);
  ASSERT_NE(sound, nullptr);
  EXPECT_FALSE(sound->state().checked);
  EXPECT_FALSE(events.about(sound->object(), QAccessible::StateChanged).empty());
  app.press("Increase Focus duration");
  // The loaded settings are examined after this press, so they show what was saved and not just
  // what the page displayed.
  app.press("Save changes");
  // The state is a variant; get_if gives null when it holds something other than loaded settings,
  // and the ASSERT stops before that is dereferenced.
  const auto* loaded = std::get_if<SettingsLoaded>(&app.frame.settings->state());
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(loaded->settings->soundEnabled());
  EXPECT_EQ(loaded->settings->focusDurationMinutes(), 26);

  // The confirmation is announced, though it never takes the focus.
  if (QAccessibleInterface* message = app.find("Settings saved.", QAccessible::Notification)) {
    const auto alerts = events.about(message->object(), QAccessible::Alert);
    // Exactly one alert, so that a screen reader does not speak the confirmation twice.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].name, "Settings saved.");
  }

  app.press("Back");
  EXPECT_EQ(app.depth(), 1);
  app.press("Increase target minutes");
  app.press("Increase target minutes");  // 35 minutes: room for a break of 5 after 26
  app.toggle("Skip breaks");
  app.press("Start focus session");
  ASSERT_EQ(app.frame.timer->state().status, TimerStatus::running);
  // The target was raised far enough for a break to fit, so a single phase can be put down to the
  // toggle and not to a session too short to have one.
  EXPECT_EQ(app.frame.timer->state().phases.size(), 1) << "skip breaks was on";
  app.press("Stop session");
  EXPECT_EQ(app.frame.timer->state().status, TimerStatus::initial);
}

}  // namespace
}  // namespace kestrow
