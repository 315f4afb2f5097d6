#include "features/history/presentation/pages/history_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <vector>

#include "app/history_follower.h"
#include "app/shown_frame.h"
#include "core/navigation/routes.h"
#include "features/history/domain/usecases/export_history.h"
#include "features/history/presentation/widgets/focus_chart.h"
#include "features/history/presentation/widgets/trim_focus_dialog.h"
#include "platform/ui/numeric_field.h"
#include "features/settings/presentation/pages/settings_page.h"
#include "platform/ui/button_base.h"
#include "platform/ui/confirmation_dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/snack_bar_host.h"

namespace kestrow {
namespace {

using testing::FakeTime;

// A phase on the UTC clock the frame's history counts days in; the frame's "now" is Monday
// 2 March 2026, 09:00.
PhaseRecord phase(const char* start, SessionPhaseType type, std::int64_t secondsRun, PhaseOutcome outcome,
                  const char* session) {
  // The text names no zone, so it parses as local time. Taking only its date and time and
  // rebuilding them in UTC keeps the moment the same whatever zone the machine is in.
  const auto at = QDateTime::fromString(QString::fromLatin1(start), Qt::ISODate);
  const QDateTime begin(at.date(), at.time(), QTimeZone::utc());
  // The planned length follows from the type, while the end follows from the seconds that really
  // ran, so a phase cut short ends early. Milliseconds times 1000 give the microseconds that
  // DateTime holds.
  return PhaseRecord{
      .sessionId = session,
      .type = type,
      .plannedSeconds = type == SessionPhaseType::focus ? 1500 : 300,
      .start = platform::DateTime{begin.toMSecsSinceEpoch() * 1000, false},
      .startOffsetSeconds = 0,
      .end = platform::DateTime{begin.addSecs(secondsRun).toMSecsSinceEpoch() * 1000, false},
      .endOffsetSeconds = 0,
      .secondsRun = secondsRun,
      .outcome = outcome,
  };
}

// Eight phases, oldest first, in five sessions. The figures expected below are worked out from
// these, and the first has to stay the one that is too old for the chart, because the empty
// history test uses it alone.
std::vector<PhaseRecord> seeded() {
  using enum PhaseOutcome;
  constexpr auto focus = SessionPhaseType::focus;
  return {
      phase("2026-02-16T10:00", focus, 1500, completed, "old"),  // 14 days back: just off the chart
      phase("2026-02-28T10:00", focus, 1500, completed, "sat"),
      phase("2026-02-28T10:30", focus, 1500, completed, "sat"),
      phase("2026-03-01T10:00", focus, 1500, completed, "sun"),
      phase("2026-03-02T07:00", focus, 1500, completed, "mon"),
      phase("2026-03-02T07:25", SessionPhaseType::breakTime, 300, completed, "mon"),
      phase("2026-03-02T07:30", focus, 600, stopped, "mon"),
      phase("2026-03-02T08:00", focus, 59, replaced, "mon2"),
  };
}

// A shown window whose repository already holds the given phases, with the settings requested and
// settled before a test starts. Without phases the history is empty.
struct HistoryFrame : testing::ShownFrame {
  explicit HistoryFrame(std::vector<PhaseRecord> phases = {}) {
    frame.historyRepository->phases = std::move(phases);
    frame.settings->add(SettingsRequested{});
    FakeTime::settle();
  }

  // Goes in by the home page's button, so it works only while the home page is current. Gives null
  // if the click led to some other page.
  HistoryPage* open() {
    QTest::mouseClick(navigator->currentPage()->findChild<QAbstractButton*>("openHistoryButton"),
                      Qt::LeftButton);
    FakeTime::settle();
    return page();
  }
  HistoryPage* page() const { return dynamic_cast<HistoryPage*>(navigator->currentPage()); }
  // Looks only inside the current page, so a widget of the same name on a page lower in the stack
  // isn't picked up. A missing widget is recorded with EXPECT, since ASSERT can't be used in a
  // function that returns a value.
  template <typename T = QWidget>
  T* find(const char* name) const {
    auto* found = navigator->currentPage()->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // The cards share their label names, so the card is found first and the label within it.
  QString text(const char* card, const char* label) const {
    return find(card)->findChild<QLabel*>(label)->text();
  }
  // A widget counts as visible only when its ancestors are shown too, which is why these tests
  // need a window on screen.
  bool shows(const char* name) const { return find(name)->isVisible(); }
  platform::SnackBarHost* snackBar() const { return platform::SnackBarHost::of(navigator->currentPage()); }
  void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }
  // Also ends what was left to end later, as an answered question.
  static void settle() {
    FakeTime::settle();
    // Deletions asked for with deleteLater normally wait for control to return to an event loop,
    // and a test has none running, so they are sent by hand. Without this an answered dialog would
    // still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// A day of the chart shows the kit's ring for the keyboard only: a click leaves none, not even
// after the window has been away and comes back; the arrows show it, and a click takes it away.
TEST(HistoryPage, AChartDayShowsItsRingForTheKeyboardOnly) {
  HistoryFrame app(seeded());
  ASSERT_NE(app.open(), nullptr);
  app.root->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app.root.get()));
  const auto& bars = app.find<FocusChart>("focusChart")->bars();
  ASSERT_EQ(bars.size(), 14u);

  QTest::mouseClick(bars[5], Qt::LeftButton);
  ASSERT_TRUE(bars[5]->hasFocus());
  EXPECT_FALSE(bars[5]->showsFocusRing()) << "clicked";
  QWidget elsewhere;
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
  app.root->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app.root.get()));
  ASSERT_TRUE(bars[5]->hasFocus());
  EXPECT_FALSE(bars[5]->showsFocusRing()) << "the window came back";

  QTest::keyClick(bars[5], Qt::Key_Right);
  ASSERT_TRUE(bars[6]->hasFocus());
  EXPECT_TRUE(bars[6]->showsFocusRing()) << "walked to by the arrows";
  QTest::mouseClick(bars[6], Qt::LeftButton);
  EXPECT_FALSE(bars[6]->showsFocusRing()) << "clicked while it showed the ring";
}

