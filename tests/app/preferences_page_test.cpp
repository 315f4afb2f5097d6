#include "features/settings/presentation/pages/preferences_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/bell_actions.h"
#include "core/navigation/routes.h"
#include "features/settings/data/models/preferences_model.h"
#include "features/settings/presentation/pages/settings_page.h"
#include "features/settings/presentation/widgets/choice_chips.h"
#include "features/settings/presentation/widgets/duration_picker.h"
#include "features/settings/presentation/widgets/settings_toggle_switch.h"
#include "features/settings/presentation/widgets/volume_slider.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scope.h"
#include "platform/ui/snack_bar_host.h"
#include "support/fake_desk_signals.h"
#include "support/frame_fixture.h"

namespace kestrow {
namespace {

using testing::FakeTime;

// The preferences a saved text holds, each value checked as a read checks it.
Preferences storedIn(const std::string& text) {
  const auto reading = PreferencesModel::fromJson(PreferencesModel::Json::parse(text));
  EXPECT_EQ(reading.problems, std::vector<std::string>{});
  return reading.preferences;
}

// The whole frame in an active window over in-memory preferences, with the preferences loaded and
// bell actions the test sees; opened at the home page.
struct PreferencesFrame {
  testing::FrameFixture frame;
  std::vector<std::string> checked;  // the files the page asked about
  std::optional<QString> refusal;    // what the check says of every file
  std::optional<QString> tryRefusal;  // why a try cannot sound, when it cannot
  std::vector<BellPreference> tried;
  std::unique_ptr<QWidget> root;
  platform::Navigator* navigator = nullptr;

  explicit PreferencesFrame(const char* stored = nullptr, std::shared_ptr<DeskSignalsInForce> desk = nullptr) {
    if (stored != nullptr) {
      frame.preferences->entries.insert_or_assign("kestrow_preferences", platform::StoredValue::text(stored));
    }
    KestrowApp app(frame.timer, frame.settings, frame.history, frame.preferencesBloc);
    app.setBellActions({
        .checkBellFile = [this](const QString& path) -> std::optional<QString> {
          checked.push_back(path.toStdString());
          return refusal;
        },
        .tryBell =
            [this](const BellPreference& bell, const std::function<void(const QString&)>& refused) {
              tried.push_back(bell);
              if (tryRefusal && refused) refused(*tryRefusal);
            },
    });
    // What the desk tells Kestrow, as the running program hands it to the frame.
    app.setDeskSignals(std::move(desk));
    root.reset(app.build());
    root->resize(980, 660);
    root->show();
    root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(root.get()));
    navigator = root->findChild<platform::Navigator*>("navigator");
    frame.settings->add(SettingsRequested{});
    frame.preferencesBloc->add(PreferencesRequested{});
    FakeTime::settle();
  }
  ~PreferencesFrame() { platform::setOpenFileChooser({}); }

  QWidget* page() const { return navigator->currentPage(); }
  bool onPreferences() const { return dynamic_cast<PreferencesPage*>(page()) != nullptr; }
  bool onSettings() const { return dynamic_cast<SettingsPage*>(page()) != nullptr; }
  template <typename T = QWidget>
  T* find(const char* name) const {
    auto* found = page()->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QAbstractButton* button(const char* row, const char* name) const {
    return find(row)->findChild<QAbstractButton*>(name);
  }
  void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    FakeTime::settle();
  }
  void click(const char* name) { click(find<QAbstractButton>(name)); }
  void click(const char* row, const char* name) { click(button(row, name)); }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target != nullptr ? target : root.get(), key, modifiers);
    FakeTime::settle();
  }
  void open() {
    navigator->pushNamed(routes::settings);
    FakeTime::settle();
    click("openPreferencesButton");
    ASSERT_TRUE(onPreferences());
  }
  // The preferences of time away and of notifications, chosen in the title bar.
  void openAway() {
    open();
    click("preferencesSections", "choiceChip1");
  }
  const Preferences& inForce() const { return frame.preferencesBloc->preferencesInForce(); }
  QString snackBar() const {
    auto* host = platform::SnackBarHost::of(page());
    return host->isShowing() ? host->message() : QString();
  }
};

