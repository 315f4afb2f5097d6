#include "features/timer/presentation/pages/focus_home_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "features/timer/presentation/remote/timer_remote.h"
#include "features/timer/presentation/remote/timer_status_icon.h"
#include "features/timer/presentation/steering/timer_steering.h"
#include "features/timer/presentation/widgets/active_session_content.h"
#include "features/timer/presentation/widgets/circular_progress_timer.h"
#include "features/timer/presentation/widgets/no_session_content.h"
#include "platform/ui/filled_button.h"
#include "platform/ui/labelled_button.h"
#include "platform/ui/scope.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/text_label.h"
#include "support/frame_fixture.h"
#include "support/recording_steering.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using testing::FakeTime;

// The home page inside the two scopes, shown offscreen at a given size.
struct Home {
  testing::FrameFixture frame;
  FocusHomePage* page = new FocusHomePage;
  std::unique_ptr<QWidget> root{new platform::Scope<TimerBloc>(
      frame.timer, new platform::Scope<SettingsInForce>(frame.settings, page))};

  // The stored text has to be in place before SettingsRequested is added, or the load would not
  // see it. A null pointer adds no entry, which is different from storing an empty text.
  explicit Home(QSize size = {980, 660}, const char* stored = nullptr) {
    if (stored != nullptr) frame.preferences->entries.insert_or_assign("app_settings", platform::StoredValue::text(stored));
    root->resize(size);
    root->show();
    frame.settings->add(SettingsRequested{});
    FakeTime::settle();
  }