TEST(HistoryPage, ShowsTodayTheWeekTheStreakAndTheLastTwoWeeks) {
  HistoryFrame app(seeded());
  ASSERT_NE(app.open(), nullptr);
  ASSERT_TRUE(app.shows("historyFigures"));
  EXPECT_FALSE(app.shows("historyEmpty"));
  EXPECT_FALSE(app.shows("historyNotice"));

  // 25 + 10 minutes and 59 seconds of focus; the stopped and replaced phases count as time, not
  // as completed phases. The week began today, a Monday.
  EXPECT_EQ(app.text("todayCard", "figureValue"), "35 min");
  // Focus today is 1500 + 600 + 59 = 2159 seconds, which is 35 minutes with the odd 59 seconds
  // dropped. Only the 07:00 phase ran to its end.
  EXPECT_EQ(app.text("todayCard", "figureDetail"), "1 focus phase completed");
  EXPECT_EQ(app.text("weekCard", "figureValue"), "35 min");
  // 28 February, 1 March and 2 March follow one another; 16 February is cut off from them by days
  // without focus.
  EXPECT_EQ(app.text("streakCard", "figureValue"), "3 days");

  auto* chart = app.find<FocusChart>("focusChart");
  const auto& bars = chart->bars();
  // Fourteen days ending today: 17 to 28 February are twelve, and 1 and 2 March make up the rest.
  // Days without focus have a bar too.
  ASSERT_EQ(bars.size(), 14u);
  EXPECT_EQ(bars.front()->day(), QDate(2026, 2, 17));
  EXPECT_EQ(bars.back()->day(), QDate(2026, 3, 2));
  struct Bar {
    std::size_t index;
    const char* says;
  };
  // An index is the number of days after 17 February, so 11 is the 28th, where two phases of 25
  // minutes make 50.
  for (const Bar& bar :
       {Bar{0, "Tuesday 17 February: 0 minutes of focus"},
        Bar{11, "Saturday 28 February: 50 minutes of focus"}, Bar{12, "Sunday 1 March: 25 minutes of focus"},
        Bar{13, "Monday 2 March: 35 minutes of focus"}}) {
    EXPECT_EQ(bars[bar.index]->accessibleName(), bar.says);
    EXPECT_EQ(bars[bar.index]->toolTip(), bar.says);
  }
  // A single minute takes the singular form, which none of the seeded days would show.
  EXPECT_EQ(FocusChart::describe(QDate(2026, 12, 14), 1), "Monday 14 December: 1 minute of focus");

  // Tab stops at today's bar; the arrows, Home and End walk the days, and the ends stay put.
  // Tab then comes back to the day last walked to.
  const auto focusedBar = [&bars]() -> int {
    for (std::size_t index = 0; index < bars.size(); ++index) {
      if (bars[index]->hasFocus()) return static_cast<int>(index);
    }
    return -1;
  };
  // Counts the bars that Tab can reach. There should be one at a time, so that the chart is a
  // single stop and not fourteen.
  const auto tabStops = [&bars] {
    int stops = 0;
    for (auto* bar : bars) stops += bar->focusPolicy() == Qt::StrongFocus ? 1 : 0;
    return stops;
  };
  EXPECT_EQ(tabStops(), 1);
  EXPECT_EQ(bars[13]->focusPolicy(), Qt::StrongFocus);
  app.find<QAbstractButton>("exportButton")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(focusedBar(), 13);
  // The steps run in order, each starting from the bar the one before left focused. Right on the
  // last bar and Left on the first stay put, and the final Left leaves bar 12, the one Tab must
  // come back to below.
  for (const auto& [key, expected] : std::vector<std::pair<Qt::Key, int>>{{Qt::Key_Right, 13},
                                                                          {Qt::Key_Left, 12},
                                                                          {Qt::Key_Home, 0},
                                                                          {Qt::Key_Left, 0},
                                                                          {Qt::Key_End, 13},
                                                                          {Qt::Key_Left, 12}}) {
    QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(focusedBar(), expected) << key;
  }
  EXPECT_EQ(tabStops(), 1);
  app.find<QAbstractButton>("exportButton")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(focusedBar(), 12);

  // Today's two sessions, each in one row, with how it ended when it did not run out.
  std::vector<QString> rows;
  // Sessions of earlier days are in the repository too, but only those of 2 March may have a row.
  for (auto* row : app.find("sessionsCard")->findChildren<QWidget*>("sessionRow")) {
    rows.push_back(row->findChild<QLabel*>("sessionTime")->text() + " | " +
                   row->findChild<QLabel*>("sessionDetail")->text());
  }
  // The first session runs from 07:00 to the end of its last phase, 07:30 plus 600 seconds, and
  // its focus is 25 + 10 minutes without the break. The second lasted 59 seconds, so it starts and
  // ends in the same minute and has 0 minutes of focus.
  EXPECT_EQ(rows, (std::vector<QString>{
                      "7:00 AM – 7:40 AM | 2 focus phases · 1 break · 35 min of focus · stopped",
                      "8:00 AM – 8:00 AM | 1 focus phase · 0 min of focus · replaced by a new session",
                  }));
  EXPECT_FALSE(app.shows("noSessionsToday"));
}

// The minutes a figure ("1 h 35 min") or a session line ("... · 2 min of focus · ...") says.
std::int64_t minutesIn(const QString& text) {
  QString figure = text;
  for (const QString& part : text.split(QStringLiteral(" · "))) {
    if (part.endsWith(QStringLiteral(" of focus"))) figure = part.chopped(9);
  }
  const auto match = QRegularExpression(QStringLiteral("^(?:(\\d+) h)? ?(?:(\\d+) min)?$")).match(figure);
  EXPECT_TRUE(match.hasMatch()) << text.toStdString();
  return match.captured(1).toLongLong() * 60 + match.captured(2).toLongLong();
}

