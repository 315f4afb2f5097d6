// The program used from the keyboard: the keys each page and the frame answer, the keys a focused
// control keeps for itself, and the order Tab walks the controls in.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/shown_frame.h"
#include "core/navigation/routes.h"
#include "features/settings/presentation/widgets/duration_picker.h"
#include "features/settings/presentation/widgets/settings_toggle_switch.h"
#include "features/timer/presentation/pages/focus_home_page.h"
#include "platform/ui/button_base.h"
#include "platform/ui/navigator.h"
#include "support/frame_fixture.h"

namespace kestrow {
namespace {

using testing::FakeTime;

// The timer state a test starts from. Paused is reached through running: the constructor starts a
// session for both values and then pauses it for one.
enum class Before { noSession, running, paused };

// The whole frame in an active window, settings loaded, optionally with a session and with the
// settings page on top. Keys go where the desktop would send them: to the focused widget, or to
// the window when nothing has the focus.
struct KeyboardFrame : testing::ShownFrame {
  // Counts the states the timer publishes once the frame is set up, which lets a test tell a key
  // that sent nothing from one that left the status unchanged.
  int timerPublications = 0;
  // Keeps the counting subscription as long as the frame. Its callback captures this, so the
  // object must stay where it was constructed. As a member of the derived struct it is destroyed
  // before the base part that holds the timer.
  platform::Subscription counting;

  explicit KeyboardFrame(Before before = Before::noSession, bool settingsOnTop = false) {
    root->activateWindow();
    // QApplication::focusWidget() reports a widget only while a window of the program is active,
    // so without this wait press() would send its keys to the window instead of the focused
    // control. EXPECT is used because the ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowActive(root.get()));
    frame.settings->add(SettingsRequested{});
    FakeTime::settle();
    // The settings are requested and settled before this point, so the session starts only after
    // they have been handled.
    if (before != Before::noSession) {
      frame.timer->add(TimerStarted{60, AppSettings()});
      FakeTime::settle();
    }
    // Runs after the start above has settled, because the pause needs a running session to act on.
    if (before == Before::paused) {
      frame.timer->add(TimerPaused{});
      FakeTime::settle();
    }
    if (settingsOnTop) {
      navigator->pushNamed(routes::settings);
      FakeTime::settle();
    }
    // Subscribed last, so that the start and pause sent above are not counted and the tests can
    // expect zero after a key that does nothing.
    counting = frame.timer->subscribe([this](const TimerState&) { ++timerPublications; });
  }