  // A miss is recorded as a failure naming the widget, but the test goes on and gets null back.
  // Callers that use the result at once therefore need the widget to exist in the page's current
  // status.
  template <typename T = QWidget>
  T* find(const char* name) const {
    auto* found = page->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QLineEdit* field() const { return find<QLineEdit>("minutesField"); }
  void click(const char* name) {
    QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
    FakeTime::settle();
  }
  // Selecting everything first makes the typed text replace the old number: typing 7 over 25 gives
  // "7", not "257".
  void typeAndEnter(const QString& text) {
    field()->setFocus();
    field()->selectAll();
    QTest::keyClicks(field(), text);
    QTest::keyClick(field(), Qt::Key_Return);
    FakeTime::settle();
  }
  // Commits by taking the focus away instead of pressing Return.
  void typeAndLeave(const QString& text) {
    field()->setFocus();
    field()->selectAll();
    if (!text.isEmpty()) {
      QTest::keyClicks(field(), text);
    } else {
      // Typing an empty string sends no key at all, so the selected text has to be deleted
      // explicitly.
      QTest::keyClick(field(), Qt::Key_Backspace);
    }
    // Aims at a point near the panel's corner, because a click without a position lands in the
    // middle of the widget.
    QTest::mouseClick(find("setupPanel"), Qt::LeftButton, {}, QPoint(5, 5));
    FakeTime::settle();
  }
  // Looks for existence, not visibility. The page has to take the setup panel out of its tree
  // while a session is active; a panel that was merely hidden would still be found here.
  bool showsSetup() const { return page->findChild<NoSessionContent*>("setupPanel") != nullptr; }
};

TEST(FocusHomePage, TargetStepsTypingAndClamping) {
  struct Case {
    const char* name;
    std::vector<std::variant<const char*, QString>> actions;  // a button name, or text typed + Enter
    std::int64_t target;
  };
  // Steps are 5 minutes and the result is held between 5 and 720. Five steps down from 25 go 20,
  // 15, 10, 5 and stay at 5; 7 - 5 = 2 becomes 5; 718 + 5 = 723 becomes 720. That 23 + 5 gives 28
  // shows that a step adds to the number and does not snap to multiples of 5.
  const Case cases[] = {
      {"starts at 25", {}, 25},
      {"down from 25 four times, then once more", {"decrementButton", "decrementButton", "decrementButton",
                                                  "decrementButton", "decrementButton"}, 5},
      {"7 - 5", {QString("7"), "decrementButton"}, 5},
      {"23 + 5", {QString("23"), "incrementButton"}, 28},
      {"718 + 5", {QString("718"), "incrementButton"}, 720},
      {"typed 3", {QString("3")}, 5},
      {"typed 1000", {QString("1000")}, 720},
      {"typed with spaces and a sign", {QString("  +45 ")}, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new page for each case, so each one starts from the target of 25.
    Home home;
    for (const auto& action : c.actions) {
      if (const auto* button = std::get_if<const char*>(&action)) {
        home.click(*button);
      } else {
        home.typeAndEnter(std::get<QString>(action));
      }
    }
    EXPECT_EQ(home.page->targetMinutes(), c.target);
    // The field is checked apart from the target, because the two can differ, as the repeated 1000
    // in the next test shows.
    EXPECT_EQ(home.field()->text(), QString::number(c.target));
  }
}

TEST(FocusHomePage, TheFieldPutsBackWhatIsNotAWholeNumberOfMinutes) {
  // Zero and negative numbers are turned down and not raised to the minimum, unlike a typed 3,
  // which becomes 5. The twenty nines do not fit in 64 bits and are likewise turned down, not
  // lowered to 720.
  for (const QString& typed : {QString("0"), QString("-5"), QString("abc"), QString(""), QString("12.5"),
                              QString("99999999999999999999")}) {
    SCOPED_TRACE(typed.toStdString());
    Home home;
    home.typeAndLeave(typed);
    EXPECT_EQ(home.page->targetMinutes(), 25);
    EXPECT_EQ(home.field()->text(), "25");
  }

  // At 720 already, 1000 changes nothing, so the field keeps what was typed until the target moves.
  Home home;
  home.typeAndEnter("1000");
  EXPECT_EQ(home.field()->text(), "720");
  home.typeAndEnter("1000");
  EXPECT_EQ(home.page->targetMinutes(), 720);
  EXPECT_EQ(home.field()->text(), "1000");
  // The step counts from the target, 720 - 5 = 715, and not from the 1000 still standing in the
  // field.
  home.click("decrementButton");
  EXPECT_EQ(home.field()->text(), "715");
}

TEST(FocusHomePage, APressOnTheStartButtonCommitsTheTypedTargetFirst) {
  Home home;
  home.field()->setFocus();
  home.field()->selectAll();
  QTest::keyClicks(home.field(), "40");
  // No Return was sent, so the press itself has to commit the 40 before the start is handled. In
  // the other order the session would be planned for the old target of 25.
  home.click("startButton");
  EXPECT_EQ(home.frame.timer->state().status, TimerStatus::running);
  std::int64_t planned = 0;
  // Sums focus and break phases alike, since the target covers the whole session.
  for (const auto& phase : home.frame.timer->state().phases) planned += phase.durationMinutes;
  EXPECT_EQ(planned, 40) << "the session was planned for the typed target";
  EXPECT_EQ(home.page->targetMinutes(), 40);
}

// Up and Down in the minutes field, and the wheel over it, step the target exactly as the arrows
// beside it do: by 5, within 5 to 720, and from what was typed when it is not committed yet.
TEST(FocusHomePage, KeysAndTheWheelStepTheTargetAsTheArrowsDo) {
  enum class Input { arrowButton, key, wheel };
  const auto wheel = [](QWidget* widget, int delta) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    FakeTime::settle();
  };
  struct Case {
    const char* name;
    const char* committed;  // the target set first, typed and Enter; none for 25
    const char* typed;      // then typed and left uncommitted; none to leave the field alone
    bool up;
    std::int64_t target;
  };
  const Case cases[] = {
      {"up", nullptr, nullptr, true, 30},
      {"down", nullptr, nullptr, false, 20},
      {"down at the lowest", "5", nullptr, false, 5},
      {"up at the highest", "720", nullptr, true, 720},
      {"down near the lowest", "7", nullptr, false, 5},
      {"up near the highest", "718", nullptr, true, 720},
      {"up from a typed target", nullptr, "40", true, 45},
      {"down from a typed target", nullptr, "40", false, 35},
      {"up from a typed target below the lowest", nullptr, "3", true, 10},
      {"down from a typed target above the highest", nullptr, "1000", false, 715},
      {"down from typed letters", "60", "abc", false, 55},
      {"up from an emptied field", "60", "", true, 65},
  };
  for (const auto& c : cases) {
    for (const Input input : {Input::arrowButton, Input::key, Input::wheel}) {
      SCOPED_TRACE(std::string(c.name) + (input == Input::arrowButton ? " (arrow button)"
                                          : input == Input::key       ? " (key)"
                                                                      : " (wheel)"));
      Home home;
      if (c.committed != nullptr) home.typeAndEnter(c.committed);
      home.field()->setFocus(Qt::TabFocusReason);
      if (c.typed != nullptr) {
        home.field()->selectAll();
        QTest::keyClick(home.field(), Qt::Key_Backspace);
        QTest::keyClicks(home.field(), c.typed);
      }
      switch (input) {
        case Input::arrowButton:
          home.click(c.up ? "incrementButton" : "decrementButton");
          break;
        case Input::key:
          QTest::keyClick(home.field(), c.up ? Qt::Key_Up : Qt::Key_Down);
          FakeTime::settle();
          EXPECT_TRUE(home.field()->hasFocus()) << "the typing goes on";
          break;
        case Input::wheel:
          wheel(home.field(), c.up ? 120 : -120);
          break;
      }
      EXPECT_EQ(home.page->targetMinutes(), c.target);
      EXPECT_EQ(home.field()->text(), QString::number(c.target));
    }
  }

  // A fine-grained wheel (a touchpad) steps once for every whole notch it adds up to, either way.
  Home home;
  for (int i = 0; i < 5; ++i) wheel(home.field(), 40);
  EXPECT_EQ(home.page->targetMinutes(), 30);
  for (int i = 0; i < 3; ++i) wheel(home.field(), -100);
  EXPECT_EQ(home.page->targetMinutes(), 25) << "80 up, then 300 down: two notches down from 30";
  EXPECT_EQ(home.field()->text(), "25");
}

// The preview follows the field as it is typed, counting the target the typed text would give
// once committed, and the target itself while the text is not a number of minutes.
TEST(FocusHomePage, TheBreaksPreviewFollowsTheTypedText) {
  struct Case {
    const char* typed;
    std::int64_t wouldBe;
  };
  const Case cases[] = {{"60", 60}, {"6", 6}, {"30", 30}, {"3", 5}, {"1000", 720}, {"abc", 90}, {"", 90}, {"0", 90}};
  for (const bool skip : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.typed) + (skip ? ", breaks skipped" : ""));
      Home home;
      home.typeAndEnter("90");
      if (skip) home.click("skipBreaksCheckbox");
      home.field()->setFocus(Qt::TabFocusReason);
      home.field()->selectAll();
      QTest::keyClick(home.field(), Qt::Key_Backspace);
      QTest::keyClicks(home.field(), c.typed);
      EXPECT_EQ(home.find<QLabel>("breaksPreview")->text(), NoSessionContent::breaksPreview(c.wouldBe, 25, 5, skip));
      EXPECT_EQ(home.page->targetMinutes(), 90) << "nothing is committed yet";
    }
  }
}

TEST(NoSessionContent, BreaksPreview) {
  struct Case {
    std::int64_t target, focus, brk;
    bool skip;
    const char* text;
    LongBreaks longBreaks{};
  };
  const Case cases[] = {
      {60, 25, 5, false, "You'll have 2 breaks."}, {30, 25, 5, false, "You'll have 1 break."},
      {26, 25, 5, false, "You'll have no breaks."}, {25, 25, 5, false, "You'll have no breaks."},
      {60, 25, 5, true, "You'll have no breaks."}, {60, 25, 0, false, "You'll have no breaks."},
      {720, 5, 1, false, "You'll have 120 breaks."}, {60, -10, 5, false, "You'll have no breaks."},
      {60, std::numeric_limits<std::int64_t>::max(), 1, false, "You'll have no breaks."},
      // With long breaks: counted among the breaks, and said when the plan reaches one.
      {130, 25, 5, false, "You'll have 4 breaks, 1 long.", {true, 4, 15}},
      {720, 25, 5, false, "You'll have 22 breaks, 5 long.", {true, 4, 15}},
      {720, 50, 10, false, "You'll have 11 breaks, 3 long.", {true, 3, 30}},
      {60, 25, 5, false, "You'll have 2 breaks.", {true, 4, 15}},
      {129, 25, 5, false, "You'll have 3 breaks.", {true, 4, 15}},
      {30, 25, 5, false, "You'll have 1 break.", {true, 2, 15}},
      {130, 25, 5, true, "You'll have no breaks.", {true, 4, 15}},
      {130, 25, 0, false, "You'll have no breaks.", {true, 4, 15}},
      {130, 25, 5, false, "You'll have 4 breaks.", {false, 2, 15}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NoSessionContent::breaksPreview(c.target, c.focus, c.brk, c.skip, c.longBreaks), c.text)
        << c.target << "/" << c.focus << "/" << c.brk << (c.skip ? " skipped" : "")
        << (c.longBreaks.enabled ? " with long breaks" : "");
  }
  Home home(QSize(980, 660), R"({"focusDurationMinutes":20,"breakDurationMinutes":10})");
  home.typeAndEnter("60");
  EXPECT_EQ(home.find<QLabel>("breaksPreview")->text(), "You'll have 2 breaks.");
  home.click("skipBreaksCheckbox");
  EXPECT_EQ(home.find<QLabel>("breaksPreview")->text(), "You'll have no breaks.");
}