// Every figure counts focus the same way: each session's seconds summed, then rounded down to
// whole minutes once, and the day, the week and the chart adding those minutes. So today's
// session lines add up to Today, This week and today's bar, whatever seconds they hold.
TEST(HistoryPage, TodaysSessionLinesAddUpToTodayAndTheWeek) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::int64_t>> sessions;  // the focus seconds of each phase, by session
    const char* today;
  };
  const Case cases[] = {
      {"two sessions under a minute each", {{40}, {40}}, "0 min"},
      {"one second short of a minute, and one over", {{59}, {61}}, "1 min"},
      {"the phases of one session are summed first", {{40, 40}}, "1 min"},
      {"a minute exactly", {{60}}, "1 min"},
      {"nothing counted", {{0}}, "0 min"},
      {"a second short of an hour, and one over", {{3599}, {3601}}, "1 h 59 min"},
      {"three sessions of 119 s", {{119}, {119}, {119}}, "3 min"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PhaseRecord> phases;
    QDateTime at(QDate(2026, 3, 2), QTime(6, 0), QTimeZone::utc());
    int number = 0;
    for (const auto& session : c.sessions) {
      const std::string id = "session " + std::to_string(++number);
      for (const std::int64_t seconds : session) {
        phases.push_back(phase(at.toString(Qt::ISODate).left(16).toLatin1().constData(), SessionPhaseType::focus,
                               seconds, PhaseOutcome::stopped, id.c_str()));
        at = at.addSecs(seconds + 60);
      }
    }
    HistoryFrame app(phases);
    app.open();
    std::int64_t lines = 0;
    const auto rows = app.find("sessionsCard")->findChildren<QWidget*>("sessionRow");
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(c.sessions.size()));
    for (auto* row : rows) lines += minutesIn(row->findChild<QLabel*>("sessionDetail")->text());
    EXPECT_EQ(app.text("todayCard", "figureValue"), c.today);
    EXPECT_EQ(minutesIn(app.text("todayCard", "figureValue")), lines);
    EXPECT_EQ(minutesIn(app.text("weekCard", "figureValue")), lines) << "the week began today";
    EXPECT_EQ(app.find<FocusChart>("focusChart")->bars().back()->accessibleName(),
              FocusChart::describe(QDate(2026, 3, 2), lines));
  }
}

// A session's row says what the person did with its phases: its long breaks beside its breaks,
// how many focus phases and breaks were skipped (a skipped last phase among them, not as how the
// session ended),
// and what its phases were extended by, all together. Skipped and extended focus counts what it
// ran; no break is focus.
TEST(HistoryPage, ASessionRowSaysWhatWasSkippedExtendedAndTakenAsALongBreak) {
  using enum PhaseOutcome;
  constexpr auto focus = SessionPhaseType::focus;
  constexpr auto breakTime = SessionPhaseType::breakTime;
  struct Phase {
    SessionPhaseType type;
    std::int64_t run;
    PhaseOutcome outcome;
    bool longBreak = false;
    std::int64_t added = 0;
  };
  struct Case {
    const char* name;
    std::vector<Phase> phases;
    const char* row;
  };
  const Case cases[] = {
      {"a skipped break, an extended focus phase and a long break",
       {{focus, 1500, completed},
        {breakTime, 60, skipped},
        {focus, 1800, completed, false, 300},
        {breakTime, 900, completed, true},
        {focus, 420, skipped}},
       "7:00 AM – 8:18 AM | 3 focus phases · 1 break · 1 long break · 1 h 2 min of focus · 1 focus phase skipped · "
       "1 break skipped · extended by 5 min"},
      {"a long break alone, extended twice, then stopped",
       {{focus, 1500, completed}, {breakTime, 1500, stopped, true, 600}},
       "7:00 AM – 7:50 AM | 1 focus phase · 1 long break · 25 min of focus · extended by 10 min · stopped"},
      {"long breaks and breaks, counted apart",
       {{focus, 60, completed}, {breakTime, 60, completed}, {focus, 60, completed}, {breakTime, 60, completed, true},
        {focus, 60, completed}, {breakTime, 60, completed}, {focus, 60, completed}, {breakTime, 60, completed, true}},
       "7:00 AM – 7:08 AM | 4 focus phases · 2 breaks · 2 long breaks · 4 min of focus"},
      {"a focus phase skipped at once", {{focus, 0, skipped}}, "7:00 AM – 7:00 AM | 1 focus phase · 0 min of focus · 1 focus phase skipped"},
      {"breaks skipped, a long one among them",
       {{focus, 60, completed}, {breakTime, 10, skipped}, {focus, 60, completed}, {breakTime, 20, skipped, true}},
       "7:00 AM – 7:02 AM | 2 focus phases · 1 break · 1 long break · 2 min of focus · 2 breaks skipped"},
      {"extended by less than a minute",
       {{focus, 1530, completed, false, 30}},
       "7:00 AM – 7:25 AM | 1 focus phase · 25 min of focus · extended by 30 s"},
      {"extended by over an hour",
       {{focus, 5400, replaced, false, 3900}},
       "7:00 AM – 8:30 AM | 1 focus phase · 1 h 30 min of focus · extended by 1 h 5 min · replaced by a new session"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PhaseRecord> phases;
    QDateTime at(QDate(2026, 3, 2), QTime(7, 0), QTimeZone::utc());
    for (const Phase& p : c.phases) {
      PhaseRecord made = phase(at.toString(Qt::ISODate).left(19).toLatin1().constData(), p.type, p.run, p.outcome, "s");
      made.longBreak = p.longBreak;
      made.secondsAdded = p.added;
      phases.push_back(made);
      at = at.addSecs(p.run);
    }
    HistoryFrame app(phases);
    ASSERT_NE(app.open(), nullptr);
    const auto rows = app.find("sessionsCard")->findChildren<QWidget*>("sessionRow");
    ASSERT_EQ(rows.size(), 1);
    const QString time = rows[0]->findChild<QLabel*>("sessionTime")->text();
    const QString detail = rows[0]->findChild<QLabel*>("sessionDetail")->text();
    EXPECT_EQ((time + " | " + detail).toStdString(), c.row);
    // A screen reader hears the same, its parts apart.
    EXPECT_EQ(rows[0]->accessibleName(), time + ": " + QString(detail).replace(" · ", ", "));
  }
}

// A session's row, and each of its phases once it is open for fixing, say what was left out,
// trimmed and the time away; the screen reader hears the same.
TEST(HistoryPage, ARowSaysWhatWasLeftOutTrimmedAndTheTimeAway) {
  using enum PhaseOutcome;
  constexpr auto focus = SessionPhaseType::focus;
  constexpr auto breakTime = SessionPhaseType::breakTime;
  struct Phase {
    SessionPhaseType type;
    std::int64_t run;
    bool leftOut = false;
    std::int64_t trimmed = 0;
    std::int64_t away = 0;
  };
  struct Case {
    const char* name;
    std::vector<Phase> phases;
    const char* row;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"paused 12 min while away", {{focus, 1500, false, 0, 720}},
       "1 focus phase · 25 min of focus · away 12 min", {"7:00 AM – 7:37 AM · focus 25 min · away 12 min"}},
      {"trimmed to 20 min", {{focus, 1500, false, 300}},
       "1 focus phase · 20 min of focus", {"7:00 AM – 7:25 AM · focus 25 min · trimmed to 20 min"}},
      {"one of two left out, trimmed before",
       {{focus, 1500, true, 300}, {breakTime, 300}},
       "1 focus phase · 1 break · 0 min of focus · 1 phase left out",
       {"7:00 AM – 7:25 AM · focus 25 min · trimmed to 20 min · left out", "7:25 AM – 7:30 AM · break 5 min"}},
      {"the whole session left out, away during its break",
       {{focus, 1500, true}, {breakTime, 300, true, 0, 40}},
       "1 focus phase · 1 break · 0 min of focus · away 40 s · left out",
       {"7:00 AM – 7:25 AM · focus 25 min · left out", "7:25 AM – 7:30 AM · break 5 min · away 40 s · left out"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PhaseRecord> phases;
    QDateTime at(QDate(2026, 3, 2), QTime(7, 0), QTimeZone::utc());
    for (const Phase& p : c.phases) {
      PhaseRecord made = phase(at.toString(Qt::ISODate).left(19).toLatin1().constData(), p.type, p.run, completed, "s");
      made.leftOut = p.leftOut;
      made.secondsTrimmed = p.trimmed;
      made.secondsAway = p.away;
      if (p.type == focus) made.end = made.end.add(std::chrono::seconds(p.away));
      phases.push_back(made);
      at = at.addSecs(p.run + (p.type == focus ? p.away : 0));
    }
    HistoryFrame app(phases);
    ASSERT_NE(app.open(), nullptr);
    auto rows = app.find("sessionsCard")->findChildren<QWidget*>("sessionRow");
    ASSERT_EQ(rows.size(), 1);
    const QString detail = rows[0]->findChild<QLabel*>("sessionDetail")->text();
    EXPECT_EQ(detail.toStdString(), c.row);
    EXPECT_TRUE(rows[0]->accessibleName().endsWith(QString(detail).replace(" · ", ", "))) << rows[0]->accessibleName().toStdString();
    EXPECT_EQ(rows[0]->findChildren<QLabel*>("phaseLine").size(), 0) << "shown only for fixing";
    app.click(rows[0]->findChild<QAbstractButton*>("fixRecordButton"));
    rows = app.find("sessionsCard")->findChildren<QWidget*>("sessionRow");
    ASSERT_EQ(rows.size(), 1);
    const auto lines = rows[0]->findChildren<QLabel*>("phaseLine");
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.lines.size()));
    for (std::size_t index = 0; index < c.lines.size(); ++index) {
      EXPECT_EQ(lines[static_cast<qsizetype>(index)]->text().toStdString(), c.lines[index]);
    }
  }
}