  // Asked of the navigator on each call, since a key may have pushed or popped a page since the
  // last one.
  QWidget* page() const { return navigator->currentPage(); }
  template <typename T = QWidget>
  T* find(const char* name) const {
    // Searches at any depth, but only below the page on top; window buttons outside it are looked
    // up from root. A miss records a failure with the name and still returns null.
    auto* found = page()->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Looked up anew for each key, because the previous key may have moved the focus or removed
    // the control that had it.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target != nullptr ? target : root.get(), key, modifiers);
    FakeTime::settle();
  }
  // Focus as Tab gives it, so a button shows its ring and takes its keys.
  void focus(QWidget* widget) {
    widget->setFocus(Qt::TabFocusReason);
    // A failed ASSERT leaves only this method, and the calling test goes on. The check catches
    // controls that cannot take the focus, such as hidden or disabled ones.
    ASSERT_TRUE(widget->hasFocus());
  }
  TimerStatus status() const { return frame.timer->state().status; }
  // Sums the planned length of all phases, breaks included, so the result is the length of the
  // whole session and not its focus time.
  std::int64_t plannedMinutes() const {
    std::int64_t total = 0;
    for (const auto& phase : frame.timer->state().phases) total += phase.durationMinutes;
    return total;
  }
  // True only while settings is the topmost route; with the history pushed over it this is false.
  bool onSettings() const { return navigator->currentSettings().name == routes::settings; }
};

// One key pressed in one starting state, with what must hold afterwards. The starting page is not
// part of the case: runKeyCases takes it once for the whole table.
struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  Before before;
  TimerStatus status;  // after the key
  // The home page alone counts as 1, the settings over it as 2, and the history over the settings
  // as 3.
  int depth;           // pages on the navigator after the key
  bool closed = false;
};

// Runs the half-open range from begin to end. Each case builds its own frame, so a session, page
// or closed window left by one case cannot affect the next.
void runKeyCases(const KeyCase* begin, const KeyCase* end, bool settingsOnTop) {
  for (const auto* c = begin; c != end; ++c) {
    // Adds the case name to any failure below, which would otherwise point at the same line for
    // all cases.
    SCOPED_TRACE(c->name);
    KeyboardFrame app(c->before, settingsOnTop);
    // A copy rather than a reference, so that it still holds the old status after the key has
    // changed the timer.
    const TimerState stateBefore = app.frame.timer->state();
    app.press(c->key, c->modifiers);
    EXPECT_EQ(app.status(), c->status);
    // Comparing the status alone would miss a key that acted twice, such as a pause followed at
    // once by a resume. When the case expects no change, as for Return during a session, the count
    // must therefore be 0. When Space takes running to paused, the count is left unchecked.
    if (c->status == stateBefore.status) {
      EXPECT_EQ(app.timerPublications, 0) << "nothing was sent to the timer";
    }
    EXPECT_EQ(app.navigator->depth(), c->depth);
    // The window object outlives its closing, so a closed window is recognised by no longer being
    // visible.
    EXPECT_EQ(app.root->isVisible(), !c->closed);
  }
}

TEST(KeyboardShortcuts, OnTheHomePage) {
  const auto none = Qt::NoModifier;
  // Space acts only on an existing session and Return only without one, so each is tried in all
  // three starting states. Keypad Enter is a separate Qt key and carries KeypadModifier, as a real
  // keypad press does.
  const KeyCase cases[] = {
      {"Space pauses a running session", Qt::Key_Space, none, Before::running, TimerStatus::paused, 1},
      {"Space resumes a paused session", Qt::Key_Space, none, Before::paused, TimerStatus::running, 1},
      {"Space without a session does nothing", Qt::Key_Space, none, Before::noSession, TimerStatus::initial,
       1},
      {"Return starts a session", Qt::Key_Return, none, Before::noSession, TimerStatus::running, 1},
      {"keypad Enter starts a session", Qt::Key_Enter, Qt::KeypadModifier, Before::noSession,
       TimerStatus::running, 1},
      {"Return during a session does nothing", Qt::Key_Return, none, Before::running, TimerStatus::running,
       1},
      {"Return while paused does nothing", Qt::Key_Return, none, Before::paused, TimerStatus::paused, 1},
      {"Ctrl+, opens the settings", Qt::Key_Comma, Qt::ControlModifier, Before::noSession,
       TimerStatus::initial, 2},
      {"Ctrl+, during a session", Qt::Key_Comma, Qt::ControlModifier, Before::running, TimerStatus::running,
       2},
      {"Ctrl+H opens the history", Qt::Key_H, Qt::ControlModifier, Before::running, TimerStatus::running, 2},
      {"Escape at home does nothing", Qt::Key_Escape, none, Before::running, TimerStatus::running, 1},
      {"Alt+Left at home does nothing", Qt::Key_Left, Qt::AltModifier, Before::noSession,
       TimerStatus::initial, 1},
      {"Ctrl+Q closes the window", Qt::Key_Q, Qt::ControlModifier, Before::running, TimerStatus::running, 1,
       true},
  };
  runKeyCases(std::begin(cases), std::end(cases), /*settingsOnTop=*/false);
}

TEST(KeyboardShortcuts, OnTheSettingsPage) {
  const auto none = Qt::NoModifier;
  // The home page still exists beneath the settings, so these cases pin down that its Space and
  // Return do not reach the session from there, while Ctrl+H and Ctrl+Q go on working. Ctrl+,
  // keeps the depth at 2 instead of stacking a second settings page.
  const KeyCase cases[] = {
      {"Escape goes back", Qt::Key_Escape, none, Before::noSession, TimerStatus::initial, 1},
      {"Alt+Left goes back", Qt::Key_Left, Qt::AltModifier, Before::running, TimerStatus::running, 1},
      {"Left alone stays", Qt::Key_Left, none, Before::noSession, TimerStatus::initial, 2},
      {"Ctrl+, over the settings opens nothing more", Qt::Key_Comma, Qt::ControlModifier, Before::noSession,
       TimerStatus::initial, 2},
      {"Ctrl+H over the settings opens the history", Qt::Key_H, Qt::ControlModifier, Before::noSession,
       TimerStatus::initial, 3},
      {"Space under the settings leaves the session running", Qt::Key_Space, none, Before::running,
       TimerStatus::running, 2},
      {"Space under the settings leaves a pause alone", Qt::Key_Space, none, Before::paused,
       TimerStatus::paused, 2},
      {"Return under the settings starts nothing", Qt::Key_Return, none, Before::noSession,
       TimerStatus::initial, 2},
      {"Ctrl+Q closes the window", Qt::Key_Q, Qt::ControlModifier, Before::noSession, TimerStatus::initial, 2,
       true},
  };
  runKeyCases(std::begin(cases), std::end(cases), /*settingsOnTop=*/true);
}

TEST(KeyboardShortcuts, BackFromTheSettingsLandsOnTheHomePageWithItsKeys) {
  KeyboardFrame app(Before::running);
  app.press(Qt::Key_Comma, Qt::ControlModifier);
  // Ends the test here if the settings did not open, since Escape at home does nothing and the
  // checks below would then pass without any page having been left.
  ASSERT_TRUE(app.onSettings());
  app.press(Qt::Key_Escape);
  ASSERT_NE(dynamic_cast<FocusHomePage*>(app.page()), nullptr);
  // Shows that the keys work again on the uncovered page without a click or a Tab first.
  app.press(Qt::Key_Space);
  EXPECT_EQ(app.status(), TimerStatus::paused);
}

TEST(KeyboardShortcuts, AFocusedControlKeepsTheKeysItActsOn) {
  struct Case {
    const char* name;
    Before before;
    const char* focused;
    Qt::Key key;
    TimerStatus status;
    // Whether the settings page is on top after the key; most rows leave it false.
    bool settings = false;
    bool closed = false;
  };
  const Case cases[] = {
      // Pressed once by the key, not also toggled back by the page's Space.
      {"Space on the pause control", Before::running, "primaryControl", Qt::Key_Space, TimerStatus::paused},
      {"Space on the resume control", Before::paused, "primaryControl", Qt::Key_Space, TimerStatus::running},
      {"Space on the stop control stops", Before::running, "stopControl", Qt::Key_Space,
       TimerStatus::initial},
      {"Return on the stop control stops", Before::paused, "stopControl", Qt::Key_Return,
       TimerStatus::initial},
      {"Space on the settings button opens the settings", Before::running, "openSettingsButton",
       Qt::Key_Space, TimerStatus::running, true},
      {"Space on the close button closes the window", Before::running, "closeWindowButton", Qt::Key_Space,
       TimerStatus::running, false, true},
      {"Return on the increment button steps the target", Before::noSession, "incrementButton",
       Qt::Key_Return, TimerStatus::initial},
      {"Space on the skip-breaks box ticks it", Before::noSession, "skipBreaksCheckbox", Qt::Key_Space,
       TimerStatus::initial},
      {"Return on the skip-breaks box ticks it", Before::noSession, "skipBreaksCheckbox", Qt::Key_Return,
       TimerStatus::initial},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardFrame app(c.before);
    // Searched from the window rather than the page, so that the close button is found by the same
    // lookup as the page's controls.
    auto* control = app.root->findChild<QAbstractButton*>(c.focused);
    ASSERT_NE(control, nullptr);
    app.focus(control);
    // Both values are read before the key, because the checks at the end compare against them
    // instead of assuming what the defaults are.
    const bool wasChecked = control->isChecked();
    const std::int64_t target = dynamic_cast<FocusHomePage*>(app.page())->targetMinutes();
    app.press(c.key);
    // This catches a key handled by both the control and the page: Space on the pause control
    // would pause and resume at once, ending at running instead of paused.
    EXPECT_EQ(app.status(), c.status);
    EXPECT_EQ(app.onSettings(), c.settings);
    EXPECT_EQ(app.root->isVisible(), !c.closed);
    // The box and the increment button leave the status at initial, which shows that no session
    // started but not that the key did anything. These two checks supply the missing half. The
    // string_view compares the characters, not the pointers.
    if (std::string_view(c.focused) == "skipBreaksCheckbox") {
      EXPECT_NE(control->isChecked(), wasChecked);
    }
    if (std::string_view(c.focused) == "incrementButton") {
      // One press must step the target by exactly 5 minutes, so a key handled twice would fail
      // here with 10.
      EXPECT_EQ(dynamic_cast<FocusHomePage*>(app.page())->targetMinutes(), target + 5);
    }
  }
}

TEST(KeyboardShortcuts, ReturnWhileTypingTheTargetCommitsItAndStartsNothing) {
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
    // Matches what a keyboard sends: Enter on the keypad comes with the keypad modifier, the main
    // Return without one.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    KeyboardFrame app;
    auto* field = app.find<QLineEdit>("minutesField");
    app.focus(field);
    // Selects the default text so that the typed digits replace it; otherwise 40 would be added to
    // the digits already there.
    field->selectAll();
    QTest::keyClicks(field, "40");
    app.press(key, modifiers);
    EXPECT_EQ(app.status(), TimerStatus::initial) << "the key ended the typing only";
    EXPECT_EQ(dynamic_cast<FocusHomePage*>(app.page())->targetMinutes(), 40);
    // The field has to give up the focus, or the second press below would go to it again instead
    // of starting the session.
    EXPECT_FALSE(field->hasFocus());

    // The typing over, the same key starts the session, with the skip-breaks choice.
    app.find<QAbstractButton>("skipBreaksCheckbox")->click();
    app.press(key, modifiers);
    EXPECT_EQ(app.status(), TimerStatus::running);
    // The sum also proves that there are phases at all; with an empty list the loop below would
    // check nothing and pass.
    EXPECT_EQ(app.plannedMinutes(), 40);
    for (const auto& phase : app.frame.timer->state().phases) EXPECT_EQ(phase.type, SessionPhaseType::focus);
  }
}