using testing::FakeDeskSignals;
using testing::holding;
using testing::presence;
constexpr testing::Found unknown = testing::notFoundYet;

// Opened from the settings page by mouse and by keyboard, and left back to it by the back
// control, Escape and Alt+Left; the settings page's own card is as it was.
TEST(PreferencesPage, IsReachedFromTheSettingsAndGoesBackThereByMouseAndKeyboard) {
  PreferencesFrame app;
  app.open();
  EXPECT_EQ(app.navigator->depth(), 3);
  EXPECT_EQ(app.navigator->currentSettings().name, routes::preferences);
  app.click("backButton");
  EXPECT_TRUE(app.onSettings());

  struct Case {
    const char* name;
    Qt::Key open;
    Qt::Key back;
    Qt::KeyboardModifiers backModifiers;
  };
  const Case cases[] = {
      {"Space, then Escape", Qt::Key_Space, Qt::Key_Escape, Qt::NoModifier},
      {"Return, then Alt+Left", Qt::Key_Return, Qt::Key_Left, Qt::AltModifier},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // From the settings page's back control, Tab reaches the entry first.
    app.find("backButton")->setFocus(Qt::TabFocusReason);
    app.press(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "openPreferencesButton");
    app.press(c.open);
    ASSERT_TRUE(app.onPreferences());
    app.press(c.back, c.backModifiers);
    EXPECT_TRUE(app.onSettings());
    EXPECT_EQ(app.navigator->depth(), 2);
  }
}

// Tab walks the page in reading order: the back control, the sessions card, then the bell's.
TEST(PreferencesPage, TabWalksTheControlsInReadingOrder) {
  PreferencesFrame app(R"({"longBreaks":{"enabled":true}})");
  app.open();
  const auto nameOf = [](const QWidget* widget) {
    for (auto* row = widget->parentWidget(); row != nullptr; row = row->parentWidget()) {
      if (qobject_cast<const DurationPicker*>(row) || qobject_cast<const SettingsToggleSwitch*>(row) ||
          qobject_cast<const ChoiceChips*>(row)) {
        return row->objectName() + "/" + widget->objectName();
      }
    }
    return widget->objectName();
  };
  app.find("backButton")->setFocus(Qt::TabFocusReason);
  std::vector<QString> walked{nameOf(QApplication::focusWidget())};
  for (int step = 0; step < 20; ++step) {
    app.press(Qt::Key_Tab);
    const QString name = nameOf(QApplication::focusWidget());
    if (name == "minimizeWindowButton") break;
    walked.push_back(name);
  }
  EXPECT_EQ(walked, (std::vector<QString>{
                        "backButton", "preferencesSections/choiceChip0", "preferencesSections/choiceChip1",
                        "longBreaksSwitch/toggleSwitch", "longBreakEveryPicker/minusButton",
                        "longBreakEveryPicker/plusButton", "longBreakLengthPicker/minusButton",
                        "longBreakLengthPicker/plusButton", "startPhasesMyselfSwitch/toggleSwitch",
                        "dayStartPicker/plusButton",
                        "builtInBellChips/choiceChip0", "builtInBellChips/choiceChip1", "builtInBellChips/choiceChip2",
                        "builtInBellChips/choiceChip3", "chooseBellFileButton", "volumeSlider",
                        "bellLengthChips/choiceChip0", "bellLengthChips/choiceChip1",
                        "bellLengthChips/choiceChip2", "tryBellButton"}));

  // The other part: time away, then notifications.
  PreferencesFrame away(R"({"away":{"pauseFocus":true,"minutes":10}})");
  away.openAway();
  away.find("backButton")->setFocus(Qt::TabFocusReason);
  walked = {nameOf(QApplication::focusWidget())};
  for (int step = 0; step < 20; ++step) {
    away.press(Qt::Key_Tab);
    const QString name = nameOf(QApplication::focusWidget());
    if (name == "minimizeWindowButton") break;
    walked.push_back(name);
  }
  EXPECT_EQ(walked, (std::vector<QString>{"backButton", "preferencesSections/choiceChip0",
                                          "preferencesSections/choiceChip1", "pauseWhenAwaySwitch/toggleSwitch",
                                          "awayMinutesPicker/minusButton", "awayMinutesPicker/plusButton",
                                          "doNotDisturbSwitch/toggleSwitch"}));
}

