#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "app/shown_frame.h"
#include "core/navigation/routes.h"
#include "features/timer/presentation/widgets/active_session_content.h"
#include "support/fake_desk_signals.h"
#include "support/recording_steering.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using testing::FakeTime;

// A widget's place among its ancestors, for the failure message: "settingsForm/saveButton".
std::string pathOf(const QWidget* widget, const QWidget* root) {
  std::string path;
  for (const QWidget* at = widget; at != nullptr && at != root; at = at->parentWidget()) {
    const QString name = at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                                    : at->objectName();
    path = name.toStdString() + (path.empty() ? "" : "/" + path);
  }
  return path;
}

// What of the shown `root` the user cannot see whole: a widget reaching out of its parent (cut off
// there, or scrolled away), one squeezed below the size its content needs, or a scroll bar.
std::vector<std::string> unseenParts(const QWidget& root) {
  std::vector<std::string> found;
  for (const QWidget* widget : root.findChildren<QWidget*>()) {
    if (widget->isWindow() || !widget->isVisibleTo(&root)) continue;
    const std::string where = pathOf(widget, &root);
    const auto rectText = [](QRect r) {
      return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
             std::to_string(r.y());
    };
    if (qobject_cast<const QScrollBar*>(widget) != nullptr) {
      found.push_back(where + ": a scroll bar shows");
      continue;
    }
    const QRect inParent = widget->parentWidget()->rect();
    if (!inParent.contains(widget->geometry())) {
      found.push_back(where + ": " + rectText(widget->geometry()) + " outside its parent's " + rectText(inParent));
    }
    // The least height a layout grants it: a minimum set on it, else what its content asks.
    const int needs = widget->minimumHeight() > 0 ? widget->minimumHeight() : widget->minimumSizeHint().height();
    if (widget->sizePolicy().verticalPolicy() != QSizePolicy::Ignored && widget->height() < needs) {
      found.push_back(where + ": " + std::to_string(widget->height()) + " high, needs " +
                      std::to_string(needs));
    }
  }
  return found;
}

struct FitCase {
  const char* name;
  // Brings the frame, just loaded at the smallest window, into the state to look at.
  std::function<void(testing::ShownFrame&)> reach;
  // What the desk tells the pages, handed down from above the frame; none by default, when the
  // pages know nothing of it.
  std::optional<DeskSignals> desk = std::nullopt;
};

void click(testing::ShownFrame& shown, const char* name) {
  auto* button = shown.navigator->currentPage()->findChild<QAbstractButton*>(name);
  if (button == nullptr) {
    // A row of the preferences: its first button.
    if (const auto* row = shown.navigator->currentPage()->findChild<QWidget*>(name)) {
      button = row->findChild<QAbstractButton*>();
    }
  }
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
  FakeTime::settle();
}

// The session's panel as the timer shows a focus phase it paused while the person was away: still
// away, or back after 12 minutes.
void showAway(testing::ShownFrame& shown, bool back) {
  auto* panel = shown.root->findChild<ActiveSessionContent*>("activePanel");
  ASSERT_NE(panel, nullptr);
  const platform::DateTime since = shown.frame.time->now();
  panel->setState(shown.frame.timer->state().copyWith(
      {.awayPause = std::optional(AwayPause{.reason = AwayReason::idle,
                                            .since = since,
                                            .backAt = back ? std::optional(since.add(std::chrono::minutes(12)))
                                                           : std::nullopt})}));
  ASSERT_EQ(shown.root->findChild<QWidget*>("awayBanner")->isVisible(), back);
}

void openPreferences(testing::ShownFrame& shown) {
  shown.frame.preferencesBloc->add(PreferencesRequested{});
  FakeTime::settle();
  click(shown, "openSettingsButton");
  click(shown, "openPreferencesButton");
}

// The preferences of time away and notifications, the second part the title bar offers.
void openAwayPreferences(testing::ShownFrame& shown) {
  openPreferences(shown);
  auto* sections = shown.navigator->currentPage()->findChild<QWidget*>("preferencesSections");
  ASSERT_NE(sections, nullptr);
  QTest::mouseClick(sections->findChild<QAbstractButton*>("choiceChip1"), Qt::LeftButton);
  FakeTime::settle();
  ASSERT_TRUE(shown.navigator->currentPage()->findChild<QWidget*>("awayCards")->isVisible());
}