TEST(FocusHomePage, TheBreaksPreviewIsTheBreaksOfTheSessionThatStarts) {
  // Every target the field takes, with and without skipping: what the panel says is what a session
  // started with the settings the start button sends (see StartSendsTheEffectiveSettings) holds.
  Home home;
  // The sessions start on a second fixture, so the home page stays on its setup panel and can go
  // on showing previews.
  testing::FrameFixture other;
  // Builds the wording independently of the page, with the singular for exactly one break.
  const auto expectedText = [](std::int64_t breaks) {
    if (breaks == 0) return QStringLiteral("You'll have no breaks.");
    if (breaks == 1) return QStringLiteral("You'll have 1 break.");
    return QStringLiteral("You'll have %1 breaks.").arg(breaks);
  };
  // One page serves both passes, so the checkbox is clicked once, at the start of the second pass,
  // and stays on.
  for (const bool skip : {false, true}) {
    if (skip) home.click("skipBreaksCheckbox");
    // Targets 1 to 4 lie below the minimum and are raised to 5, which is why the session below is
    // started with the page's target and not with the loop variable.
    for (std::int64_t target = 1; target <= 720; ++target) {
      home.field()->setFocus();
      home.field()->setText(QString::number(target));
      QTest::keyClick(home.field(), Qt::Key_Return);
      FakeTime::settle();
      const QString shown = home.find<QLabel>("breaksPreview")->text();

      // The field keeps its target within its bounds: the session starts with what it kept.
      other.timer->add(TimerStarted{home.page->targetMinutes(), withSkippedBreaks(AppSettings(), skip)});
      FakeTime::settle();
      const auto& phases = other.timer->state().phases;
      // Counts by the type of each phase, so the expected number comes from the real plan and not
      // from a second formula.
      const auto breaks = std::ranges::count(phases, SessionPhaseType::breakTime, &SessionPhase::type);
      // An assertion that ends the test at the first mismatch; otherwise one wrong rule could
      // report up to 1440 failures.
      ASSERT_EQ(shown.toStdString(), expectedText(breaks).toStdString())
          << target << (skip ? " minutes, breaks skipped" : " minutes");
    }
  }
}

// A hand-edited entry whose focus and break add up to no time: the button and Return say why
// nothing starts, and where to mend it, and nothing reaches the state machine.
TEST(FocusHomePage, SettingsThatCannotMakeASessionAreSaidSoAndStartNothing) {
  Home home(QSize(980, 660), R"({"focusDurationMinutes":1,"breakDurationMinutes":-1})");
  auto* host = platform::SnackBarHost::of(home.page);
  ::testing::internal::CaptureStderr();
  home.click("startButton");
  EXPECT_EQ(host->message().toStdString(), unplannableSessionReason.toStdString());
  EXPECT_NE(unplannableSessionReason.indexOf("Settings"), -1) << "it names where to mend it";
  EXPECT_EQ(home.frame.timer->state(), TimerState::initial());
  EXPECT_TRUE(home.showsSetup());

  host->hideMessage();
  home.page->setFocus();
  QTest::keyClick(home.page, Qt::Key_Return);
  FakeTime::settle();
  EXPECT_EQ(host->message().toStdString(), unplannableSessionReason.toStdString());
  EXPECT_EQ(home.frame.timer->state(), TimerState::initial());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing is left for stderr to tell";

  // Skipping the breaks makes a plan of the one focus phase: that session starts.
  home.click("skipBreaksCheckbox");
  home.click("startButton");
  EXPECT_EQ(home.frame.timer->state().status, TimerStatus::running);
}