// The history's day starts on the half hour up to 06:00: the picker shows the stored time, each
// step saves the whole preferences, and at 06:00 it goes no later.
TEST(PreferencesPage, TheDayStartPickerSavesHalfHourSteps) {
  PreferencesFrame app(R"({"history":{"dayStartsAt":"05:00"}})");
  app.open();
  const auto shown = [&app] { return app.find("dayStartPicker")->findChild<QLabel*>("pickerValue")->text(); };
  EXPECT_EQ(shown(), "05:00");
  app.click("dayStartPicker", "plusButton");
  EXPECT_EQ(app.inForce().history.dayStartsAtMinutes, 330);
  EXPECT_EQ(shown(), "05:30");
  app.click("dayStartPicker", "plusButton");
  EXPECT_EQ(app.inForce().history.dayStartsAtMinutes, 360);
  EXPECT_EQ(shown(), "06:00");
  EXPECT_FALSE(app.button("dayStartPicker", "plusButton")->isEnabled());
  ASSERT_FALSE(app.frame.preferences->writes.empty());
  EXPECT_EQ(storedIn(app.frame.preferences->writes.back()).history.dayStartsAtMinutes, 360);
  EXPECT_NE(app.frame.preferences->writes.back().find(R"("history":{"dayStartsAt":"06:00"})"), std::string::npos)
      << app.frame.preferences->writes.back();
  for (int step = 0; step < 12; ++step) app.click("dayStartPicker", "minusButton");
  EXPECT_EQ(app.inForce().history, HistoryPreference{});
  EXPECT_EQ(shown(), "00:00");
  EXPECT_EQ(app.frame.preferences->writes.back().find("history"), std::string::npos)
      << "midnight is stored as if there were no choice";
}

