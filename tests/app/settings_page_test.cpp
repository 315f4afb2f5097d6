/*
 * Drives the settings page with simulated mouse clicks in the whole frame, then checks what it
 * shows, what is written to the in-memory store and which state the settings state machine holds.
 * A test builds a Frame from a stored entry, opens the page from the home page and finds widgets
 * by object name. The page copies loaded settings into a draft that the clicks change, and only
 * saving sends that draft on. Work runs on virtual time, so the helpers settle after a click and
 * before anything is read. Gates and failing writes let a test look at a save before it ends or
 * after it fails.
 */
#include "features/settings/presentation/pages/settings_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

#include "app/shown_frame.h"
#include "features/timer/presentation/pages/focus_home_page.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/snack_bar_host.h"

namespace kestrow {
namespace {

using testing::FakeTime;

constexpr const char* savedMessage = "Settings saved.";

// The settings page where the user meets it: in the whole frame over in-memory preferences,
// opened from the home page.
struct Frame : testing::ShownFrame {
  // Counts states published after the start-up load has settled, so zero means that the page's own
  // actions changed no state.
  int publications = 0;
  // The callback captures `this`, so a Frame must stay where it was built. As a member of the
  // derived struct it is destroyed before the base's `frame`.
  platform::Subscription counting;

  // `stored` is the entry's text, or none; `load` asks for the settings as start-up does.
  explicit Frame(const char* stored = nullptr, bool load = true) : ShownFrame(stored) {
    // Without this request the state machine stays in its loading state, which is what the
    // progress test needs.
    if (load) frame.settings->add(SettingsRequested{});
    FakeTime::settle();
    // Subscribing only after settling keeps the load's own states out of the count.
    counting = frame.settings->subscribe([this](const SettingsState&) { ++publications; });
  }

  // Needs the home page to be current, because the button is looked up on whichever page the
  // navigator shows.
  SettingsPage* open() {
    QTest::mouseClick(navigator->currentPage()->findChild<QAbstractButton*>("openSettingsButton"), Qt::LeftButton);
    FakeTime::settle();
    return page();
  }
  // Null when another page is current, so the helpers below may be used only between open() and
  // back().
  SettingsPage* page() const { return dynamic_cast<SettingsPage*>(navigator->currentPage()); }

  // A missing widget is recorded as a failure under its name, but EXPECT_NE does not end the
  // function, so null is still returned.
  template <typename T = QWidget>
  T* find(const char* name) const {
    auto* found = page()->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Searches inside one row, because both pickers have a "plusButton" and a "minusButton" and both
  // switches a "toggleSwitch"; a search from the page could find the wrong row's.
  QAbstractButton* button(const char* row, const char* name) const {
    return find(row)->findChild<QAbstractButton*>(name);
  }
  void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    FakeTime::settle();
  }
  void click(const char* row, const char* name) { click(button(row, name)); }
  void save() { click(find<QAbstractButton>("saveButton")); }
  void back() { click(page()->findChild<QAbstractButton*>("backButton")); }