// Fixing today's sessions: a phase left out and counted again, trimmed, the whole session left
// out, each said in a message that undoes it (by its button or Ctrl+Z), and the totals following.
// A trim beyond what the phase ran is not taken, and nothing is ever deleted.
TEST(HistoryPage, FixesAPhaseOrASessionAndUndoesEachFix) {
  HistoryFrame app(seeded());
  ASSERT_NE(app.open(), nullptr);
  auto& kept = app.frame.historyRepository->phases;
  const std::size_t count = kept.size();
  const auto row = [&]() {
    const auto rows = app.find("sessionsCard")->findChildren<QWidget*>("sessionRow");
    EXPECT_EQ(rows.size(), 2);
    return rows.isEmpty() ? nullptr : rows.front();
  };
  const auto buttons = [&](const char* name) { return row()->findChildren<QAbstractButton*>(name); };
  const auto today = [&] { return app.text("todayCard", "figureValue").toStdString(); };
  const auto undoFromMessage = [&] {
    auto* action = app.snackBar()->snackBar()->actionButton();
    ASSERT_TRUE(action->isVisible());
    EXPECT_EQ(action->text(), "Undo");
    app.click(action);
  };
  ASSERT_EQ(today(), "35 min");
  app.click(row()->findChild<QAbstractButton*>("fixRecordButton"));
  ASSERT_EQ(buttons("leaveOutButton").size(), 3);
  ASSERT_EQ(buttons("trimFocusButton").size(), 2) << "a break has no focus to trim";

  // The first focus phase left out, and counted again by undoing it.
  app.click(buttons("leaveOutButton")[0]);
  EXPECT_TRUE(kept[4].leftOut);
  EXPECT_EQ(today(), "10 min");
  EXPECT_EQ(app.snackBar()->message(), "The focus phase of 7:00 AM is left out of the totals.");
  ASSERT_EQ(buttons("countAgainButton").size(), 1);
  EXPECT_EQ(buttons("countAgainButton")[0]->accessibleName(), "Count the focus phase of 7:00 AM again");
  undoFromMessage();
  EXPECT_FALSE(kept[4].leftOut);
  EXPECT_EQ(today(), "35 min");
  EXPECT_EQ(buttons("countAgainButton").size(), 0);

  // Trimmed to 20 minutes in the dialog, and put back with Ctrl+Z.
  app.click(buttons("trimFocusButton")[0]);
  auto* dialog = app.root->findChild<TrimFocusDialog*>("trimFocusDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->field()->text(), "25");
  EXPECT_TRUE(dialog->field()->hasFocus());
  dialog->field()->setText("26");
  EXPECT_FALSE(dialog->trimButton()->isEnabled()) << "more than it ran";
  dialog->field()->setText("20");
  ASSERT_TRUE(dialog->trimButton()->isEnabled());
  app.click(dialog->trimButton());
  EXPECT_EQ(kept[4].secondsTrimmed, 300);
  EXPECT_EQ(today(), "30 min");
  EXPECT_EQ(app.snackBar()->message(), "The focus phase of 7:00 AM is trimmed to 20 min.");
  QTest::keyClick(app.page(), Qt::Key_Z, Qt::ControlModifier);
  app.settle();
  EXPECT_EQ(kept[4].secondsTrimmed, 0);
  EXPECT_EQ(today(), "35 min");

  // Trimmed to nothing, then cancelled with Escape: nothing changes.
  app.click(buttons("trimFocusButton")[1]);
  dialog = app.root->findChild<TrimFocusDialog*>("trimFocusDialog");
  ASSERT_NE(dialog, nullptr);
  QTest::keyClick(dialog->field(), Qt::Key_Escape);
  app.settle();
  EXPECT_EQ(kept[6].secondsTrimmed, 0);
  EXPECT_EQ(app.page()->isVisible(), true) << "Escape was the dialog's, not the page's";

  // The break left out, then the whole session; the undo puts back each phase as it was.
  app.click(buttons("leaveOutButton")[1]);
  ASSERT_TRUE(kept[5].leftOut);
  app.click(row()->findChild<QAbstractButton*>("leaveSessionOutButton"));
  EXPECT_TRUE(kept[4].leftOut && kept[5].leftOut && kept[6].leftOut);
  EXPECT_FALSE(kept[7].leftOut) << "another session";
  EXPECT_EQ(today(), "0 min");
  EXPECT_EQ(app.snackBar()->message(), "The session is left out of the totals.");
  ASSERT_NE(row()->findChild<QAbstractButton*>("countSessionAgainButton"), nullptr);
  undoFromMessage();
  EXPECT_FALSE(kept[4].leftOut);
  EXPECT_TRUE(kept[5].leftOut) << "left out before the session was";
  EXPECT_FALSE(kept[6].leftOut);
  EXPECT_EQ(today(), "35 min");
  EXPECT_EQ(kept.size(), count) << "nothing deleted";
}

// Fixed from the keyboard, the control pressed is built again in its new state and keeps the
// focus, with its ring: the focus neither moves on to the window's buttons nor is lost.
TEST(HistoryPage, TheKeyboardStaysOnTheControlItFixedWith) {
  HistoryFrame app(seeded());
  ASSERT_NE(app.open(), nullptr);
  app.root->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app.root.get()));
  const auto focused = [] { return qobject_cast<platform::ButtonBase*>(QApplication::focusWidget()); };
  auto* toggle = app.find("sessionsCard")->findChild<platform::ButtonBase*>("fixRecordButton");
  toggle->setFocus(Qt::TabFocusReason);
  QTest::keyClick(toggle, Qt::Key_Space);
  app.settle();
  ASSERT_NE(focused(), nullptr);
  EXPECT_EQ(focused()->objectName(), "fixRecordButton");
  EXPECT_EQ(focused()->text(), "Done");
  EXPECT_TRUE(focused()->showsFocusRing());
  QTest::keyClick(focused(), Qt::Key_Tab);
  ASSERT_NE(focused(), nullptr);
  ASSERT_EQ(focused()->objectName(), "leaveOutButton");
  // Meanwhile the focus never passes through anything outside the sessions (the window's buttons).
  QWidget* sessions = app.find("sessionsCard");
  std::vector<QString> elsewhere;
  const auto watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
    if (now != nullptr && now != sessions && !sessions->isAncestorOf(now)) elsewhere.push_back(now->objectName());
  });
  QTest::keyClick(focused(), Qt::Key_Space);
  app.settle();
  QObject::disconnect(watch);
  EXPECT_TRUE(elsewhere.empty()) << elsewhere.front().toStdString();
  EXPECT_TRUE(app.frame.historyRepository->phases[4].leftOut);
  ASSERT_NE(focused(), nullptr);
  EXPECT_EQ(focused()->objectName(), "countAgainButton");
  EXPECT_TRUE(focused()->showsFocusRing());
}