// Every control saves its value at once, whole, and the page shows what was saved.
TEST(PreferencesPage, EachControlSavesItsValueAtOnce) {
  struct Case {
    const char* name;
    std::function<void(PreferencesFrame&)> act;
    std::function<void(Preferences&)> expected;  // applied to the stored preferences before
    std::size_t saves = 1;
  };
  const char* stored = R"({"longBreaks":{"enabled":true,"every":4,"minutes":15}})";
  const Case cases[] = {
      {"long breaks off", [](PreferencesFrame& a) { a.click("longBreaksSwitch", "toggleSwitch"); },
       [](Preferences& p) { p.session.longBreaks.enabled = false; }},
      {"one more focus phase per long break",
       [](PreferencesFrame& a) { a.click("longBreakEveryPicker", "plusButton"); },
       [](Preferences& p) { p.session.longBreaks.every = 5; }},
      {"one fewer", [](PreferencesFrame& a) { a.click("longBreakEveryPicker", "minusButton"); },
       [](Preferences& p) { p.session.longBreaks.every = 3; }},
      {"a longer long break", [](PreferencesFrame& a) { a.click("longBreakLengthPicker", "plusButton"); },
       [](Preferences& p) { p.session.longBreaks.minutes = 16; }},
      {"a shorter one", [](PreferencesFrame& a) { a.click("longBreakLengthPicker", "minusButton"); },
       [](Preferences& p) { p.session.longBreaks.minutes = 14; }},
      {"start each phase myself",
       [](PreferencesFrame& a) { a.click("startPhasesMyselfSwitch", "toggleSwitch"); },
       [](Preferences& p) { p.session.startPhasesMyself = true; }},
      {"rings once", [](PreferencesFrame& a) { a.click("bellLengthChips", "choiceChip0"); },
       [](Preferences& p) { p.bell.length = BellLength::once; }},
      {"rings until stopped", [](PreferencesFrame& a) { a.click("bellLengthChips", "choiceChip2"); },
       [](Preferences& p) { p.bell.length = BellLength::untilStopped; }},
      {"volume down a step by key",
       [](PreferencesFrame& a) {
         a.find("volumeSlider")->setFocus(Qt::TabFocusReason);
         a.press(Qt::Key_Left);
       },
       [](Preferences& p) { p.bell.volumePercent = 99; }},
      {"volume down a page and to the end by keys",
       [](PreferencesFrame& a) {
         a.find("volumeSlider")->setFocus(Qt::TabFocusReason);
         a.press(Qt::Key_PageDown);
         a.press(Qt::Key_Home);
       },
       [](Preferences& p) { p.bell.volumePercent = 0; }, 2},
      {"volume a page down by a click on the track",
       [](PreferencesFrame& a) {
         auto* slider = a.find<QSlider>("volumeSlider");
         QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(4, slider->height() / 2));
         FakeTime::settle();
       },
       [](Preferences& p) { p.bell.volumePercent = 90; }},
      {"pause focus when away",
       [](PreferencesFrame& a) {
         a.click("preferencesSections", "choiceChip1");
         a.click("pauseWhenAwaySwitch", "toggleSwitch");
       },
       [](Preferences& p) { p.away.pauseFocus = true; }},
      {"pause after a minute more",
       [](PreferencesFrame& a) {
         a.click("preferencesSections", "choiceChip1");
         a.click("pauseWhenAwaySwitch", "toggleSwitch");
         a.click("awayMinutesPicker", "plusButton");
       },
       [](Preferences& p) { p.away = {.pauseFocus = true, .minutes = 6}; }, 2},
      {"pause after a minute less",
       [](PreferencesFrame& a) {
         a.click("preferencesSections", "choiceChip1");
         a.click("pauseWhenAwaySwitch", "toggleSwitch");
         a.click("awayMinutesPicker", "minusButton");
       },
       [](Preferences& p) { p.away = {.pauseFocus = true, .minutes = 4}; }, 2},
      {"do not disturb while focusing",
       [](PreferencesFrame& a) {
         a.click("preferencesSections", "choiceChip1");
         a.click("doNotDisturbSwitch", "toggleSwitch");
       },
       [](Preferences& p) { p.doNotDisturb.whileFocusing = true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PreferencesFrame app(stored);
    app.open();
    Preferences expected = app.inForce();
    c.expected(expected);
    c.act(app);
    EXPECT_EQ(app.inForce(), expected);
    ASSERT_FALSE(app.frame.preferences->writes.empty());
    EXPECT_EQ(storedIn(app.frame.preferences->writes.back()), expected)
        << app.frame.preferences->writes.back();
    EXPECT_EQ(app.frame.preferences->writes.size(), c.saves) << "one save per change";
  }
}

// Controls that are used in quick succession, before the first save is stored, each save the
// whole preferences with every change made so far.
TEST(PreferencesPage, ChangesInQuickSuccessionBuildOnOneAnother) {
  PreferencesFrame app;
  app.open();
  testing::Gate gate;
  app.frame.preferences->holdWritesAt = &gate;
  app.click("longBreaksSwitch", "toggleSwitch");
  app.click("longBreakEveryPicker", "plusButton");
  app.click("bellLengthChips", "choiceChip0");
  EXPECT_TRUE(app.find<SettingsToggleSwitch>("longBreaksSwitch")->value()) << "the page shows what it sent";
  gate.open();
  FakeTime::settle();
  Preferences expected;
  expected.session.longBreaks.enabled = true;
  expected.session.longBreaks.every = 5;
  expected.bell.length = BellLength::once;
  EXPECT_EQ(app.inForce(), expected);
  EXPECT_EQ(storedIn(app.frame.preferences->writes.back()), expected);
}

// A chosen file is checked before anything is saved: a refused one keeps the previous choice and
// says why; an accepted one becomes the bell, and choosing one of Kestrow's bells goes back.
TEST(PreferencesPage, AChosenFileIsCheckedFirstAndKestrowsBellsLeadBack) {
  PreferencesFrame app(R"({"bell":{"file":"/music/old.ogg"}})");
  app.open();
  std::optional<QString> answer = QStringLiteral("/music/new.mp3");
  std::vector<platform::OpenFileRequest> asked;
  platform::setOpenFileChooser([&](QWidget*, const platform::OpenFileRequest& request) {
    asked.push_back(request);
    return answer;
  });
  EXPECT_EQ(app.find<QLabel>("bellFileName")->text(), "old.ogg");
  EXPECT_EQ(app.find<ChoiceChips>("builtInBellChips")->chosen(), -1)
      << "a file of one's own is none of Kestrow's";

  app.refusal = QStringLiteral("Can't ring /music/new.mp3: it is larger than 20 MB.");
  app.click("chooseBellFileButton");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].folder, "/music") << "the dialog starts beside the file chosen before";
  EXPECT_EQ(asked[0].filter, PreferencesPage::bellFileFilter());
  EXPECT_EQ(app.checked, std::vector<std::string>{"/music/new.mp3"});
  EXPECT_EQ(app.snackBar(), *app.refusal);
  EXPECT_EQ(app.inForce().bell.file, "/music/old.ogg");
  EXPECT_TRUE(app.frame.preferences->writes.empty()) << "a refused file is never saved";
  EXPECT_EQ(app.find<QLabel>("bellFileName")->text(), "old.ogg");

  // Cancelled: nothing is asked, nothing changes.
  answer = std::nullopt;
  app.click("chooseBellFileButton");
  EXPECT_EQ(app.checked.size(), 1u);
  EXPECT_TRUE(app.frame.preferences->writes.empty());

  app.refusal.reset();
  answer = QStringLiteral("/music/../music/new.mp3");
  app.click("chooseBellFileButton");
  EXPECT_EQ(app.inForce().bell.file, "/music/new.mp3");
  EXPECT_EQ(app.find<QLabel>("bellFileName")->text(), "new.mp3");

  app.click("builtInBellChips", "choiceChip0");
  EXPECT_EQ(app.inForce().bell, BellPreference{}) << "back to Kestrow's bell, with no file";
  EXPECT_EQ(app.find<ChoiceChips>("builtInBellChips")->chosen(), 0);
  EXPECT_EQ(app.find<QLabel>("bellFileName")->text(), "WAV, FLAC, Ogg Vorbis or MP3");
}