  QString shown(const char* picker) const { return find(picker)->findChild<QLabel*>("pickerValue")->text(); }
  bool switchedOn(const char* row) const { return button(row, "toggleSwitch")->isChecked(); }
  // isVisible() is true only when the ancestors are visible too, so this relies on the root having
  // been shown.
  bool formShown() const { return find("settingsForm")->isVisible(); }
  bool loadingShown() const { return find("settingsProgress")->isVisible(); }
  // A hidden label counts as no error whatever text it holds, so an empty result means that
  // nothing is shown.
  QString errorShown() const {
    auto* error = find<QLabel>("settingsError");
    return error->isVisible() ? error->text() : QString();
  }
  platform::SnackBarHost* snackBar() const { return platform::SnackBarHost::of(page()); }
};

TEST(SettingsPage, ShowsProgressWhileLoadingThenTheLoadedValues) {
  Frame app(R"({"focusDurationMinutes":40,"breakDurationMinutes":10,"soundEnabled":false})", /*load=*/false);
  app.open();
  EXPECT_TRUE(app.loadingShown());
  EXPECT_FALSE(app.formShown());
  EXPECT_EQ(app.errorShown(), "");

  // The request comes while the page is already open, so the page has to swap the progress for the
  // form on a state change, without being reopened.
  app.frame.settings->add(SettingsRequested{});
  FakeTime::settle();
  EXPECT_FALSE(app.loadingShown());
  EXPECT_TRUE(app.formShown());
  EXPECT_EQ(app.shown("focusDurationPicker"), "40 min");
  EXPECT_EQ(app.shown("breakDurationPicker"), "10 min");
  EXPECT_FALSE(app.switchedOn("soundSwitch"));
  // The stored entry has no "notificationsEnabled", so this switch shows the default, which is on.
  EXPECT_TRUE(app.switchedOn("notificationsSwitch"));
  EXPECT_EQ(app.find<QLabel>("settingsHeading")->text(), "Session setup");
  EXPECT_EQ(app.find<QLabel>("settingsDescription")->text(),
            "Configure your focus and break durations.\nThe timer chunks your total target time using these values.");
  EXPECT_EQ(app.find<QAbstractButton>("saveButton")->text(), "Save changes");
}

TEST(SettingsPage, AnUnreadableEntryShowsItsMessageAloneAsPlainText) {
  Frame app(R"(<b>not json</b>)");
  app.open();
  // get_if gives null for any other state, so the assertion below must end the test before `error`
  // is dereferenced.
  const auto* error = std::get_if<SettingsError>(&app.frame.settings->state());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(app.errorShown().toStdString(), error->message);
  EXPECT_TRUE(app.errorShown().startsWith("Unable to read settings: "));
  // A QLabel left at its default format guesses whether text is rich, and would render tags in a
  // message instead of showing them.
  EXPECT_EQ(app.find<QLabel>("settingsError")->textFormat(), Qt::PlainText);
  EXPECT_FALSE(app.formShown());
  EXPECT_FALSE(app.loadingShown());
}

TEST(SettingsPage, FormFitsItsWidthLimitAndKeepsTheSaveButtonAtTheBottomRight) {
  Frame app;
  app.open();
  auto* card = app.find("settingsForm");
  auto* save = app.find("saveButton");
  // The width limit covers the card plus its margin on both sides, not the card alone.
  EXPECT_EQ(card->width() + 2 * SettingsPage::formMargin, SettingsPage::maximumFormWidth);
  const QPoint cardCentre = card->mapTo(app.root.get(), card->rect().center());
  // One pixel is allowed for rounding: QRect::center() of a rectangle 100 wide at 0 gives 49,
  // while 100 / 2 gives 50.
  EXPECT_NEAR(cardCentre.x(), app.root->width() / 2, 1);
  const QRect saveInCard(save->mapTo(card, QPoint(0, 0)), save->size());
  // QRect::right() is the last pixel inside, hence the extra 1: in a card 500 wide, a button whose
  // last pixel is 475 leaves 500 - 475 - 1 = 24.
  EXPECT_EQ(card->width() - saveInCard.right() - 1, 24) << "flush with the card's right padding";
  EXPECT_EQ(card->height() - saveInCard.bottom() - 1, 24) << "flush with the card's bottom padding";
  for (const char* row : {"focusDurationPicker", "breakDurationPicker", "soundSwitch", "notificationsSwitch"}) {
    // 48 is the 24 pixels of padding on the left and right together.
    EXPECT_EQ(app.find(row)->width(), card->width() - 48) << row << " fills the card's width";
  }

  // The smallest window still holds the whole card, with nothing to scroll.
  app.root->resize(880, 600);
  // Lets the layout follow the new size before geometry is read.
  FakeTime::settle();
  auto* scroll = app.find<QScrollArea>("settingsFormScroll");
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
  // The card and its margins fill the viewport exactly, so nothing is cut off and no space is left
  // over.
  EXPECT_EQ(card->height() + 2 * SettingsPage::formMargin, scroll->viewport()->height());
}

TEST(SettingsPage, PickersStepWithinTheirBoundsAndStepStoredValuesBackTowardsThem) {
  struct Case {
    const char* name;
    const char* stored;
    const char* picker;
    const char* press;  // pressed once, when enabled
    const char* before;
    // Exactly one of the two is true in each case, so the choice made below, plus when minus is
    // enabled and minus otherwise, picks the disabled button.
    bool minusEnabled, plusEnabled;
    const char* after;
  };
  // Focus runs from 5 to 120 and break from 0 to 60. A stored value outside its range is shown as
  // it is, not clamped: 200 disables plus, and one press of minus gives 199, not 120.
  const Case cases[] = {
      {"focus at 5", R"({"focusDurationMinutes":5})", "focusDurationPicker", "plusButton", "5 min", false, true, "6 min"},
      {"focus at 120", R"({"focusDurationMinutes":120})", "focusDurationPicker", "minusButton", "120 min", true, false,
       "119 min"},
      {"focus stored as 200", R"({"focusDurationMinutes":200})", "focusDurationPicker", "minusButton", "200 min", true,
       false, "199 min"},
      {"break at 0", R"({"breakDurationMinutes":0})", "breakDurationPicker", "plusButton", "0 min", false, true, "1 min"},
      {"break at 60", R"({"breakDurationMinutes":60})", "breakDurationPicker", "minusButton", "60 min", true, false,
       "59 min"},
      {"break stored as -3", R"({"breakDurationMinutes":-3})", "breakDurationPicker", "plusButton", "-3 min", false,
       true, "-2 min"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Frame app(c.stored);
    app.open();
    EXPECT_EQ(app.shown(c.picker), c.before);
    EXPECT_EQ(app.button(c.picker, "minusButton")->isEnabled(), c.minusEnabled);
    EXPECT_EQ(app.button(c.picker, "plusButton")->isEnabled(), c.plusEnabled);
    // A disabled button does nothing.
    app.click(c.picker, c.minusEnabled ? "plusButton" : "minusButton");
    EXPECT_EQ(app.shown(c.picker), c.before);
    app.click(c.picker, c.press);
    EXPECT_EQ(app.shown(c.picker), c.after);
  }

  // Stepping onto a bound disables the button that would pass it; every step is one minute.
  Frame app(R"({"focusDurationMinutes":7})");
  app.open();
  // From 7 the first press gives 6, still above the bound, and the second gives 5, where minus
  // must go dead.
  app.click("focusDurationPicker", "minusButton");
  EXPECT_TRUE(app.button("focusDurationPicker", "minusButton")->isEnabled());
  app.click("focusDurationPicker", "minusButton");
  EXPECT_EQ(app.shown("focusDurationPicker"), "5 min");
  EXPECT_FALSE(app.button("focusDurationPicker", "minusButton")->isEnabled());
}

TEST(SettingsPage, SaveSendsTheWholeDraftAndConfirmsAtOnce) {
  Frame app;
  app.open();
  // The default focus is 25 minutes, so five presses make 30; the default break of 5 becomes 4
  // below.
  for (int press = 0; press < 5; ++press) app.click("focusDurationPicker", "plusButton");
  app.click("breakDurationPicker", "minusButton");
  app.click("soundSwitch", "toggleSwitch");
  app.click("notificationsSwitch", "toggleSwitch");
  EXPECT_FALSE(app.switchedOn("soundSwitch"));
  EXPECT_TRUE(app.frame.preferences->writes.empty()) << "edits stay in the draft until saved";

  // Held at the store, the save has not finished, yet the confirmation is already up.
  testing::Gate gate;
  // The write waits at the gate, so save() can settle and return while the save is still
  // unfinished.
  app.frame.preferences->holdWritesAt = &gate;
  app.save();
  EXPECT_TRUE(app.snackBar()->isShowing());
  EXPECT_EQ(app.snackBar()->message(), savedMessage);
  gate.open();
  FakeTime::settle();

  // Four edits make one write, because the draft is stored as a single entry. The assertion also
  // guards the index below.
  ASSERT_EQ(app.frame.preferences->writes.size(), 1u);
  EXPECT_EQ(app.frame.preferences->writes[0],
            R"({"focusDurationMinutes":30,"breakDurationMinutes":4,"soundEnabled":false,"notificationsEnabled":false})");
  const auto* loaded = std::get_if<SettingsLoaded>(&app.frame.settings->state());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->settings->focusDurationMinutes(), 30);
  EXPECT_EQ(app.shown("focusDurationPicker"), "30 min") << "the page keeps showing the saved draft";
}

TEST(SettingsPage, TheDraftIsNotReplacedByLaterStates) {
  Frame app;
  app.open();
  app.click("focusDurationPicker", "plusButton");

  // Someone else's save: a new loaded state with other values reaches the open page.
  app.frame.settings->add(SettingsUpdated{AppSettings({.focusDurationMinutes = 90, .soundEnabled = false})});
  FakeTime::settle();
  // Proves that the other values really reached the state; otherwise an unchanged page would show
  // nothing.
  ASSERT_EQ(std::get<SettingsLoaded>(app.frame.settings->state()).settings->focusDurationMinutes(), 90);
  EXPECT_EQ(app.shown("focusDurationPicker"), "26 min");
  // The draft is kept as a whole: this switch was not touched here, yet it does not follow the new
  // state either.
  EXPECT_TRUE(app.switchedOn("soundSwitch"));

  app.save();
  // Saving sends the full draft, so 26 replaces the other save's 90 and sound is switched on
  // again.
  EXPECT_EQ(std::get<SettingsLoaded>(app.frame.settings->state()).settings->fields().focusDurationMinutes, 26);
  EXPECT_TRUE(std::get<SettingsLoaded>(app.frame.settings->state()).settings->soundEnabled());
}

TEST(SettingsPage, EditsDroppedByTheBackControlAndTheNextPageStartsFromTheStoredValues) {
  Frame app(R"({"focusDurationMinutes":45})");
  // A copy, compared by value once the page has been left.
  const SettingsState before = app.frame.settings->state();
  app.open();
  app.click("focusDurationPicker", "plusButton");
  app.click("soundSwitch", "toggleSwitch");
  app.back();
  ASSERT_NE(dynamic_cast<FocusHomePage*>(app.navigator->currentPage()), nullptr);
  EXPECT_EQ(app.frame.settings->state(), before);
  EXPECT_TRUE(app.frame.preferences->writes.empty());
  EXPECT_EQ(app.publications, 0);

  app.open();
  // 45 rather than 46: the new page makes its draft from the loaded state, not from the page that
  // was left.
  EXPECT_EQ(app.shown("focusDurationPicker"), "45 min");
  EXPECT_TRUE(app.switchedOn("soundSwitch"));
}

TEST(SettingsPage, SavingWithoutEditsSendsTheLoadedSettingsBackAndChangesNoState) {
  Frame app(R"({"focusDurationMinutes":50,"breakDurationMinutes":10})");
  const auto before = std::get<SettingsLoaded>(app.frame.settings->state()).settings;
  app.open();
  app.save();
  ASSERT_EQ(app.frame.preferences->writes.size(), 1u);
  // The entry held two fields, but the write names all four, with the defaults filled in for the
  // other two.
  EXPECT_EQ(app.frame.preferences->writes[0],
            R"({"focusDurationMinutes":50,"breakDurationMinutes":10,"soundEnabled":true,"notificationsEnabled":true})");
  EXPECT_EQ(app.publications, 0) << "an equal loaded state is dropped";
  EXPECT_EQ(std::get<SettingsLoaded>(app.frame.settings->state()).settings, before);
  EXPECT_EQ(app.snackBar()->message(), savedMessage);
}

// Every press is confirmed, each in turn, and no confirmation hides "Save changes".
TEST(SettingsPage, EveryPressSendsAnUpdateAndShowsItsOwnConfirmation) {
  Frame app;
  app.open();
  // Attached before the first save so that both confirmations are counted when they go.
  QSignalSpy hidden(app.snackBar(), &platform::SnackBarHost::messageHidden);
  app.save();
  app.click("focusDurationPicker", "plusButton");
  app.save();
  EXPECT_EQ(app.frame.preferences->writes.size(), 2u);
  auto* save = app.find("saveButton");
  // The button's rectangle is mapped into the host's content, so that it can be compared with the
  // bar's geometry.
  const QRect button(save->mapTo(app.snackBar()->content(), QPoint(0, 0)), save->size());
  for (int shown = 0; shown < 2; ++shown) {
    SCOPED_TRACE(shown);
    ASSERT_EQ(app.snackBar()->message(), savedMessage);
    EXPECT_FALSE(app.snackBar()->snackBar()->geometry().intersects(button)) << "the bar covers \"Save changes\"";
    // Hiding the first message brings up the one waiting behind it, which the next round checks.
    app.snackBar()->hideMessage();
  }
  EXPECT_FALSE(app.snackBar()->isShowing());
  // Both messages have the same text, so only the count shows that there were two and not one
  // shown for longer.
  EXPECT_EQ(hidden.count(), 2);
}

// A failed save leaves the stored settings in force: the form stays with the draft under the
// error for another try, and sessions keep the stored settings rather than the defaults.
TEST(SettingsPage, AFailedSaveKeepsTheFormAndTheSettingsInForce) {
  Frame app(R"({"focusDurationMinutes":50,"breakDurationMinutes":10})");
  app.open();
  app.frame.preferences->failWrites = true;
  testing::Gate gate;
  // Holds the failing write back so that the confirmation can be seen before the failure arrives.
  app.frame.preferences->holdWritesAt = &gate;
  app.click("focusDurationPicker", "plusButton");
  app.save();
  EXPECT_EQ(app.snackBar()->message(), savedMessage) << "the confirmation does not wait for the outcome";
  gate.open();
  FakeTime::settle();
  const QString message = "Unable to persist settings: CacheException: Failed to persist settings";
  EXPECT_FALSE(app.snackBar()->isShowing()) << "a failed save is not left reported as saved";
  EXPECT_TRUE(app.formShown());
  EXPECT_EQ(app.find<QLabel>("settingsFormError")->text(), message);
  EXPECT_TRUE(app.find<QLabel>("settingsFormError")->isVisible());
  EXPECT_EQ(app.shown("focusDurationPicker"), "51 min") << "the draft is kept";

  // Another try that fails the same way: the state does not change, and still the confirmation goes.
  app.save();
  // The gate is already open, so this write fails while save() settles, and the confirmation has
  // gone by the time it returns.
  EXPECT_FALSE(app.snackBar()->isShowing()) << "a second failed save is not left reported as saved";
  EXPECT_EQ(app.find<QLabel>("settingsFormError")->text(), message);

  // A new page after the failure starts from the stored settings, under the same error.
  app.back();
  app.open();
  EXPECT_TRUE(app.formShown());
  EXPECT_EQ(app.find<QLabel>("settingsFormError")->text(), message);
  // The draft's 51 went with the old page; 50 is the value in the store.
  EXPECT_EQ(app.shown("focusDurationPicker"), "50 min");

  // Sessions use the stored settings, not the defaults.
  app.back();
  auto* field = app.navigator->currentPage()->findChild<QWidget*>("minutesField");
  ASSERT_NE(field, nullptr);
  field->setFocus();
  // Selects the text already in the field so that the typed digits replace it instead of joining
  // it.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, "120");
  QTest::keyClick(field, Qt::Key_Return);
  FakeTime::settle();
  QTest::mouseClick(app.navigator->currentPage()->findChild<QAbstractButton*>("startButton"), Qt::LeftButton);
  FakeTime::settle();
  const auto& phases = app.frame.timer->state().phases;
  ASSERT_FALSE(phases.empty());
  // The stored 50 differs from the default 25, so the first phase tells which settings the session
  // took.
  EXPECT_EQ(phases[0].durationMinutes, 50);

  // Once the store takes writes again, a retry saves and the error goes.
  app.frame.timer->add(TimerStopped{});
  FakeTime::settle();
  app.frame.preferences->failWrites = false;
  // This page starts from the stored 50 again, so the retry saves a fresh draft rather than the
  // earlier 51.
  app.open();
  app.save();
  EXPECT_FALSE(app.find<QLabel>("settingsFormError")->isVisible());
  EXPECT_EQ(app.snackBar()->message(), savedMessage);
}

}  // namespace
}  // namespace kestrow