// A start the settings in force cannot plan is refused in the same words wherever it comes from:
// the page's start button (its snack bar) and the remote control, whose refusal the command line,
// the bus and the status icon pass on. Neither starts anything.
TEST(FocusHomePage, ARefusedStartSaysTheSameReasonOnThePageAndFromOutside) {
  const std::string reason =
      "The stored focus and break durations can't make a session. Change them in Settings.";
  const QVariantList shownTarget;
  const QVariantList sixtyMinutes{QVariant(QVariantMap{{"minutes", 60}})};
  struct Case {
    const char* name;
    const char* stored;
  };
  const Case cases[] = {
      {"focus and break add up to nothing", R"({"focusDurationMinutes":1,"breakDurationMinutes":-1})"},
      {"a break that takes back the focus", R"({"focusDurationMinutes":-25,"breakDurationMinutes":25})"},
      {"a sum that wraps round to nothing",
       R"({"focusDurationMinutes":-9223372036854775808,"breakDurationMinutes":-9223372036854775808})"},
      // The planner takes these (each round adds a minute), but the break ends past the calendar's
      // last day: the timer would refuse it on its own, leaving a start that seemed to work.
      {"a phase that ends past the calendar",
       R"({"focusDurationMinutes":-1000000000000,"breakDurationMinutes":1000000000001})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Home home(QSize(980, 660), c.stored);
    TimerRemote remote(home.frame.timer, home.frame.settings);
    remote.setShownTarget([page = home.page] { return std::optional<std::int64_t>(page->targetMinutes()); });
    auto* host = platform::SnackBarHost::of(home.page);
    ::testing::internal::CaptureStderr();

    home.click("startButton");
    EXPECT_EQ(host->message().toStdString(), reason) << "on the page";
    for (const auto& parameter : {shownTarget, sixtyMinutes}) {
      const auto refusal = remote.act("start", parameter);
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(refusal->kind, TimerRemote::Refusal::Kind::notPossible);
      EXPECT_EQ(refusal->message.toStdString(), reason) << "from outside";
    }
    FakeTime::settle();
    EXPECT_EQ(home.frame.timer->state(), TimerState::initial());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

TEST(FocusHomePage, StartSendsTheEffectiveSettings) {
  struct Case {
    const char* name;
    const char* stored;
    bool skip;
    AppSettings sent;
  };
  const Case cases[] = {
      {"loaded", R"({"focusDurationMinutes":50,"breakDurationMinutes":10,"soundEnabled":false})", false,
       AppSettings({.focusDurationMinutes = 50, .breakDurationMinutes = 10, .soundEnabled = false})},
      {"loaded, breaks skipped", R"({"focusDurationMinutes":50,"breakDurationMinutes":10})", true,
       AppSettings({.focusDurationMinutes = 50, .breakDurationMinutes = 0})},
      {"unreadable: the defaults", "{oops", false, AppSettings()},
      {"unreadable, breaks skipped", "{oops", true, AppSettings({.breakDurationMinutes = 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Home home(QSize(980, 660), c.stored);
    if (c.skip) home.click("skipBreaksCheckbox");
    home.click("startButton");
    EXPECT_EQ(home.frame.timer->settings(), c.sent);
    EXPECT_EQ(home.frame.timer->state().status, TimerStatus::running);
  }

  // While the settings are still loading the defaults are used.
  testing::FrameFixture frame;
  auto* page = new FocusHomePage;
  std::unique_ptr<QWidget> root(new platform::Scope<TimerBloc>(frame.timer, new platform::Scope<SettingsInForce>(frame.settings, page)));
  root->show();
  FakeTime::settle();
  ASSERT_TRUE(std::holds_alternative<SettingsLoading>(frame.settings->state()));
  QTest::mouseClick(page->findChild<QAbstractButton*>("startButton"), Qt::LeftButton);
  FakeTime::settle();
  EXPECT_EQ(frame.timer->settings(), AppSettings());
}

// Kestrow's preferences as the frame hands them to the page, changed by the test.
struct HeldPreferences final : PreferencesInForce {
  Preferences held;
  std::function<void()> changed;
  const Preferences& preferencesInForce() const override { return held; }
  platform::Subscription watchPreferences(std::function<void()> onChange) override {
    changed = std::move(onChange);
    return platform::Subscription([this] { changed = nullptr; });
  }
  void set(const LongBreaks& longBreaks) {
    held.session.longBreaks = longBreaks;
    if (changed) changed();
  }
};

// The home page inside the frame's scopes with preferences, at the default size.
struct HomeWithPreferences {
  testing::FrameFixture frame;
  std::shared_ptr<HeldPreferences> preferences = std::make_shared<HeldPreferences>();
  FocusHomePage* page = new FocusHomePage;
  std::unique_ptr<QWidget> root{new platform::Scope<TimerBloc>(
      frame.timer, new platform::Scope<SettingsInForce>(
                       frame.settings, new platform::Scope<PreferencesInForce>(preferences, page)))};

  HomeWithPreferences() {
    root->resize(980, 660);
    root->show();
    frame.settings->add(SettingsRequested{});
    FakeTime::settle();
  }
  template <typename T = QWidget>
  T* find(const char* name) const {
    auto* found = page->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
};

// With long breaks on, the setup panel counts them as the preferences change, the session the
// start button starts holds them, and every place that names the phase says when a break is long:
// the caption, the ring's badge and its name for screen readers, the notifications, the status
// icon and the remote's status line. A short break in the same session reads as always.
TEST(FocusHomePage, ALongBreakIsSaidSoWhereverThePhaseIsNamed) {
  HomeWithPreferences home;
  auto* field = home.find<QLineEdit>("minutesField");
  field->setFocus();
  field->setText("70");
  QTest::keyClick(field, Qt::Key_Return);
  FakeTime::settle();
  EXPECT_EQ(home.find<QLabel>("breaksPreview")->text(), "You'll have 2 breaks.");
  home.preferences->set({true, 2, 15});
  EXPECT_EQ(home.find<QLabel>("breaksPreview")->text(), "You'll have 2 breaks, 1 long.");

  QTest::mouseClick(home.find<QAbstractButton>("startButton"), Qt::LeftButton);
  FakeTime::settle();
  const auto& timer = *home.frame.timer;
  ASSERT_EQ(timer.state().phases,
            (PhaseList{{SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 5},
                       {SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 15, true}}));

  struct Named {
    std::string caption, badge, ringName, iconTitle, statusLine;
    bool operator==(const Named&) const = default;
  };
  const auto named = [&] {
    auto* ring = home.find<CircularProgressTimer>("circularProgressTimer");
    return Named{home.find<QLabel>("phaseCaption")->text().toStdString(), ring->badgeLabel().toStdString(),
                 QAccessible::queryAccessibleInterface(ring)->text(QAccessible::Name).toStdString(),
                 TimerStatusIcon::titleOf(timer.state()).toStdString(),
                 RemoteStatus::of(timer.state()).line().toStdString()};
  };
  const auto at = [](const Named& shown) {
    return shown.caption + " | " + shown.badge + " | " + shown.ringName + " | " + shown.iconTitle + " | " +
           shown.statusLine;
  };
  home.frame.time->advance(25min);
  EXPECT_EQ(at(named()), at({"BREAK (1 OF 2)", "BREAK Phase", "Break (1 of 2)", "Break, 05:00 left",
                             "running break 2/4 05:00 left"}));
  home.frame.time->advance(30min);
  EXPECT_EQ(at(named()), at({"LONG BREAK (2 OF 2)", "LONG BREAK Phase", "Long break (2 of 2)",
                             "Long break, 15 min left", "running long break 4/4 15:00 left"}));
  EXPECT_TRUE(RemoteStatus::of(timer.state()).longBreak);
  home.frame.timer->add(TimerPaused{});
  FakeTime::settle();
  const auto paused = named();
  EXPECT_EQ(paused.iconTitle.rfind("Paused, long break, 1", 0), 0u) << paused.iconTitle;
  EXPECT_EQ(paused.statusLine.rfind("paused long break 4/4 1", 0), 0u) << paused.statusLine;
  EXPECT_EQ(paused.caption, "LONG BREAK (2 OF 2)");

  std::vector<std::pair<std::string, std::string>> notices;
  for (const auto& shown : home.frame.notifications->shown()) notices.emplace_back(shown.title, shown.body);
  EXPECT_EQ(notices, (std::vector<std::pair<std::string, std::string>>{
                         {"Break time", "Take a short break before your next focus block."},
                         {"Break started", "Your Break phase is now active."},
                         {"Focus time", "Break is over. Ready to focus?"},
                         {"Focus started", "Your Focus phase is now active."},
                         {"Long break time", "Take a long break before your next focus block."},
                         {"Long break started", "Your Long break phase is now active."}}));

  // Back on the setup panel, long breaks off again: the preview is as it always was.
  home.frame.timer->add(TimerStopped{});
  FakeTime::settle();
  home.preferences->set({false, 2, 15});
  EXPECT_EQ(home.find<QLabel>("breaksPreview")->text(), "You'll have 2 breaks.");
}

TEST(FocusHomePage, ShowsThePanelForEveryStatus) {
  Home home;
  // Unlike the setup panel, the completion line must exist whenever this is called, and its
  // visibility is what carries the meaning.
  const auto completionShown = [&] { return home.find<QLabel>("completionLine")->isVisible(); };
  EXPECT_TRUE(home.showsSetup());
  EXPECT_FALSE(completionShown());

  home.typeAndEnter("5");
  home.click("startButton");
  EXPECT_FALSE(home.showsSetup());
  EXPECT_NE(home.page->findChild<ActiveSessionContent*>("activePanel"), nullptr);

  // The same button pauses and resumes; its text and the status line follow the state.
  home.click("primaryControl");
  EXPECT_EQ(home.frame.timer->state().status, TimerStatus::paused);
  EXPECT_EQ(home.find<QLabel>("statusLine")->text(), "Paused");
  EXPECT_EQ(home.find<QAbstractButton>("primaryControl")->text(), "Resume session");
  home.click("primaryControl");
  EXPECT_EQ(home.frame.timer->state().status, TimerStatus::running);
  EXPECT_EQ(home.find<QLabel>("statusLine")->text(), "Focus session active");
  EXPECT_EQ(home.find<QAbstractButton>("primaryControl")->text(), "Pause session");

  // One minute more than the 5-minute session needs, so it is certain to have ended.
  home.frame.time->advance(6min);
  EXPECT_EQ(home.frame.timer->state().status, TimerStatus::completed);
  EXPECT_TRUE(home.showsSetup());
  EXPECT_TRUE(completionShown());
  EXPECT_EQ(home.field()->text(), "5") << "the target outlives the session";

  // Starting again from a completed session must work. Stopping then leads to the initial status,
  // not to completed, so the completion line must not come back.
  home.click("startButton");
  EXPECT_FALSE(home.showsSetup());
  home.click("stopControl");
  EXPECT_EQ(home.frame.timer->state().status, TimerStatus::initial);
  EXPECT_TRUE(home.showsSetup());
  EXPECT_FALSE(completionShown());
}

// While the bell rings, one "Stop alarm" shows: in the session's panel at a phase change, beside
// the completion line at the end. It, or Escape, silences the bell; it goes when the bell stops.
TEST(FocusHomePage, StopAlarmShowsWhileTheBellRingsAndEscapePressesIt) {
  Home home;
  auto& player = *home.frame.player;
  // Collects all visible buttons of that name with the place they are in. Comparing the whole list
  // makes a second button showing at the same time a failure, and not only a missing or misplaced
  // one.
  const auto shownStopAlarms = [&] {
    std::vector<QString> where;
    for (auto* control : home.page->findChildren<QAbstractButton*>("stopAlarmButton")) {
      if (!control->isVisible()) continue;
      EXPECT_EQ(control->text(), "Stop alarm");
      const bool inPanel = home.page->findChild<ActiveSessionContent*>("activePanel") != nullptr &&
                           home.page->findChild<ActiveSessionContent*>("activePanel")->isAncestorOf(control);
      where.push_back(inPanel ? "panel" : "page");
    }
    return where;
  };
  const auto pressEscape = [&] {
    // Sent to the window, so the key has to work without the button having the focus.
    QTest::keyClick(home.page->window(), Qt::Key_Escape);
    FakeTime::settle();
  };

  // Thirty minutes at the default lengths make 25 of focus and 5 of break, which gives one phase
  // change and one session end to ring at.
  home.typeAndEnter("30");
  home.click("startButton");
  EXPECT_TRUE(shownStopAlarms().empty());
  pressEscape();
  EXPECT_EQ(player.stops, 0) << "Escape does nothing while the bell is silent";

  // Looks the panel up again on each call, so it must only be used while a session is active.
  const auto panelHeight = [&] { return home.page->findChild<ActiveSessionContent*>("activePanel")->sizeHint().height(); };
  const int heightWithoutBell = panelHeight();
  home.frame.time->advance(25min);  // focus ends: the bell rings into the break
  EXPECT_EQ(shownStopAlarms(), std::vector<QString>{"panel"});
  EXPECT_EQ(panelHeight(), heightWithoutBell) << "the panel grows no taller while the bell rings";
  const auto& posted = home.frame.notifications->shown();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back().details.displayFor, std::optional(std::chrono::milliseconds(15s)))
      << "the notification stays up as long as the bell can ring";
  pressEscape();
  EXPECT_EQ(player.stops, 1);
  EXPECT_TRUE(shownStopAlarms().empty());

  home.frame.time->advance(5min);  // the session ends: the bell rings over the setup panel
  EXPECT_TRUE(home.showsSetup());
  EXPECT_EQ(shownStopAlarms(), std::vector<QString>{"page"});
  home.frame.time->advance(15s);  // and goes by itself
  EXPECT_TRUE(shownStopAlarms().empty());
  EXPECT_EQ(player.stops, 2);

  // The target is still 30, so 25 minutes again lead into the break. The stop count tells the
  // three ways apart: 1 for Escape, 2 when the bell ran out after 15 seconds, 3 for the click.
  home.click("startButton");
  home.frame.time->advance(25min);
  home.click("stopAlarmButton");
  EXPECT_EQ(player.stops, 3);
  EXPECT_TRUE(shownStopAlarms().empty());
}

// Pause turning into Resume and "Stop alarm" coming and going move none of the session's buttons:
// the two controls stay one centred row, 12 apart, and Stop alarm has a place of its own in the
// card, clear of everything else in it.
TEST(ActiveSessionContent, TheButtonsKeepTheirPlacesInEveryState) {
  Home home;
  home.typeAndEnter("30");
  home.click("startButton");
  auto* panel = home.page->findChild<ActiveSessionContent*>("activePanel");
  ASSERT_NE(panel, nullptr);
  auto* card = home.find("primaryControl")->parentWidget();
  while (card != nullptr && card->parentWidget() != panel) card = card->parentWidget();
  ASSERT_NE(card, nullptr);
  QWidget* alarm = nullptr;
  for (auto* candidate : panel->findChildren<QWidget*>("stopAlarmButton")) alarm = candidate;
  ASSERT_NE(alarm, nullptr);
  const auto place = [&](const char* name) {
    auto* widget = std::string_view(name) == "stopAlarmButton" ? alarm : home.find(name);
    return QRect(widget->mapTo(card, QPoint(0, 0)), widget->size());
  };

  struct Step {
    const char* name;
    std::function<void()> act;
    bool ringing;
  };
  const Step steps[] = {
      {"running", [] {}, false},
      {"paused", [&] { home.click("primaryControl"); }, false},
      {"resumed", [&] { home.click("primaryControl"); }, false},
      {"ringing into the break", [&] { home.frame.time->advance(25min); }, true},
      {"paused while ringing", [&] { home.click("primaryControl"); }, true},
      {"resumed while ringing", [&] { home.click("primaryControl"); }, true},
      {"the bell stopped", [&] { home.click("stopAlarmButton"); }, false},
  };
  std::optional<QRect> primary, stop, stopAlarm;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    ASSERT_EQ(alarm->isVisible(), step.ringing);
    const QRect p = place("primaryControl");
    const QRect s = place("stopControl");
    if (!primary) primary = p;
    if (!stop) stop = s;
    EXPECT_EQ(p, *primary);
    EXPECT_EQ(s, *stop);
    EXPECT_EQ(s.left() - p.right() - 1, 12) << "12 apart";
    EXPECT_LE(std::abs(p.left() - (card->width() - 1 - s.right())), 1) << "one row, centred in the card";
    if (!step.ringing) continue;
    const QRect a = place("stopAlarmButton");
    if (!stopAlarm) stopAlarm = a;
    EXPECT_EQ(a, *stopAlarm);
    EXPECT_TRUE(card->rect().contains(a)) << "inside the card";
    for (const char* other : {"primaryControl", "stopControl", "phaseCaption", "statusLine", "ringSlot"}) {
      EXPECT_FALSE(a.intersects(place(other))) << "clear of " << other;
    }
  }
}

// Where the session can be steered, Skip sits at the controls' left end and +1 min and +5 min at
// their right, each asking the steering, inside the card and clear of the rest; Pause and Stop
// stay exactly where they are without them, at the smallest window and the default one. A session
// that waits offers "Start break" in Resume's place, says that it waits, and hides skip and
// extend without moving anything.
TEST(ActiveSessionContent, SkipAndExtendTakeTheRowsEndsAndMoveNothing) {
  for (const QSize size : {QSize(880, 600), QSize(980, 660)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    std::map<std::string, QRect> unsteered;
    for (const bool steered : {false, true}) {
      SCOPED_TRACE(steered ? "steered" : "without a steering");
      Home home(size);
      auto steering = std::make_shared<testing::RecordingSteering>();
      if (steered) home.frame.timer->setSteering(steering);
      home.typeAndEnter("30");
      home.click("startButton");
      auto* panel = home.page->findChild<ActiveSessionContent*>("activePanel");
      ASSERT_NE(panel, nullptr);
      QWidget* card = home.find("primaryControl")->parentWidget();
      while (card != nullptr && card->parentWidget() != panel) card = card->parentWidget();
      ASSERT_NE(card, nullptr);
      const auto place = [&](const char* name) {
        QWidget* widget = home.find(name);
        return QRect(widget->mapTo(card, QPoint(0, 0)), widget->size());
      };
      const char* steeringControls[] = {"skipControl", "extendShortControl", "extendLongControl"};
      if (!steered) {
        for (const char* name : {"primaryControl", "stopControl", "statusLine", "ringSlot"}) unsteered[name] = place(name);
        for (const char* name : steeringControls) {
          EXPECT_FALSE(panel->findChild<QWidget*>(name)->isVisibleTo(panel)) << name;
        }
        continue;
      }
      for (const char* name : {"primaryControl", "stopControl", "statusLine", "ringSlot"}) {
        EXPECT_EQ(place(name), unsteered[name]) << name << " moved";
      }
      for (const char* name : steeringControls) {
        SCOPED_TRACE(name);
        const QRect at = place(name);
        EXPECT_TRUE(home.find(name)->isVisible());
        EXPECT_TRUE(card->rect().contains(at)) << "inside the card";
        for (const char* other : {"primaryControl", "stopControl", "statusLine", "ringSlot", "phaseCaption"}) {
          EXPECT_FALSE(at.intersects(place(other))) << "clear of " << other;
        }
        EXPECT_EQ(at.center().y(), place("primaryControl").center().y()) << "in the controls' row";
      }
      EXPECT_LT(place("skipControl").right(), place("primaryControl").left());
      EXPECT_GT(place("extendShortControl").left(), place("stopControl").right());
      const auto named = [&](const char* name) {
        auto* button = home.find(name);
        return std::pair{button->toolTip().toStdString(), button->accessibleName().toStdString()};
      };
      EXPECT_EQ(named("skipControl"), (std::pair<std::string, std::string>{"Skip focus", "Skip focus"}));
      EXPECT_EQ(named("extendShortControl"), (std::pair<std::string, std::string>{"+1 min", "Add 1 minute"}));
      EXPECT_EQ(named("extendLongControl"), (std::pair<std::string, std::string>{"+5 min", "Add 5 minutes"}));
      for (const char* name : steeringControls) home.click(name);
      EXPECT_EQ(steering->asked, (std::vector<std::string>{"skip", "extend 1", "extend 5"}));
      EXPECT_EQ(home.frame.timer->state().status, TimerStatus::running);

      // The look of a session waiting at the start of its break.
      TimerState waiting = home.frame.timer->state().copyWith({.status = TimerStatus::paused,
                                                                .currentPhaseIndex = 1,
                                                                .remainingSeconds = 300,
                                                                .currentPhaseTotalSeconds = 300,
                                                                .clearTargetEndTime = true});
      panel->setState(waiting, true);
      QCoreApplication::processEvents();
      EXPECT_EQ(home.find<platform::FilledButton>("primaryControl")->label(), "Start break");
      EXPECT_EQ(home.find<platform::TextLabel>("statusLine")->text(), "Waiting for you, break next");
      for (const char* name : {"primaryControl", "stopControl"}) EXPECT_EQ(place(name), unsteered[name]) << name;
      for (const char* name : steeringControls) EXPECT_FALSE(home.find(name)->isVisible()) << name;
      steering->asked.clear();
      home.click("primaryControl");
      EXPECT_EQ(steering->asked, std::vector<std::string>{"startNext"});
      EXPECT_EQ(home.frame.timer->state().status, TimerStatus::running) << "only the steering starts it";
      panel->setState(waiting, false);
      EXPECT_EQ(home.find<platform::FilledButton>("primaryControl")->label(), "Resume session");
    }
  }
}

// The steering's controls are reached by Tab in reading order: Skip, Pause, Stop, +1 min, +5 min.
TEST(ActiveSessionContent, TabReachesTheSteeringControlsInReadingOrder) {
  Home home;
  home.frame.timer->setSteering(std::make_shared<testing::RecordingSteering>());
  home.click("startButton");
  home.find("skipControl")->setFocus(Qt::TabFocusReason);
  std::vector<std::string> order{QApplication::focusWidget()->objectName().toStdString()};
  for (int step = 0; step < 4; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"skipControl", "primaryControl", "stopControl", "extendShortControl",
                                             "extendLongControl"}));
}

// The window's skip, extend and start steer the real timer: a skipped focus phase gives way to
// its break at once, +1 and +5 lengthen what runs, and a phase that waits for the person starts
// from the button that names it, never from the others.
TEST(ActiveSessionContent, TheSteeringControlsSteerTheTimer) {
  Home home;
  home.frame.timer->setSteering(std::make_shared<TimerSteering>(home.frame.timer));
  SessionShape myself;
  myself.startPhasesMyself = true;
  home.frame.timer->add(TimerStarted{60, AppSettings({.soundEnabled = false, .notificationsEnabled = false}), myself});
  FakeTime::settle();
  const auto& state = [&home]() -> const TimerState& { return home.frame.timer->state(); };

  home.click("skipControl");
  EXPECT_EQ(state().status, TimerStatus::running);
  EXPECT_EQ(state().currentPhaseIndex, 1) << "the break runs at once";
  home.click("extendShortControl");
  home.click("extendLongControl");
  EXPECT_EQ(state().currentPhaseTotalSeconds, 300 + 60 + 300);

  home.frame.time->advance(std::chrono::seconds(660));
  FakeTime::settle();
  EXPECT_TRUE(state().waiting);
  EXPECT_EQ(state().currentPhaseIndex, 2);
  EXPECT_EQ(home.find<platform::FilledButton>("primaryControl")->label(), "Start focus");
  EXPECT_EQ(home.find<platform::TextLabel>("statusLine")->text(), "Waiting for you, focus next");
  home.click("primaryControl");
  EXPECT_EQ(state().status, TimerStatus::running);
  EXPECT_FALSE(state().waiting);

  // Paused by hand, the session does not count as waiting: only Resume starts it.
  home.click("primaryControl");
  ASSERT_EQ(state().status, TimerStatus::paused);
  TimerSteering(home.frame.timer).startNext();
  FakeTime::settle();
  EXPECT_EQ(state().status, TimerStatus::paused);
}

// A session paused by the timer for the person's absence: `awayFor` from when they left to when
// they came back, or nothing while they are still away.
TimerState pausedAway(const TimerState& running, AwayReason reason, std::optional<std::chrono::seconds> awayFor) {
  const platform::DateTime since{1'800'000'000'000'000, false};
  std::optional<platform::DateTime> backAt;
  if (awayFor) backAt = since.add(*awayFor);
  return running.copyWith({.status = TimerStatus::paused,
                           .awayPause = std::optional(AwayPause{.reason = reason, .since = since, .backAt = backAt}),
                           .clearTargetEndTime = true});
}

// While the person is away the panel says why the session is paused; once they are back, a banner
// in the place of the status line and the controls says for how long, and goes again with the
// absence, giving the status line and the controls back.
TEST(ActiveSessionContent, SaysWhenFocusIsPausedForAbsenceAndForHowLongOnceBack) {
  Home home(QSize(880, 600));
  home.frame.timer->setSteering(std::make_shared<testing::RecordingSteering>());
  home.click("startButton");
  auto* panel = home.page->findChild<ActiveSessionContent*>("activePanel");
  ASSERT_NE(panel, nullptr);
  const TimerState running = home.frame.timer->state();
  const TimerState pausedByHand = running.copyWith({.status = TimerStatus::paused, .clearTargetEndTime = true});
  struct Case {
    const char* name;
    TimerState state;
    const char* statusLine;  // none when the banner stands in its place
    const char* banner;      // none when it does not show
  };
  const Case cases[] = {
      {"running", running, "Focus session active", nullptr},
      {"idle, not back yet", pausedAway(running, AwayReason::idle, std::nullopt), "Paused while you're away", nullptr},
      {"back after 12 min", pausedAway(running, AwayReason::idle, 12min), nullptr,
       "Focus paused while you were away, 12 min"},
      {"paused by hand after that", pausedByHand, "Paused", nullptr},
      {"the screen locked, not back yet", pausedAway(running, AwayReason::locked, std::nullopt),
       "Paused while you're away", nullptr},
      {"back from the lock after 40 s", pausedAway(running, AwayReason::locked, 40s), nullptr,
       "Focus paused while you were away, 1 min"},
      {"back from sleep after 2 h 59 s", pausedAway(running, AwayReason::asleep, 2h + 59s), nullptr,
       "Focus paused while you were away, 120 min"},
      {"resumed", running, "Focus session active", nullptr},
      {"marked away while running", running.copyWith({.awayPause = pausedAway(running, AwayReason::idle, 5min).awayPause}),
       "Focus session active", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    panel->setState(c.state);
    QCoreApplication::processEvents();
    auto* statusLine = home.find<platform::TextLabel>("statusLine");
    auto* banner = home.find("awayBanner");
    EXPECT_EQ(statusLine->isVisible(), c.statusLine != nullptr);
    if (c.statusLine != nullptr) {
      EXPECT_EQ(statusLine->text(), c.statusLine);
    }
    EXPECT_EQ(home.find("timerControls")->isVisible(), c.banner == nullptr) << "the controls give way to the banner";
    ASSERT_EQ(banner->isVisible(), c.banner != nullptr);
    if (c.banner == nullptr) continue;
    EXPECT_EQ(home.find<QLabel>("awayNotice")->text(), c.banner);
    EXPECT_EQ(banner->accessibleName(), c.banner) << "a screen reader reads the notice";
    for (const char* name : {"awayResumeControl", "awayRestartControl", "awayStopControl"}) {
      EXPECT_TRUE(home.find(name)->isVisible()) << name;
    }
  }
}

// Each of the banner's buttons does what it says: Resume and Stop ask the timer, Restart the phase
// asks the steering (and is not offered without one). Tab walks them in reading order, and the
// keyboard that was on the controls moves to Resume when they give way.
TEST(ActiveSessionContent, TheAwayBannersButtonsResumeRestartOrStop) {
  struct Case {
    const char* button;
    bool steered;
    TimerStatus status;  // of the timer after the press
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"awayResumeControl", true, TimerStatus::running, {}},
      {"awayRestartControl", true, TimerStatus::paused, {"restartPhase"}},
      {"awayStopControl", true, TimerStatus::initial, {}},
      {"awayResumeControl", false, TimerStatus::running, {}},
      {"awayStopControl", false, TimerStatus::initial, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.steered ? ", steered" : ", without a steering"));
    Home home;
    auto steering = std::make_shared<testing::RecordingSteering>();
    if (c.steered) home.frame.timer->setSteering(steering);
    home.click("startButton");
    home.find("primaryControl")->setFocus(Qt::TabFocusReason);
    home.click("primaryControl");
    ASSERT_EQ(home.frame.timer->state().status, TimerStatus::paused);
    auto* panel = home.page->findChild<ActiveSessionContent*>("activePanel");
    ASSERT_NE(panel, nullptr);
    panel->setState(pausedAway(home.frame.timer->state(), AwayReason::idle, 12min));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), home.find("awayResumeControl"));
    const auto label = [&](const char* name) { return home.find<platform::LabelledButton>(name)->label(); };
    EXPECT_EQ(label("awayResumeControl"), "Resume");
    EXPECT_EQ(label("awayRestartControl"), "Restart the phase");
    EXPECT_EQ(label("awayStopControl"), "Stop");
    EXPECT_EQ(home.find("awayRestartControl")->isVisible(), c.steered);
    std::vector<std::string> order{QApplication::focusWidget()->objectName().toStdString()};
    for (int step = 0; step < (c.steered ? 2 : 1); ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    const std::vector<std::string> walked =
        c.steered ? std::vector<std::string>{"awayResumeControl", "awayRestartControl", "awayStopControl"}
                  : std::vector<std::string>{"awayResumeControl", "awayStopControl"};
    EXPECT_EQ(order, walked);

    home.click(c.button);
    EXPECT_EQ(home.frame.timer->state().status, c.status);
    EXPECT_EQ(steering->asked, c.asked);
  }
}

TEST(ActiveSessionContent, CaptionCountsPhasesOfTheirOwnKind) {
  const SessionPhase F{SessionPhaseType::focus, 25};
  const SessionPhase B{SessionPhaseType::breakTime, 5};
  struct Case {
    PhaseList phases;
    std::int64_t index;
    const char* label;
  };
  // A phase is numbered only when the plan holds more than one of its kind, and only its own kind
  // is counted: index 3 of F, B, F, B, F is the second of two breaks. A single break reads "Break
  // period", a numbered one just "Break".
  const Case cases[] = {
      {{F}, 0, "Focus period"},
      {{F, B, F}, 0, "Focus period (1 of 2)"},
      {{F, B, F}, 1, "Break period"},
      {{F, B, F}, 2, "Focus period (2 of 2)"},
      {{F, B, F, B, F}, 3, "Break (2 of 2)"},
      {{F, B, F, B, F}, 1, "Break (1 of 2)"},
      {{F, B, F, B}, 4, "Focus period (2 of 2)"},  // past the end: no current phase reads as focus
  };
  for (const auto& c : cases) {
    const TimerState state{TimerStatus::running, c.phases, c.index, 10, 60, std::nullopt};
    EXPECT_EQ(ActiveSessionContent::phaseLabel(state).toStdString(), c.label) << c.index;
  }
}

TEST(ActiveSessionContent, RingSizeFollowsTheSlotAndTheWindow) {
  struct Case {
    double slot, windowHeight, diameter;
  };
  // The numbers fit the smaller of 70% of the slot and half the window height, held between 110
  // and 520. For 604 and 1'000 that is min(422.8, 500) = 422.8; for 604 and 800 it is min(422.8,
  // 400) = 400; for 100 and 800 the 70 is raised to 110.
  const Case cases[] = {{604, 800, 400}, {604, 1'000, 422.8}, {100, 800, 110}, {2'000, 2'000, 520}, {0, 0, 110}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ActiveSessionContent::ringDiameter(c.slot, c.windowHeight), c.diameter) << c.slot;
  }

  // The content width depends on the window in steps: 1'000 gives the cap of 700, 600 is filled
  // completely, and 599 already drops to 460.
  Home home(QSize(1'000, 800));
  home.click("startButton");
  EXPECT_EQ(home.find("homeContent")->width(), 700);
  EXPECT_DOUBLE_EQ(home.find<CircularProgressTimer>("circularProgressTimer")->ringSize(), 400);
  // The caption shows the phase label in capitals, without numbering because the default 25
  // minutes make a single focus phase.
  EXPECT_EQ(home.find("phaseCaption")->property("text").toString(), "FOCUS PERIOD");

  Home narrow(QSize(599, 800));
  EXPECT_EQ(narrow.find("homeContent")->width(), 460);
  Home exact(QSize(600, 800));
  EXPECT_EQ(exact.find("homeContent")->width(), 600);
}

}  // namespace
}  // namespace kestrow