// A write the store refuses says why, as a failed settings save does, and the page shows again
// what is still stored.
TEST(PreferencesPage, AFailedSaveSaysWhyAndShowsWhatIsStillStored) {
  PreferencesFrame app;
  app.open();
  app.frame.preferences->failWrites = true;
  app.click("startPhasesMyselfSwitch", "toggleSwitch");
  EXPECT_EQ(app.snackBar(), "Unable to persist preferences: CacheException: Failed to persist preferences");
  EXPECT_FALSE(app.inForce().session.startPhasesMyself);
  EXPECT_FALSE(app.find<SettingsToggleSwitch>("startPhasesMyselfSwitch")->value());
  EXPECT_EQ(app.find<ChoiceChips>("bellLengthChips")->chosen(), 1);
}

// What was wrong with the stored entry stands above the cards, as plain text, until the
// preferences are saved whole; the good values are shown as stored.
TEST(PreferencesPage, ShowsWhatWasWrongWithTheStoredEntryUntilASave) {
  PreferencesFrame app(
      R"({"longBreaks":{"enabled":true,"every":40},"bell":{"volumePercent":30,"length":"<b>x</b>"}})");
  app.open();
  auto* problems = app.find<QLabel>("preferencesProblems");
  EXPECT_TRUE(problems->isVisible());
  EXPECT_EQ(problems->textFormat(), Qt::PlainText);
  const QStringList lines = problems->text().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(
      lines[0].startsWith(R"("longBreaks.every" in kestrow_preferences must be from 2 to 10, not 40)"));
  EXPECT_TRUE(lines[1].startsWith(R"("bell.length" in kestrow_preferences must be)"));
  EXPECT_TRUE(app.find<SettingsToggleSwitch>("longBreaksSwitch")->value());
  EXPECT_EQ(app.find<DurationPicker>("longBreakEveryPicker")->value(), 4);
  EXPECT_EQ(app.find<VolumeSlider>("bellVolume")->value(), 30);

  app.click("bellLengthChips", "choiceChip2");
  EXPECT_FALSE(problems->isVisible());
  EXPECT_EQ(app.inForce().bell.volumePercent, 30);
}