// The message outlives the page (it shows on the window): its undo, pressed once the person has
// gone back to the home page, still puts the phase back.
TEST(HistoryPage, AFixCanBeUndoneAfterThePageIsGone) {
  HistoryFrame app(seeded());
  QPointer<HistoryPage> page = app.open();
  ASSERT_NE(page, nullptr);
  app.click(app.find("sessionsCard")->findChild<QAbstractButton*>("fixRecordButton"));
  app.click(app.find("sessionsCard")->findChildren<QAbstractButton*>("leaveOutButton")[0]);
  ASSERT_TRUE(app.frame.historyRepository->phases[4].leftOut);
  auto* host = app.snackBar();
  QTest::keyClick(page, Qt::Key_Escape);
  app.settle();
  ASSERT_TRUE(page.isNull()) << "the page stayed";
  ASSERT_TRUE(host->isShowing());
  app.click(host->snackBar()->actionButton());
  EXPECT_FALSE(app.frame.historyRepository->phases[4].leftOut);
}

// A fix the history refuses says why, offers no undo, and the page shows the phases as kept.
TEST(HistoryPage, AFixThatFailsSaysWhy) {
  HistoryFrame app(seeded());
  ASSERT_NE(app.open(), nullptr);
  app.click(app.find("sessionsCard")->findChild<QAbstractButton*>("fixRecordButton"));
  app.frame.historyRepository->writeFailure = HistoryProblem{HistoryProblem::Kind::readOnly, "read-only here"};
  app.click(app.find("sessionsCard")->findChildren<QAbstractButton*>("leaveOutButton")[0]);
  EXPECT_FALSE(app.frame.historyRepository->phases[4].leftOut);
  EXPECT_EQ(app.snackBar()->message(), "Couldn't fix the record: read-only here");
  EXPECT_FALSE(app.snackBar()->snackBar()->actionButton()->isVisible());
  EXPECT_EQ(app.text("todayCard", "figureValue"), "35 min");
}

TEST(HistoryPage, FollowsThePhasesThatEndWhileItShows) {
  using namespace std::chrono_literals;
  HistoryFrame app;
  // Declared after the frame, so it is destroyed before the state machines it was given.
  HistoryFollower follower(app.frame.timer, app.frame.history);
  app.frame.timer->add(TimerStarted{30, AppSettings()});
  FakeTime::settle();
  EXPECT_TRUE(std::holds_alternative<HistoryLoading>(app.frame.history->state()))
      << "nothing is read before anyone looks at the history";
  app.open();
  EXPECT_TRUE(app.shows("historyEmpty"));
  // The first focus phase runs out and is recorded, as the session's keeper records it.
  app.frame.historyRepository->phases.push_back(
      phase("2026-03-02T09:00", SessionPhaseType::focus, 1500, PhaseOutcome::completed, "now"));
  // The phase was put in the repository before the clock moves, because the page can only show
  // what is there when the history is read again. The extra second carries the timer past the end
  // of the 25 minute phase.
  app.frame.time->advance(25min + 1s);
  FakeTime::settle();
  ASSERT_EQ(app.frame.timer->state().currentPhaseIndex, 1);
  EXPECT_TRUE(app.shows("historyFigures"));
  EXPECT_EQ(app.text("todayCard", "figureValue"), "25 min");
}