// Every state of every page, at the smallest size the window allows, shows whole: nothing cut off,
// nothing squeezed, no scroll bar. The same cases run at a device pixel ratio of 2
// (QT_SCALE_FACTOR=2, a test of its own in CTest), where text is measured at twice the pixels.
TEST(PageFit, EveryStateOfEveryPageShowsWholeInTheSmallestWindow) {
  // One-minute phases, so that a bell rings at a phase change and at the end within a few minutes.
  const char* stored =
      R"({"focusDurationMinutes":1,"breakDurationMinutes":1,"soundEnabled":true,"notificationsEnabled":true})";
  const auto startSession = [](testing::ShownFrame& shown) { click(shown, "startButton"); };
  const auto finishOneMinute = [](testing::ShownFrame& shown) {
    shown.frame.timer->add(TimerStarted{.totalTargetMinutes = 1, .settings = AppSettings({.focusDurationMinutes = 1})});
    FakeTime::settle();
    shown.frame.time->advance(1min);
  };
  const FitCase cases[] = {
      {"setup", [](testing::ShownFrame&) {}},
      {"running", startSession},
      {"paused",
       [&](testing::ShownFrame& shown) {
         startSession(shown);
         click(shown, "primaryControl");
       }},
      {"ringing at a phase change",
       [&](testing::ShownFrame& shown) {
         startSession(shown);
         shown.frame.time->advance(1min);
       }},
      {"completed, ringing", [&](testing::ShownFrame& shown) { finishOneMinute(shown); }},
      {"completed",
       [&](testing::ShownFrame& shown) {
         finishOneMinute(shown);
         shown.frame.time->advance(15s);
       }},
      // With skip and extend offered beside the session's controls.
      {"running, steered",
       [&](testing::ShownFrame& shown) {
         shown.frame.timer->setSteering(std::make_shared<testing::RecordingSteering>());
         startSession(shown);
       }},
      {"ringing at a phase change, paused, steered",
       [&](testing::ShownFrame& shown) {
         shown.frame.timer->setSteering(std::make_shared<testing::RecordingSteering>());
         startSession(shown);
         shown.frame.time->advance(1min);
         click(shown, "primaryControl");
       }},
      // Paused by the timer while the person is away, then back to the notice of it.
      {"paused while away",
       [&](testing::ShownFrame& shown) {
         startSession(shown);
         click(shown, "primaryControl");
         showAway(shown, false);
       }},
      {"back from away, steered",
       [&](testing::ShownFrame& shown) {
         shown.frame.timer->setSteering(std::make_shared<testing::RecordingSteering>());
         startSession(shown);
         click(shown, "primaryControl");
         showAway(shown, true);
       }},
      {"back from away while ringing, steered",
       [&](testing::ShownFrame& shown) {
         shown.frame.timer->setSteering(std::make_shared<testing::RecordingSteering>());
         startSession(shown);
         shown.frame.time->advance(1min);
         click(shown, "primaryControl");
         showAway(shown, true);
       }},
      {"settings", [](testing::ShownFrame& shown) { click(shown, "openSettingsButton"); }},
      {"settings after a failed save",
       [](testing::ShownFrame& shown) {
         click(shown, "openSettingsButton");
         shown.frame.preferences->failWrites = true;
         click(shown, "saveButton");
       }},
      {"preferences", [](testing::ShownFrame& shown) { openPreferences(shown); }},
      {"preferences, long breaks on, a failed save",
       [](testing::ShownFrame& shown) {
         openPreferences(shown);
         click(shown, "longBreaksSwitch");
         shown.frame.preferences->failWrites = true;
         click(shown, "bellLengthChips");
       }},
      {"preferences of time away", [](testing::ShownFrame& shown) { openAwayPreferences(shown); }},
      // The longest lines the desk's findings give, with every option on.
      {"preferences of time away, all on, the longest lines",
       [](testing::ShownFrame& shown) {
         shown.frame.preferences->entries.insert_or_assign(
             "kestrow_preferences",
             platform::StoredValue::text(R"({"away":{"pauseFocus":true,"minutes":30},"doNotDisturb":{"whileFocusing":true}})"));
         openAwayPreferences(shown);
       },
       [] {
         DeskSignals desk = testing::presence(true, "GNOME", false, testing::notFoundYet);
         desk.doNotDisturb = false;
         return desk;
       }()},
      {"history, empty", [](testing::ShownFrame& shown) { click(shown, "openHistoryButton"); }},
      {"history of a session today",
       [](testing::ShownFrame& shown) {
         // 25 minutes of focus and a break that ended just now, at 09:00 of the frame's clock.
         const std::int64_t nine = shown.frame.time->now().microsecondsSinceEpoch;
         const auto at = [nine](std::int64_t minutesBefore) {
           return platform::DateTime{nine - minutesBefore * 60'000'000, false};
         };
         shown.frame.historyRepository->phases = {
             {.sessionId = "s", .type = SessionPhaseType::focus, .plannedSeconds = 1500, .start = at(30), .startOffsetSeconds = 0,
              .end = at(5), .endOffsetSeconds = 0, .secondsRun = 1500, .outcome = PhaseOutcome::completed},
             {.sessionId = "s", .type = SessionPhaseType::breakTime, .plannedSeconds = 300, .start = at(5), .startOffsetSeconds = 0,
              .end = at(0), .endOffsetSeconds = 0, .secondsRun = 300, .outcome = PhaseOutcome::completed},
         };
         click(shown, "openHistoryButton");
       }},
  };
  const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
    testing::ShownFrame shown(stored, c.desk ? std::make_shared<testing::FakeDeskSignals>(*c.desk) : nullptr);
    EXPECT_EQ(shown.root->devicePixelRatio(), scale);
    shown.root->resize(880, 600);
    shown.frame.settings->add(SettingsRequested{});
    FakeTime::settle();
    c.reach(shown);
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.root->size(), QSize(880, 600));
    EXPECT_EQ(unseenParts(*shown.root), std::vector<std::string>{});
    // The completion line keeps its 20 pixels above and below.
    if (const auto* line = shown.root->findChild<QWidget*>("completionLine"); line && line->isVisible()) {
      EXPECT_GE(line->height(), 40 + line->fontMetrics().height());
    }
  }
}