// Long breaks off: their numbers stay as they are and cannot be changed until they are on.
TEST(PreferencesPage, TheLongBreaksNumbersWaitWhileLongBreaksAreOff) {
  PreferencesFrame app;
  app.open();
  EXPECT_FALSE(app.button("longBreakEveryPicker", "plusButton")->isEnabled());
  EXPECT_FALSE(app.button("longBreakLengthPicker", "plusButton")->isEnabled());
  app.click("longBreaksSwitch", "toggleSwitch");
  EXPECT_TRUE(app.button("longBreakEveryPicker", "plusButton")->isEnabled());
  // The bounds, as the settings' pickers have them.
  for (int press = 0; press < 10; ++press) app.click("longBreakEveryPicker", "plusButton");
  EXPECT_EQ(app.inForce().session.longBreaks.every, LongBreaks::mostEvery);
  EXPECT_FALSE(app.button("longBreakEveryPicker", "plusButton")->isEnabled());
  EXPECT_EQ(app.find("longBreakEveryPicker")->findChild<QLabel*>("pickerValue")->text(), "10");
}

// The title bar chooses which part of the preferences shows; each part shows alone, and the
// page opens at the first.
TEST(PreferencesPage, TheTitleBarChoosesWhichPartShows) {
  PreferencesFrame app;
  app.open();
  const auto shown = [&app] {
    return std::pair{app.find("preferencesCards")->isVisible(), app.find("awayCards")->isVisible()};
  };
  auto* sections = app.find<ChoiceChips>("preferencesSections");
  EXPECT_EQ(shown(), std::pair(true, false));
  EXPECT_EQ(sections->chosen(), 0);
  app.click("preferencesSections", "choiceChip1");
  EXPECT_EQ(shown(), std::pair(false, true));
  EXPECT_EQ(sections->chosen(), 1);
  EXPECT_TRUE(app.frame.preferences->writes.empty()) << "choosing a part saves nothing";
  // By keyboard, as every chip is chosen.
  sections->chip(0)->setFocus(Qt::TabFocusReason);
  app.press(Qt::Key_Space);
  EXPECT_EQ(shown(), std::pair(true, false));
}

// Pausing off: the minutes stay as they are and cannot be changed until it is on; then they go
// from 1 to 30 and no further.
TEST(PreferencesPage, TheAwayMinutesWaitWhilePausingIsOff) {
  PreferencesFrame app(R"({"away":{"minutes":29}})");
  app.openAway();
  const auto shown = [&app] { return app.find("awayMinutesPicker")->findChild<QLabel*>("pickerValue")->text(); };
  EXPECT_EQ(shown(), "29 min");
  EXPECT_FALSE(app.button("awayMinutesPicker", "plusButton")->isEnabled());
  EXPECT_FALSE(app.button("awayMinutesPicker", "minusButton")->isEnabled());
  app.click("pauseWhenAwaySwitch", "toggleSwitch");
  EXPECT_TRUE(app.find<SettingsToggleSwitch>("pauseWhenAwaySwitch")->value());
  for (int press = 0; press < 3; ++press) app.click("awayMinutesPicker", "plusButton");
  EXPECT_EQ(app.inForce().away, (AwayPreference{.pauseFocus = true, .minutes = 30}));
  EXPECT_FALSE(app.button("awayMinutesPicker", "plusButton")->isEnabled());
  for (int press = 0; press < 40; ++press) app.click("awayMinutesPicker", "minusButton");
  EXPECT_EQ(app.inForce().away.minutes, AwayPreference::fewestMinutes);
  EXPECT_FALSE(app.button("awayMinutesPicker", "minusButton")->isEnabled());
  EXPECT_EQ(shown(), "1 min");
  app.click("pauseWhenAwaySwitch", "toggleSwitch");
  EXPECT_EQ(app.inForce().away, (AwayPreference{.pauseFocus = false, .minutes = 1})) << "the minutes are kept";
  EXPECT_FALSE(app.button("awayMinutesPicker", "plusButton")->isEnabled());
}