TEST(KeyboardFocus, FocusInAPanelThatGoesMovesToTheMainControlOfTheNext) {
  KeyboardFrame app;
  // Gives an empty string when nothing has the focus, so a lost focus shows up as a failed name
  // comparison and not as a crash.
  const auto focusedName = [] {
    const QWidget* focused = QApplication::focusWidget();
    return focused != nullptr ? focused->objectName() : QString();
  };
  // Looks through the buttons of the whole window, not just the page, so a ring on a window button
  // counts as well.
  const auto ringShown = [&app] {
    for (const auto* button : app.root->findChildren<platform::ButtonBase*>()) {
      if (button->showsFocusRing()) return true;
    }
    return false;
  };

  // By keyboard: start, pause and stop without leaving the keys, the ring always on the control.
  app.focus(app.find("startButton"));
  app.press(Qt::Key_Space);
  ASSERT_EQ(app.status(), TimerStatus::running);
  EXPECT_EQ(focusedName(), "primaryControl");
  EXPECT_TRUE(ringShown());
  // Sent without focusing anything first: the key goes wherever the focus landed when the setup
  // panel went away.
  app.press(Qt::Key_Space);
  EXPECT_EQ(app.status(), TimerStatus::paused) << "Space pressed the pause control, not a window button";
  // Tab moves from the primary control to the stop control, and Return then presses it, which ends
  // the paused session.
  app.press(Qt::Key_Tab);
  app.press(Qt::Key_Return);
  ASSERT_EQ(app.status(), TimerStatus::initial);
  EXPECT_EQ(focusedName(), "startButton");
  EXPECT_TRUE(ringShown());

  // By pointer, the keyboard not used since the page was shown: the focus moves along as well,
  // but no ring appears anywhere.
  app.page()->setFocus();
  // The click bypasses press(), so the settling that press() does has to be done by hand on the
  // next line.
  QTest::mouseClick(app.find("startButton"), Qt::LeftButton);
  FakeTime::settle();
  ASSERT_EQ(app.status(), TimerStatus::running);
  EXPECT_EQ(focusedName(), "primaryControl");
  EXPECT_FALSE(ringShown());
}