// The page counts its days from the start of the day the preferences choose, and reads again as
// soon as it changes: with 04:00 the phase at 02:30 is Sunday's, not today's.
TEST(HistoryPage, FollowsWhenThePreferencesStartTheDay) {
  HistoryFrame app({phase("2026-03-02T02:30", SessionPhaseType::focus, 600, PhaseOutcome::completed, "night"),
                    phase("2026-03-02T07:00", SessionPhaseType::focus, 1500, PhaseOutcome::completed, "mon")});
  const auto following = followDayStart(app.frame.preferencesBloc, app.frame.history);
  app.open();
  EXPECT_EQ(app.text("todayCard", "figureValue"), "35 min");
  Preferences late;
  late.history.dayStartsAtMinutes = 240;
  app.frame.preferencesBloc->add(PreferencesUpdated{late});
  HistoryFrame::settle();
  EXPECT_EQ(app.text("todayCard", "figureValue"), "25 min");
  app.frame.preferencesBloc->add(PreferencesUpdated{Preferences{}});
  HistoryFrame::settle();
  EXPECT_EQ(app.text("todayCard", "figureValue"), "35 min");
}

TEST(HistoryPage, OpensFromTheHomePageAndGoesBackWithEscape) {
  HistoryFrame app;
  ASSERT_NE(app.open(), nullptr);
  EXPECT_EQ(app.navigator->currentSettings().name, routes::history);
  QTest::keyClick(app.page(), Qt::Key_Escape);
  FakeTime::settle();
  EXPECT_EQ(app.navigator->depth(), 1);
}

TEST(HistoryPage, AnEmptyHistorySaysHowToFillIt) {
  // Only a phase older than the chart: nothing recent to show.
  HistoryFrame app({seeded().front()});
  app.open();
  EXPECT_TRUE(app.shows("historyEmpty"));
  EXPECT_EQ(app.find<QLabel>("emptyTitle")->text(), "No focus time yet");
  EXPECT_FALSE(app.shows("historyFigures"));
  EXPECT_FALSE(app.shows("chartCard"));
}

TEST(HistoryPage, SaysWhyTheHistoryCannotBeRead) {
  HistoryFrame app(seeded());
  // Set before the page opens, since opening it is what reads the history. The kind decides the
  // opening sentence and the text supplies the detail with the version.
  app.frame.historyRepository->failure = HistoryProblem{
      HistoryProblem::Kind::newerVersion, "history.sqlite is version 9; this Kestrow reads up to 1"};
  app.open();
  auto* problem = app.find<QLabel>("historyProblem");
  ASSERT_TRUE(problem->isVisible());
  EXPECT_TRUE(problem->text().startsWith("The history was written by a newer Kestrow."))
      << problem->text().toStdString();
  EXPECT_TRUE(problem->text().contains("version 9")) << problem->text().toStdString();
  // Left to guess the format, a QLabel would render text that looks like markup; plain text shows
  // the message as it is.
  EXPECT_EQ(problem->textFormat(), Qt::PlainText);
}

TEST(HistoryPage, AHistoryThatReadsButCannotBeWrittenShowsItsFiguresAndSaysSo) {
  HistoryFrame app(seeded());
  // This makes only writing fail. Reading still works, so the figures appear with the notice
  // beside them and not a problem in their place.
  app.frame.historyRepository->writeFailure =
      HistoryProblem{HistoryProblem::Kind::readOnly, "history.sqlite can't be written"};
  app.open();
  EXPECT_TRUE(app.shows("historyFigures"));
  EXPECT_EQ(app.text("todayCard", "figureValue"), "35 min");
  ASSERT_TRUE(app.shows("historyNotice"));
  EXPECT_TRUE(app.find<QLabel>("historyNoticeText")->text().startsWith("The history file can't be written"));
}