// Which of the desk's signals work here, in one line: those that work, those the desktop does not
// give, and those not found out yet.
TEST(PreferencesPage, SaysWhichOfTheDesksSignalsWorkHere) {
  struct Case {
    DeskSignals desk;
    const char* line;
  };
  const Case cases[] = {
      {presence(unknown, "", unknown, unknown), "Nothing known yet of idle time, the screen lock or sleep"},
      {presence(true, "XSync", true, true), "Here: idle (XSync), screen lock, sleep"},
      {presence(true, "GNOME", false, true),
       "Here: idle (GNOME), sleep; this desktop tells Kestrow nothing of the screen lock"},
      {presence(true, "", true, true), "Here: idle, screen lock, sleep"},
      {presence(false, "", true, true), "Here: screen lock, sleep; this desktop tells Kestrow nothing of idle time"},
      {presence(false, "", false, false),
       "This desktop tells Kestrow nothing of idle time, the screen lock or sleep"},
      {presence(false, "", false, true),
       "Here: sleep; this desktop tells Kestrow nothing of idle time or the screen lock"},
      {presence(unknown, "", true, false),
       "Here: screen lock; this desktop tells Kestrow nothing of sleep; nothing known yet of idle time"},
      {presence(false, "", unknown, unknown),
       "This desktop tells Kestrow nothing of idle time; nothing known yet of the screen lock or sleep"},
      // Where it comes from is said only of what works.
      {presence(false, "XSync", true, true),
       "Here: screen lock, sleep; this desktop tells Kestrow nothing of idle time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(PreferencesPage::deskSignalsLine(c.desk), c.line);
  }

  // The page reads them from the frame and follows what is found, for as long as it shows; with
  // nothing handed down, nothing is known.
  auto desk = std::make_shared<FakeDeskSignals>(presence(unknown, "", true, true));
  {
    PreferencesFrame app(nullptr, desk);
    app.openAway();
    const auto line = [&app] { return app.find<QLabel>("deskSignalsLine")->text(); };
    EXPECT_EQ(line(), "Here: screen lock, sleep; nothing known yet of idle time");
    desk->set(presence(true, "XSync", true, true));
    EXPECT_EQ(line(), "Here: idle (XSync), screen lock, sleep");
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.onSettings());
  }
  EXPECT_EQ(desk->watching(), 0u) << "a page that is gone follows nothing";
  PreferencesFrame alone;
  alone.openAway();
  EXPECT_EQ(alone.find<QLabel>("deskSignalsLine")->text(), "Nothing known yet of idle time, the screen lock or sleep");
}

// "Do not disturb while I focus" says how the desktop holds notifications back, and where it
// offers no way the option shows off and cannot be turned on, keeping what is stored for a desktop
// that offers one.
TEST(PreferencesPage, DoNotDisturbSaysHowOrThatTheDesktopOffersNoWay) {
  struct Case {
    const char* name;
    DeskSignals desk;
    bool enabled;
    bool shownOn;  // with it stored on
    const char* line;
  };
  const Case cases[] = {
      {"not known yet", holding(unknown), true, true, "Nothing known yet of how this desktop holds notifications back"},
      {"KDE Plasma", holding(true, "KDE Plasma"), true, true, "Through KDE Plasma"},
      {"GNOME", holding(true, "GNOME"), true, true, "Through GNOME"},
      {"no way", holding(false), false, false, "This desktop offers no way to hold notifications back"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PreferencesPage::doNotDisturbLine(c.desk), c.line);
    auto desk = std::make_shared<FakeDeskSignals>(c.desk);
    PreferencesFrame app(R"({"doNotDisturb":{"whileFocusing":true}})", desk);
    app.openAway();
    auto* toggle = app.find<SettingsToggleSwitch>("doNotDisturbSwitch");
    EXPECT_EQ(app.find<QLabel>("doNotDisturbLine")->text(), c.line);
    EXPECT_EQ(toggle->value(), c.shownOn);
    EXPECT_EQ(app.button("doNotDisturbSwitch", "toggleSwitch")->isEnabled(), c.enabled);
    app.click("doNotDisturbSwitch", "toggleSwitch");
    EXPECT_EQ(app.inForce().doNotDisturb.whileFocusing, !c.enabled) << "turned off only where it can be";
    EXPECT_EQ(app.frame.preferences->writes.size(), c.enabled ? 1u : 0u);
  }

  // Found out while the page shows: the switch follows.
  auto desk = std::make_shared<FakeDeskSignals>();
  PreferencesFrame app(nullptr, desk);
  app.openAway();
  EXPECT_TRUE(app.button("doNotDisturbSwitch", "toggleSwitch")->isEnabled());
  desk->set(holding(false));
  EXPECT_FALSE(app.button("doNotDisturbSwitch", "toggleSwitch")->isEnabled());
  EXPECT_EQ(app.find<QLabel>("doNotDisturbLine")->text(), "This desktop offers no way to hold notifications back");
}