// The vertical extent, in `within`'s coordinates, of the visible children of `column`.
std::pair<int, int> extentOfChildren(const QWidget& column, const QWidget& within) {
  int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
  for (const QWidget* child : column.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isVisibleTo(&column)) continue;
    const QRect place(child->mapTo(&within, QPoint(0, 0)), child->size());
    top = std::min(top, place.top());
    bottom = std::max(bottom, place.bottom() + 1);
  }
  return {top, bottom};
}

// A maximised window keeps a page's content as it is at the default size, in the middle of the
// page rather than at its top, and still shows it whole.
TEST(PageFit, AMaximisedWindowCentresThePagesAsAtTheDefaultSize) {
  struct Case {
    const char* name;
    std::function<void(testing::ShownFrame&)> reach;
    const char* content;  // the page's content, whose free room above and below is compared
  };
  const Case cases[] = {
      {"setup", [](testing::ShownFrame&) {}, "homeContent"},
      {"running", [](testing::ShownFrame& shown) { click(shown, "startButton"); }, "homeContent"},
      {"completed, ringing",
       [](testing::ShownFrame& shown) {
         shown.frame.timer->add(TimerStarted{.totalTargetMinutes = 1, .settings = AppSettings({.focusDurationMinutes = 1})});
         FakeTime::settle();
         shown.frame.time->advance(1min);
       },
       "homeContent"},
      {"history, empty", [](testing::ShownFrame& shown) { click(shown, "openHistoryButton"); }, "historyColumn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ShownFrame shown;
    shown.frame.settings->add(SettingsRequested{});
    FakeTime::settle();
    const int pageAtDefaultSize = shown.navigator->height();
    shown.root->resize(1920, 1200);  // a maximised window on a large screen
    c.reach(shown);
    // The ring grows with the window's height, and the content with it, over a few passes.
    for (int pass = 0; pass < 4; ++pass) QCoreApplication::processEvents();
    const QWidget* content = shown.navigator->currentPage()->findChild<QWidget*>(c.content);
    ASSERT_NE(content, nullptr);
    const QWidget& area = *content->parentWidget();

    EXPECT_EQ(unseenParts(*shown.root), std::vector<std::string>{});
    if (std::string(c.content) == "homeContent") {
      EXPECT_GE(content->height(), pageAtDefaultSize) << "as at the default size, or taller for a larger ring";
      EXPECT_NEAR(content->x(), area.width() - content->geometry().right() - 1, 1);
      EXPECT_NEAR(content->y(), area.height() - content->geometry().bottom() - 1, 1) << "in the middle";
      EXPECT_GT(content->y(), 0);
    } else {
      const auto [top, bottom] = extentOfChildren(*content, area);
      EXPECT_GT(top, 100);
      // Margins of their own (a little more below the content than above it) aside.
      EXPECT_NEAR(top, area.height() - bottom, 16) << "in the middle";
    }
  }
}


}  // namespace
}  // namespace kestrow