// Phases that wait to be kept are counted first, then why they wait, whether the history still
// reads (the notice above the figures) or not (the page's problem).
TEST(HistoryPage, SaysHowManyPhasesWaitAndWhy) {
  struct Case {
    const char* name;
    std::optional<HistoryProblem> writeFailure;
    std::optional<HistoryProblem> failure;
    std::int64_t waiting;
    const char* shown;  // the label that says it
    QString starts;
  };
  const Case cases[] = {
      {"locked", HistoryProblem{HistoryProblem::Kind::locked, "in use"}, std::nullopt, 1, "historyNoticeText",
       "1 phase is waiting to be saved; Kestrow saves them, in order, as soon as the history can take them.\n"
       "The history is in use by another program."},
      {"a full disk", HistoryProblem{HistoryProblem::Kind::full, "no room"}, std::nullopt, 3, "historyNoticeText",
       "3 phases are waiting to be saved; Kestrow saves them, in order, as soon as the history can take them.\n"
       "The disk that holds the history is full, so new phases wait until there is room."},
      {"read-only", HistoryProblem{HistoryProblem::Kind::readOnly, "read-only"}, std::nullopt, 0, "historyNoticeText",
       "The history file can't be written, so new phases wait until it can."},
      {"unreadable", std::nullopt, HistoryProblem{HistoryProblem::Kind::unsafe, "a link"}, 2, "historyProblem",
       "2 phases are waiting to be saved; Kestrow saves them, in order, as soon as the history can take them.\n"
       "The history's folder or file isn't safe to use, so Kestrow leaves it alone."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryFrame app(seeded());
    app.frame.historyRepository->writeFailure = c.writeFailure;
    app.frame.historyRepository->failure = c.failure;
    app.frame.historyRepository->waiting = c.waiting;
    app.open();
    auto* label = app.find<QLabel>(c.shown);
    ASSERT_TRUE(label->isVisible());
    EXPECT_TRUE(label->text().startsWith(c.starts)) << label->text().toStdString();
    EXPECT_EQ(label->text().contains("waiting"), c.waiting > 0) << label->text().toStdString();
  }
}

TEST(HistoryPage, ExportWritesEveryPhaseToTheChosenFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  HistoryFrame app(seeded());
  app.open();
  std::optional<QString> answer;
  platform::SaveFileRequest asked;
  platform::setSaveFileChooser([&](QWidget*, const platform::SaveFileRequest& request) {
    asked = request;
    return answer;
  });
  auto* exportButton = app.find<QAbstractButton>("exportButton");

  struct Case {
    const char* name;
    std::optional<QString> path;
    const char* message;  // how the snack bar's message starts; none when nothing is said
  };
  const Case cases[] = {
      {"cancelled", std::nullopt, nullptr},
      {"written", folder.filePath("history.csv"), "History exported to "},
      {"a folder that does not exist", folder.filePath("missing/history.csv"), "Couldn't write "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.snackBar()->hideMessage();
    answer = c.path;
    app.click(exportButton);
    EXPECT_TRUE(asked.suggestedPath.endsWith(".csv"));
    EXPECT_EQ(QFileInfo(asked.suggestedPath).absolutePath(), platform::startFolder())
        << "a folder that exists, never left to the working folder";
    if (c.message == nullptr) {
      EXPECT_FALSE(app.snackBar()->isShowing());
    } else {
      EXPECT_TRUE(app.snackBar()->message().startsWith(c.message)) << app.snackBar()->message().toStdString();
    }
  }
  QFile written(folder.filePath("history.csv"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().toStdString(), historyCsv(seeded()));
  EXPECT_FALSE(QFile::exists(folder.filePath("missing/history.csv")));

  // A history that cannot be read writes nothing.
  app.frame.historyRepository->failure = HistoryProblem{HistoryProblem::Kind::corrupt, "damaged"};
  answer = folder.filePath("unread.csv");
  app.snackBar()->hideMessage();
  app.click(exportButton);
  EXPECT_EQ(app.snackBar()->message(), "Couldn't export the history: damaged");
  EXPECT_FALSE(QFile::exists(folder.filePath("unread.csv")));
  platform::setSaveFileChooser({});
}

// The desktop's dialog leaves the program running: the page may be left, and gone, before the
// answer comes, which then writes nothing and says nothing; and a second press meanwhile asks
// nothing more.
TEST(HistoryPage, ExportAnsweredAfterThePageWentWritesNothing) {
  QTemporaryDir folder;
  HistoryFrame app(seeded());
  app.open();
  int asked = 0;
  const QPointer<QWidget> page = app.page();
  platform::setSaveFileChooser([&](QWidget* parent, const platform::SaveFileRequest&) -> std::optional<QString> {
    ++asked;
    QTest::mouseClick(parent->window()->findChild<QAbstractButton*>("exportButton"), Qt::LeftButton);
    EXPECT_TRUE(app.navigator->pop());
    HistoryFrame::settle();
    EXPECT_TRUE(page.isNull()) << "the page is gone before the answer";
    return folder.filePath("history.csv");
  });
  app.click(app.find<QAbstractButton>("exportButton"));
  platform::setSaveFileChooser({});
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(app.navigator->depth(), 1);
  EXPECT_FALSE(QFile::exists(folder.filePath("history.csv")));
}

// The export is the user's file: a new one gets the user's umask and one replaced keeps its
// permissions; but it never goes through a symbolic link in its place, nor into a folder anyone
// else can write, where a link planted beside it could lead it elsewhere. A refusal says why,
// and nothing there changes.
TEST(HistoryPage, ExportGoesOnlyToAFileOfTheUsersOwn) {
  const mode_t umaskBefore = umask(027);
  HistoryFrame app(seeded());
  app.open();
  std::optional<QString> answer;
  platform::setSaveFileChooser([&](QWidget*, const platform::SaveFileRequest&) { return answer; });
  const auto writeFile = [](const QString& path, const QByteArray& text) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  const auto modeOf = [](const QString& path) {
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0U;
  };
  struct Case {
    const char* name;
    std::function<QString(const QDir&)> make;  // returns the path chosen
    const char* refusal;                       // what the message says after the path; none: written
    mode_t mode = 0;                           // the written file's
  };
  const Case cases[] = {
      {"a new file", [](const QDir& dir) { return dir.filePath("history.csv"); }, nullptr, 0640},
      {"a file of 0600 replaced",
       [&](const QDir& dir) {
         writeFile(dir.filePath("history.csv"), "old");
         EXPECT_EQ(chmod(QFile::encodeName(dir.filePath("history.csv")).constData(), 0600), 0);
         return dir.filePath("history.csv");
       },
       nullptr, 0600},
      {"a link to another file",
       [&](const QDir& dir) {
         writeFile(dir.filePath("thesis.tex"), "months of work");
         EXPECT_TRUE(QFile::link(dir.filePath("thesis.tex"), dir.filePath("history.csv")));
         return dir.filePath("history.csv");
       },
       "it is a symbolic link, which Kestrow did not make; it is left as it is"},
      {"a dangling link",
       [](const QDir& dir) {
         EXPECT_TRUE(QFile::link(dir.filePath("made-through-the-link"), dir.filePath("history.csv")));
         return dir.filePath("history.csv");
       },
       "it is a symbolic link"},
      {"a folder everyone can write",
       [](const QDir& dir) {
         EXPECT_TRUE(dir.mkdir("shared"));
         EXPECT_EQ(chmod(QFile::encodeName(dir.filePath("shared")).constData(), 0777), 0);
         return dir.filePath("shared/history.csv");
       },
       "can be written by other users"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    answer = c.make(QDir(dir.path()));
    const auto entries = [&] {
      QStringList all;
      for (const QString& sub : {QString(), QStringLiteral("shared")}) {
        const QDir folder(sub.isEmpty() ? dir.path() : dir.filePath(sub));
        for (const QString& entry :
             folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
          all << sub + "/" + entry + " " + QString::number(modeOf(folder.filePath(entry)));
        }
      }
      return all.join(' ').toStdString();
    };
    const std::string before = entries();
    app.snackBar()->hideMessage();
    app.click(app.find<QAbstractButton>("exportButton"));
    const std::string said = app.snackBar()->message().toStdString();
    if (c.refusal == nullptr) {
      EXPECT_EQ(said, "History exported to " + answer->toStdString() + ".");
      QFile written(*answer);
      ASSERT_TRUE(written.open(QIODevice::ReadOnly));
      EXPECT_EQ(written.readAll().toStdString(), historyCsv(seeded()));
      EXPECT_EQ(modeOf(*answer), c.mode);
    } else {
      EXPECT_EQ(said.rfind("Couldn't write " + answer->toStdString() + ": ", 0), 0U) << said;
      EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
      EXPECT_EQ(entries(), before) << "nothing made, replaced or removed";
      EXPECT_FALSE(QFileInfo::exists(dir.filePath("made-through-the-link")));
      QFile other(dir.filePath("thesis.tex"));
      if (other.open(QIODevice::ReadOnly)) {
        EXPECT_EQ(other.readAll(), "months of work");
      }
    }
  }
  platform::setSaveFileChooser({});
  umask(umaskBefore);
}

// "Clear history" on the settings page, behind its question.
struct ClearFrame : HistoryFrame {
  using HistoryFrame::HistoryFrame;
  // Goes straight to the route without using the home page's button. Gives null if another page
  // came up.
  SettingsPage* openSettings() {
    navigator->pushNamed(routes::settings);
    FakeTime::settle();
    return dynamic_cast<SettingsPage*>(navigator->currentPage());
  }
  // Clicks the button and gives the question it raised, or null if there is none. The settings
  // page has to be current, and the dialog is looked up as a child of that page.
  platform::ConfirmationDialog* ask() {
    click(find<QAbstractButton>("clearHistoryButton"));
    return navigator->currentPage()->findChild<platform::ConfirmationDialog*>();
  }
};

TEST(ClearHistory, AsksFirstAndCancellingKeepsEverything) {
  ClearFrame app(seeded());
  ASSERT_NE(app.openSettings(), nullptr);
  auto* dialog = app.ask();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->cancelButton()->hasFocus()) << "a stray Return must not confirm";
  // Tab stays inside the question.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(dialog->confirmButton()->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(dialog->cancelButton()->hasFocus());
  // Escape answers the question and leaves the settings page where it is.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // The dialog is deleted later and not at once, so this has to run before looking for it in vain.
  app.settle();
  EXPECT_EQ(app.navigator->currentSettings().name, routes::settings);
  EXPECT_EQ(app.navigator->currentPage()->findChild<platform::ConfirmationDialog*>(), nullptr);
  // The question is asked a second time to try the Cancel button as well; the count below then
  // covers both ways of saying no.
  app.ask();
  app.click(app.navigator->currentPage()->findChild<platform::ConfirmationDialog*>()->cancelButton());
  EXPECT_EQ(app.frame.historyRepository->phases.size(), seeded().size());
}

TEST(ClearHistory, ConfirmingDeletesEveryPhaseAndSaysSo) {
  ClearFrame app(seeded());
  app.openSettings();
  app.click(app.ask()->confirmButton());
  EXPECT_TRUE(app.frame.historyRepository->phases.empty());
  EXPECT_EQ(app.snackBar()->message(), SettingsPage::historyClearedConfirmation());
  // The settings entry is not touched.
  EXPECT_FALSE(app.frame.preferences->entries.contains("app_settings"));
  // The history page now has nothing to show.
  app.navigator->pushNamed(routes::history);
  // Opening the page reads the repository, so this shows the deletion as a user would meet it.
  FakeTime::settle();
  EXPECT_TRUE(app.shows("historyEmpty"));
}

TEST(ClearHistory, AFailedClearSaysWhyAndKeepsThePhases) {
  ClearFrame app(seeded());
  app.openSettings();
  // Set once the settings page is open, so that the clear itself is what meets the problem.
  app.frame.historyRepository->failure =
      HistoryProblem{HistoryProblem::Kind::readOnly, "the folder is read-only"};
  app.click(app.ask()->confirmButton());
  EXPECT_EQ(app.frame.historyRepository->phases.size(), seeded().size());
  EXPECT_EQ(app.snackBar()->message(), "Couldn't clear the history: the folder is read-only");
}

// Whatever message the settings page raises, the snack bar leaves every button of the page in
// sight, at the window's size and at its smallest, however long the message.
TEST(ClearHistory, NoMessageOnTheSettingsPageCoversItsButtons) {
  struct Message {
    const char* name;
    std::function<void(ClearFrame&)> raise;
    QString starts;
  };
  const Message messages[] = {
      {"saved", [](ClearFrame& app) { app.click(app.find<QAbstractButton>("saveButton")); }, "Settings saved."},
      {"cleared", [](ClearFrame& app) { app.click(app.ask()->confirmButton()); }, "History cleared."},
      {"not cleared",
       [](ClearFrame& app) {
         app.frame.historyRepository->failure = HistoryProblem{
             HistoryProblem::Kind::readOnly,
             "the folder /home/someone/.local/share/Kestrow is on a file system mounted read-only, so "
             "nothing in it can be deleted until it is mounted again for writing"};
         app.click(app.ask()->confirmButton());
       },
       "Couldn't clear the history: "},
  };
  for (const QSize size : {QSize(980, 660), QSize(880, 600)}) {
    for (const auto& message : messages) {
      SCOPED_TRACE(std::to_string(size.width()) + " " + message.name);
      ClearFrame app(seeded());
      app.root->resize(size);
      app.openSettings();
      message.raise(app);
      auto* host = app.snackBar();
      ASSERT_TRUE(host->message().startsWith(message.starts)) << host->message().toStdString();
      const QRect bar = host->snackBar()->geometry();
      int buttons = 0;
      for (auto* button : app.navigator->currentPage()->findChildren<QAbstractButton*>()) {
        if (!button->isVisible()) continue;
        ++buttons;
        const QRect place(button->mapTo(host->content(), QPoint(0, 0)), button->size());
        EXPECT_FALSE(bar.intersects(place)) << "the bar covers " << button->objectName().toStdString() << " \""
                                            << button->text().toStdString() << "\"";
      }
      EXPECT_GE(buttons, 2) << "at least the back button and \"Save changes\"";
    }
  }
}

}  // namespace
}  // namespace kestrow