// Wherever a control goes while it holds the focus, the focus goes to the control that takes its
// place, reached the way a user reaches it (a click, Tab and a key, or from outside the window, as
// the status icon's menu or the command line do), so that Space goes on acting on the session and
// never lands on a window button.
TEST(KeyboardFocus, AControlThatGoesHandsTheFocusToTheOneInItsPlace) {
  using namespace std::chrono_literals;
  // How the control is used. The tabAnd values focus it as Tab would and then press one key;
  // focusOnly gives it the focus and leaves it unpressed, so that only the later event can take it
  // away.
  enum class Reach { click, tabAndSpace, tabAndReturn, tabAndEscape, focusOnly };
  // What happens after the control was reached, without touching it: fake time moves on, or an
  // event goes straight to the timer.
  enum class Then { none, bellRunsOut, startFromOutside, stopFromOutside, phaseEnds };
  struct Case {
    const char* name;
    Before before;
    // Run off before any pause, so a paused case with 25 minutes is a session that got that far
    // and was then paused.
    std::chrono::minutes elapsed;  // of the session before the control is reached
    const char* control;
    Reach reach;
    Then then;
    const char* focused;  // afterwards
    TimerStatus status;   // afterwards
    // The status after one more Space, which tells which control really has the focus: a running
    // session becomes paused, a paused one running, and after the end or a stop the start button
    // gives running.
    TimerStatus afterSpace;
  };
  const auto running = TimerStatus::running;
  const auto paused = TimerStatus::paused;
  const auto initial = TimerStatus::initial;
  const auto completed = TimerStatus::completed;
  // The times fit the 60-minute session with default settings. At 25 minutes the first phase has
  // just ended and the bell rings while the session goes on; at 60 the session is completed. The
  // phaseEnds cases stop one minute short, at 24 and 59, and let the last minute pass with the
  // control focused.
  const Case cases[] = {
      // "Stop alarm" beside the session, the bell ringing into the break.
      {"Stop alarm clicked", Before::running, 25min, "stopAlarmButton", Reach::click, Then::none,
       "primaryControl", running, paused},
      {"Stop alarm clicked while paused", Before::paused, 25min, "stopAlarmButton", Reach::click, Then::none,
       "primaryControl", paused, running},
      {"Stop alarm pressed with Space", Before::running, 25min, "stopAlarmButton", Reach::tabAndSpace,
       Then::none, "primaryControl", running, paused},
      {"Stop alarm pressed with Return", Before::running, 25min, "stopAlarmButton", Reach::tabAndReturn,
       Then::none, "primaryControl", running, paused},
      {"Stop alarm pressed with Escape", Before::running, 25min, "stopAlarmButton", Reach::tabAndEscape,
       Then::none, "primaryControl", running, paused},
      {"Stop alarm focused as the bell runs out", Before::running, 25min, "stopAlarmButton", Reach::focusOnly,
       Then::bellRunsOut, "primaryControl", running, paused},
      {"Stop alarm focused as the session is stopped", Before::running, 25min, "stopAlarmButton",
       Reach::focusOnly, Then::stopFromOutside, "startButton", initial, running},
      // "Stop alarm" beside the end of a session.
      {"Stop alarm clicked after the end", Before::running, 60min, "stopAlarmButton", Reach::click, Then::none,
       "startButton", completed, running},
      {"Stop alarm focused after the end as a session starts", Before::running, 60min, "stopAlarmButton",
       Reach::focusOnly, Then::startFromOutside, "primaryControl", running, paused},
      // The setup panel going as a session starts.
      {"Start clicked", Before::noSession, 0min, "startButton", Reach::click, Then::none, "primaryControl",
       running, paused},
      {"Start pressed with Space", Before::noSession, 0min, "startButton", Reach::tabAndSpace, Then::none,
       "primaryControl", running, paused},
      {"minutes field focused as a session starts", Before::noSession, 0min, "minutesField", Reach::focusOnly,
       Then::startFromOutside, "primaryControl", running, paused},
      {"+ focused as a session starts", Before::noSession, 0min, "incrementButton", Reach::click,
       Then::startFromOutside, "primaryControl", running, paused},
      {"- focused as a session starts", Before::noSession, 0min, "decrementButton", Reach::focusOnly,
       Then::startFromOutside, "primaryControl", running, paused},
      {"skip breaks focused as a session starts", Before::noSession, 0min, "skipBreaksCheckbox",
       Reach::focusOnly, Then::startFromOutside, "primaryControl", running, paused},
      // Pause and Resume are one control.
      {"Pause clicked", Before::running, 0min, "primaryControl", Reach::click, Then::none, "primaryControl",
       paused, running},
      {"Resume clicked", Before::paused, 0min, "primaryControl", Reach::click, Then::none, "primaryControl",
       running, paused},
      {"Pause focused as a phase ends", Before::running, 24min, "primaryControl", Reach::focusOnly,
       Then::phaseEnds, "primaryControl", running, paused},
      // The session's panel going.
      {"Stop clicked", Before::running, 0min, "stopControl", Reach::click, Then::none, "startButton", initial,
       running},
      {"Stop pressed with Return while paused", Before::paused, 0min, "stopControl", Reach::tabAndReturn,
       Then::none, "startButton", initial, running},
      {"Pause focused as the session ends", Before::running, 59min, "primaryControl", Reach::focusOnly,
       Then::phaseEnds, "startButton", completed, running},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Paused once the time has run, so that a bell may ring over the pause.
    KeyboardFrame app(c.before == Before::paused ? Before::running : c.before);
    if (c.elapsed > 0min) app.frame.time->advance(c.elapsed);
    // Comes after the advance on purpose: pausing first would stop the session's clock before the
    // phase could end, and no bell would ring.
    if (c.before == Before::paused) {
      app.frame.timer->add(TimerPaused{});
      FakeTime::settle();
    }
    // The one that shows: a "Stop alarm" beside the session and one beside its end.
    QWidget* control = nullptr;
    // Several widgets can share the name, and findChild would return one whether it shows or not.
    // isVisible() also takes hidden parents into account, so a button in a hidden panel is passed
    // over.
    for (auto* candidate : app.root->findChildren<QWidget*>(c.control)) {
      if (candidate->isVisible()) control = candidate;
    }
    // Records the failure and goes on with the next case, where an ASSERT would end the test and
    // leave the remaining rows untried.
    if (control == nullptr) {
      ADD_FAILURE() << c.control << " shows";
      continue;
    }
    switch (c.reach) {
      case Reach::click:
        QTest::mouseClick(control, Qt::LeftButton);
        FakeTime::settle();
        break;
      case Reach::tabAndSpace:
      case Reach::tabAndReturn:
      case Reach::tabAndEscape:
        app.focus(control);
        app.press(c.reach == Reach::tabAndSpace    ? Qt::Key_Space
                  : c.reach == Reach::tabAndReturn ? Qt::Key_Return
                                                   : Qt::Key_Escape);
        break;
      case Reach::focusOnly:
        app.focus(control);
        break;
    }
    switch (c.then) {
      case Then::none:
        break;
      case Then::bellRunsOut:
        // Fifteen seconds of fake time, after which the bell must have stopped by itself and its
        // button be gone.
        app.frame.time->advance(15s);
        break;
      case Then::startFromOutside:
        app.frame.timer->add(TimerStarted{60, AppSettings()});
        FakeTime::settle();
        break;
      case Then::stopFromOutside:
        app.frame.timer->add(TimerStopped{});
        FakeTime::settle();
        break;
      case Then::phaseEnds:
        // The missing minute: 24 becomes 25 and ends a phase, 59 becomes 60 and ends the session.
        app.frame.time->advance(1min);
        break;
    }
    EXPECT_EQ(app.status(), c.status);
    const QWidget* focused = QApplication::focusWidget();
    // A lost focus becomes "(none)", which no case expects, so it fails with a readable message
    // instead of dereferencing null.
    EXPECT_EQ(focused != nullptr ? focused->objectName().toStdString() : std::string("(none)"), c.focused);
    // Goes through the focused widget, so it confirms that the control named above also acts on
    // the key. It has to follow the status check, because it changes the status.
    app.press(Qt::Key_Space);
    EXPECT_EQ(app.status(), c.afterSpace);
  }
}