TEST(PreferencesPage, TryRingsTheBellAsItIsChosen) {
  PreferencesFrame app(R"({"bell":{"volumePercent":20,"length":"once"}})");
  app.open();
  app.click("tryBellButton");
  ASSERT_EQ(app.tried.size(), 1u);
  EXPECT_EQ(app.tried[0], app.inForce().bell);
  EXPECT_EQ(app.tried[0].volumePercent, 20);
  EXPECT_TRUE(app.frame.preferences->writes.empty()) << "trying saves nothing";

  // A try that cannot sound says why on the page.
  app.tryRefusal = QStringLiteral("Can't ring /music/gone.ogg: it does not exist.");
  app.click("tryBellButton");
  EXPECT_EQ(app.snackBar(), *app.tryRefusal);
}

// The running program's bell actions are the bell service's own: a chosen file is refused for
// what it is and for what it holds (a pipe, text under a sound's name), naming it, and a try that
// cannot sound says why.
TEST(BellActions, CheckAndTryAsTheBellServiceReadsAndRings) {
  QTemporaryDir dir;
  const QString pipe = dir.filePath("pipe.wav");
  ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  const QString text = dir.filePath("notes.wav");
  {
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these are words, not a sound\n");
  }
  testing::FrameFixture frame;
  const auto actions = bellActions(frame.timer->audioService());
  for (const QString& path : {pipe, text}) {
    SCOPED_TRACE(path.toStdString());
    const auto problem = actions.checkBellFile(path);
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->contains(path)) << problem->toStdString();
    EXPECT_EQ(*problem, checkBellFile(path).value_or(QString()));
  }

  std::optional<QString> said;
  BellPreference missing;
  missing.file = dir.filePath("gone.wav").toStdString();
  frame.player->undecodableFiles.push_back(missing.file);
  actions.tryBell(missing, [&said](const QString& why) { said = why; });
  FakeTime::settle();
  ASSERT_TRUE(said.has_value()) << "a try that cannot sound says so";
  EXPECT_TRUE(said->contains("gone.wav")) << said->toStdString();
}

// The bell service rings what the preferences choose: the choice in force when it starts to
// follow, and every later one.
TEST(BellActions, TheBellServiceFollowsTheChosenBell) {
  testing::FrameFixture frame;
  frame.preferences->entries.insert_or_assign(
      "kestrow_preferences", platform::StoredValue::text(R"({"bell":{"builtIn":"wood_knock","volumePercent":40}})"));
  frame.preferencesBloc->add(PreferencesRequested{});
  FakeTime::settle();
  const auto audio = frame.timer->audioService();
  const auto following = followBellPreference(*frame.preferencesBloc, audio);
  EXPECT_EQ(audio->bell().builtIn, "wood_knock");
  EXPECT_EQ(audio->bell().volumePercent, 40);

  Preferences chosen = frame.preferencesBloc->preferencesInForce();
  chosen.bell.builtIn = "alarm_beeps";
  chosen.bell.length = BellLength::untilStopped;
  frame.preferencesBloc->add(PreferencesUpdated{chosen});
  FakeTime::settle();
  EXPECT_EQ(audio->bell().builtIn, "alarm_beeps");
  EXPECT_EQ(audio->bell().length, BellChoice::Length::untilStopped);

  // And back to the first choice, which must be told as any other change.
  chosen.bell.builtIn = "wood_knock";
  chosen.bell.length = BellLength::fifteenSeconds;
  frame.preferencesBloc->add(PreferencesUpdated{chosen});
  FakeTime::settle();
  EXPECT_EQ(audio->bell().builtIn, "wood_knock");
  EXPECT_EQ(audio->bell().length, BellChoice::Length::fifteenSeconds);
}

}  // namespace
}  // namespace kestrow