// The cycle Tab walks from the page, started at the first window button; controls inside a settings
// row are named after their row.
std::vector<QString> tabCycle(KeyboardFrame& app, Qt::Key key) {
  // Both duration pickers contain a minusButton and a plusButton, so the bare name would be
  // ambiguous. The nearest enclosing row is put in front, as in "breakDurationPicker/minusButton";
  // a widget outside such a row keeps its own name.
  const auto nameOf = [](const QWidget* widget) {
    for (auto* row = widget->parentWidget(); row != nullptr; row = row->parentWidget()) {
      if (qobject_cast<const DurationPicker*>(row) || qobject_cast<const SettingsToggleSwitch*>(row)) {
        return row->objectName() + "/" + widget->objectName();
      }
    }
    return widget->objectName();
  };
  // Puts the focus on the page itself, so that each walk starts from the same place, including the
  // second one in the same frame.
  app.page()->setFocus();
  std::vector<QString> walked;
  // The limit keeps the walk finite when the focus never returns to the first control, for example
  // when it is caught between two later ones.
  for (int step = 0; step < 40; ++step) {
    app.press(key);
    const QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) break;
    const QString name = nameOf(focused);
    // The cycle is complete when the first name comes round again, and the repeat is not stored.
    // This relies on the names being distinct within a page.
    if (!walked.empty() && name == walked.front()) break;
    walked.push_back(name);
  }
  // Where the walk begins depends on the page and the direction, so the cycle is turned to a fixed
  // start: history, settings, minimize, zoom, close becomes minimize, zoom, close, history,
  // settings. If the button was not reached, the list stays as walked and the comparison in the
  // test fails.
  const auto first = std::find(walked.begin(), walked.end(), "minimizeWindowButton");
  if (first != walked.end()) std::rotate(walked.begin(), first, walked.end());
  return walked;
}

TEST(KeyboardFocus, TabFollowsTheReadingOrderOfEachPage) {
  struct Case {
    const char* name;
    Before before;
    bool settings;
    std::vector<QString> order;
  };
  const std::vector<QString> windowButtons{"minimizeWindowButton", "zoomWindowButton", "closeWindowButton"};
  // Puts the three window buttons in front of a page's own controls, matching the starting point
  // that tabCycle turns its result to.
  const auto after = [&](std::initializer_list<QString> controls) {
    std::vector<QString> order = windowButtons;
    order.insert(order.end(), controls);
    return order;
  };
  const Case cases[] = {
      {"setup panel", Before::noSession, false,
       after({"openHistoryButton", "openSettingsButton", "minutesField", "incrementButton", "decrementButton",
              "skipBreaksCheckbox", "startButton"})},
      {"running session", Before::running, false,
       after({"openHistoryButton", "openSettingsButton", "primaryControl", "stopControl"})},
      {"settings", Before::noSession, true,
       after({"backButton", "openPreferencesButton", "clearHistoryButton", "focusDurationPicker/minusButton",
              "focusDurationPicker/plusButton", "breakDurationPicker/minusButton",
              "breakDurationPicker/plusButton", "soundSwitch/toggleSwitch",
              "notificationsSwitch/toggleSwitch", "saveButton"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardFrame app(c.before, c.settings);
    EXPECT_EQ(tabCycle(app, Qt::Key_Tab), c.order);
    // Shift+Tab walks the same cycle backwards.
    std::vector<QString> backwards = tabCycle(app, Qt::Key_Backtab);
    // tabCycle also starts the backward walk at the minimize button, so reversing alone is not
    // enough. For an order A B C it returns A C B; reversed that is B C A, and moving the last
    // entry to the front gives A B C.
    std::reverse(backwards.begin(), backwards.end());
    // The check for an empty walk is needed because end() - 1 is not valid on an empty vector.
    if (!backwards.empty()) std::rotate(backwards.begin(), backwards.end() - 1, backwards.end());
    EXPECT_EQ(backwards, c.order);
  }
}

}  // namespace
}  // namespace kestrow
