#include "features/timer/presentation/remote/timer_status_icon.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

#include "features/timer/presentation/bloc/timer_bloc.h"
#include "features/timer/presentation/remote/timer_remote.h"
#include "features/timer/presentation/widgets/circular_progress_timer.h"
#include "support/frame_fixture.h"
#include "support/recording_steering.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using platform::StatusMenuEntry;

// Keeps what the icon was last given, and counts the pictures.
struct FakeStatusIcon final : platform::StatusIcon {
  bool shown = false;
  QString title;
  int pictures = 0;
  QList<QImage> icon;
  QList<StatusMenuEntry> menu;
  std::function<void()> activate;
  std::function<void(int)> choose;

  void setShown(bool value) override { shown = value; }
  void setTitle(const QString& value) override { title = value; }
  void setIcon(std::function<QList<QImage>()> draw) override {
    icon = draw();
    ++pictures;
  }
  void setMenu(const QList<StatusMenuEntry>& entries) override { menu = entries; }
  void setHandlers(std::function<void()> onActivate, std::function<void(int)> onMenuEntry) override {
    activate = std::move(onActivate);
    choose = std::move(onMenuEntry);
  }

  // The labels a panel shows, "-" for a separator.
  QStringList labels() const {
    QStringList shownLabels;
    for (const auto& entry : menu) {
      if (entry.visible) shownLabels.append(entry.separator ? QStringLiteral("-") : entry.label);
    }
    return shownLabels;
  }
};

struct StatusIconFixture : testing::FrameFixture {
  FakeStatusIcon icon;
  int windowShown = 0;
  int quits = 0;
  TimerStatusIcon statusIcon{timer, std::make_shared<TimerRemote>(timer, settings), icon,
                             [this] { ++windowShown; }, [this] { ++quits; }};

  void start(std::int64_t minutes) {
    timer->add(TimerStarted{minutes, AppSettings()});
    testing::FakeTime::settle();
  }
  void pass(std::chrono::milliseconds span) {
    time->advance(span);
    testing::FakeTime::settle();
  }
};

TimerState stateOf(TimerStatus status, SessionPhaseType phase, std::int64_t remaining, std::int64_t total) {
  TimerState state;
  state.status = status;
  state.phases = {SessionPhase{phase, total / 60}};
  state.currentPhaseIndex = status == TimerStatus::completed ? -1 : 0;
  state.remainingSeconds = remaining;
  state.currentPhaseTotalSeconds = total;
  return state;
}

TEST(TimerStatusIcon, TitleSaysThePhaseAndTheTimeAsTheRingShowsIt) {
  using enum TimerStatus;
  const auto focus = SessionPhaseType::focus;
  const auto pause = SessionPhaseType::breakTime;
  const struct {
    TimerState state;
    const char* title;
  } cases[] = {
      {stateOf(running, focus, 720, 1500), "Focus, 12 min left"},
      {stateOf(running, focus, 754, 1500), "Focus, 13 min left"},  // whole minutes, rounded up
      {stateOf(running, focus, 600, 1500), "Focus, 10 min left"},
      {stateOf(running, focus, 599, 1500), "Focus, 09:59 left"},
      {stateOf(running, pause, 192, 300), "Break, 03:12 left"},
      {stateOf(running, focus, -4, 300), "Focus, 00:00 left"},
      {stateOf(paused, focus, 754, 1500), "Paused, focus, 12:34 left"},
      {stateOf(paused, pause, 61, 300), "Paused, break, 01:01 left"},
      {stateOf(paused, focus, 10800, 10800), "Paused, focus, 180:00 left"},
      {stateOf(completed, focus, 0, 0), "Session complete"},
      {TimerState::initial(), ""},
      // Paused by the timer for the person's absence, while they are away and once they are back.
      {stateOf(paused, focus, 754, 1500).copyWith({.awayPause = AwayPause{AwayReason::idle, {}}}),
       "Focus paused while you were away"},
      {stateOf(paused, focus, 754, 1500).copyWith(
           {.awayPause = AwayPause{AwayReason::locked, {}, platform::DateTime{600'000'000, false}}}),
       "Focus paused while you were away"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimerStatusIcon::titleOf(c.state).toStdString(), c.title) << c.state.toString();
  }
}

// Shown from the start to the stop of a session and never at rest; the picture is drawn again only
// when a segment of the ring fills, the menu offers what the session allows.
TEST(TimerStatusIcon, FollowsTheSessionAndRedrawsOnlyWhatChanged) {
  StatusIconFixture f;
  EXPECT_FALSE(f.icon.shown);
  EXPECT_EQ(f.icon.pictures, 0);

  f.start(60);  // focus 25 min: a segment every 25 s
  EXPECT_TRUE(f.icon.shown);
  EXPECT_EQ(f.icon.title, "Focus, 25 min left");
  EXPECT_EQ(f.icon.labels(), QStringList({"Show Kestrow", "Pause session", "-", "Stop session", "-", "Quit"}));
  ASSERT_EQ(f.icon.icon.size(), std::size(TimerStatusIcon::iconSizes));
  for (qsizetype i = 0; i < f.icon.icon.size(); ++i) {
    EXPECT_EQ(f.icon.icon[i].size(), QSize(TimerStatusIcon::iconSizes[i], TimerStatusIcon::iconSizes[i]));
  }
  EXPECT_EQ(f.icon.pictures, 1);
  f.pass(12s);  // under half a segment: the same picture
  EXPECT_EQ(f.icon.pictures, 1);
  f.pass(10s);  // the first segment has filled (the ring rounds: at 12.5 s)
  EXPECT_EQ(f.icon.pictures, 2);
  EXPECT_EQ(f.icon.title, "Focus, 25 min left");

  f.icon.choose(TimerStatusIcon::pauseOrResume);
  testing::FakeTime::settle();
  EXPECT_EQ(f.timer->state().status, TimerStatus::paused);
  EXPECT_EQ(f.icon.title, "Paused, focus, 24:38 left");
  EXPECT_EQ(f.icon.pictures, 3);  // the pause mark
  EXPECT_TRUE(f.icon.labels().contains("Resume session"));
  f.icon.choose(TimerStatusIcon::pauseOrResume);
  testing::FakeTime::settle();
  EXPECT_EQ(f.timer->state().status, TimerStatus::running);

  f.icon.choose(TimerStatusIcon::stopSession);
  testing::FakeTime::settle();
  EXPECT_EQ(f.timer->state().status, TimerStatus::initial);
  EXPECT_FALSE(f.icon.shown);
}

// "Stop alarm" is offered while the bell rings at a phase change, and silences it.
TEST(TimerStatusIcon, OffersStopAlarmWhileTheBellRings) {
  StatusIconFixture f;
  f.start(30);  // focus 25, break 5
  EXPECT_FALSE(f.icon.labels().contains("Stop alarm"));
  f.pass(25min + 1s);
  ASSERT_TRUE(f.audio->isRinging());
  EXPECT_EQ(f.icon.title, "Break, 04:59 left");
  EXPECT_EQ(f.icon.labels(),
            QStringList({"Show Kestrow", "Pause session", "Stop alarm", "-", "Stop session", "-", "Quit"}));
  f.icon.choose(TimerStatusIcon::stopAlarm);
  testing::FakeTime::settle();
  EXPECT_FALSE(f.audio->isRinging());
  EXPECT_FALSE(f.icon.labels().contains("Stop alarm"));
  EXPECT_EQ(f.timer->state().status, TimerStatus::running);

  f.pass(5min);
  EXPECT_EQ(f.timer->state().status, TimerStatus::completed);
  EXPECT_TRUE(f.icon.shown);
  EXPECT_EQ(f.icon.title, "Session complete");
  EXPECT_FALSE(f.icon.labels().contains("Pause session"));

  EXPECT_EQ(f.windowShown, 0);
  f.icon.activate();
  f.icon.choose(TimerStatusIcon::showWindow);
  EXPECT_EQ(f.windowShown, 2);
  f.icon.choose(TimerStatusIcon::quit);
  EXPECT_EQ(f.quits, 1);
}

// With a steering, the menu offers to skip the phase and add five minutes while the session runs
// or is paused, and for a session that waits, to start the phase it waits for in Resume's place
// (the title says it waits); every entry stays in the menu, hidden where it does not apply.
TEST(TimerStatusIcon, MenuStepsTheSessionWhereItCan) {
  using enum TimerStatus;
  const auto focus = SessionPhaseType::focus;
  const auto pause = SessionPhaseType::breakTime;
  const StatusMenuSteering none{};
  const struct {
    const char* name;
    TimerStatus status;
    bool ringing;
    StatusMenuSteering steering;
    QStringList labels;
  } cases[] = {
      {"running", running, false, {.offered = true, .waiting = false, .phase = focus},
       {"Show Kestrow", "Pause session", "Skip phase", "Add 5 minutes", "-", "Stop session", "-", "Quit"}},
      {"paused, ringing", paused, true, {.offered = true, .waiting = false, .phase = pause},
       {"Show Kestrow", "Resume session", "Skip phase", "Add 5 minutes", "Stop alarm", "-", "Stop session", "-", "Quit"}},
      {"waiting for a break", paused, true, {.offered = true, .waiting = true, .phase = pause},
       {"Show Kestrow", "Start break", "Stop alarm", "-", "Stop session", "-", "Quit"}},
      {"waiting for focus", paused, false, {.offered = true, .waiting = true, .phase = focus},
       {"Show Kestrow", "Start focus", "-", "Stop session", "-", "Quit"}},
      {"completed", completed, false, {.offered = true, .waiting = false, .phase = focus},
       {"Show Kestrow", "-", "Stop session", "-", "Quit"}},
      {"running, no steering", running, false, none,
       {"Show Kestrow", "Pause session", "-", "Stop session", "-", "Quit"}},
      {"waiting, no steering", paused, false, {.offered = false, .waiting = true, .phase = focus},
       {"Show Kestrow", "Resume session", "-", "Stop session", "-", "Quit"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStatusIcon icon;
    icon.menu = TimerStatusIcon::menuOf(c.status, c.ringing, c.steering);
    EXPECT_EQ(icon.labels(), c.labels);
    // One shape of menu per steering, whatever shows.
    const auto other = TimerStatusIcon::menuOf(running, false, {.offered = c.steering.offered});
    ASSERT_EQ(icon.menu.size(), other.size());
    for (qsizetype i = 0; i < other.size(); ++i) EXPECT_EQ(icon.menu[i].id, other[i].id);
  }
  EXPECT_EQ(TimerStatusIcon::menuOf(running, true), TimerStatusIcon::menuOf(running, true, none)) << "as without it";

  EXPECT_EQ(TimerStatusIcon::titleOf(stateOf(paused, pause, 300, 300), true), "Waiting for you, break next");
  EXPECT_EQ(TimerStatusIcon::titleOf(stateOf(paused, focus, 1500, 1500), true), "Waiting for you, focus next");

  // Chosen, each asks the timer's steering; the menu of the running icon carries them.
  StatusIconFixture f;
  auto steering = std::make_shared<testing::RecordingSteering>();
  f.timer->setSteering(steering);
  f.start(30);
  EXPECT_EQ(f.icon.labels(),
            QStringList({"Show Kestrow", "Pause session", "Skip phase", "Add 5 minutes", "-", "Stop session", "-", "Quit"}));
  for (const int entry : {TimerStatusIcon::skipPhase, TimerStatusIcon::extendPhase, TimerStatusIcon::startNext}) {
    f.icon.choose(entry);
  }
  EXPECT_EQ(steering->asked, (std::vector<std::string>{"skip", "extend 5", "startNext"}));
  EXPECT_EQ(f.timer->state().status, TimerStatus::running);
}

// The miniature ring reads at every size: the phase colour where the phase has run (clockwise from
// twelve), the track elsewhere, and the pause mark in the middle only when paused.
TEST(TimerStatusIcon, PictureIsTheRingInMiniature) {
  const auto near = [](QRgb pixel, QColor colour) {
    return qAlpha(pixel) > 200 && std::abs(qRed(pixel) - colour.red()) < 40 &&
           std::abs(qGreen(pixel) - colour.green()) < 40 && std::abs(qBlue(pixel) - colour.blue()) < 40;
  };
  for (const int size : TimerStatusIcon::iconSizes) {
    for (const auto phase : {SessionPhaseType::focus, SessionPhaseType::breakTime}) {
      const QColor colour = CircularProgressTimer::phaseColourOf(phase);
      const QImage half = TimerStatusIcon::paint({TimerStatus::running, phase, 30}, size);
      const QImage paused = TimerStatusIcon::paint({TimerStatus::paused, phase, 30}, size);
      const int ringY = size / 2;
      // The ring's stroke at three and nine o'clock, a pixel inside the edge.
      const int right = size - 1 - std::max(1, size / 10);
      const int left = std::max(1, size / 10);
      SCOPED_TRACE(size);
      EXPECT_TRUE(near(half.pixel(right, ringY), colour)) << "three o'clock has run";
      EXPECT_FALSE(near(half.pixel(left, ringY), colour)) << "nine o'clock has not";
      EXPECT_GT(qAlpha(half.pixel(left, ringY)), 60) << "the track shows";
      const int barX = size * 2 / 5;
      EXPECT_TRUE(near(paused.pixel(barX, size / 2), colour)) << "the pause mark's left bar";
      EXPECT_FALSE(near(half.pixel(barX, size / 2), colour)) << "no pause mark while running";
    }
  }
}

// WCAG's relative luminance of a colour, and the contrast ratio of two.
double luminance(QRgb colour) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}
double contrast(QRgb a, QRgb b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The picture as the panel shows it: drawn over the panel's colour.
QImage onPanel(const QImage& picture, QRgb panel) {
  QImage shown(picture.size(), QImage::Format_RGB32);
  shown.fill(panel);
  QPainter painter(&shown);
  painter.drawImage(0, 0, picture);
  return shown;
}

// The strongest contrast against the panel of what lies on the line from `from` to `to` (in
// fractions of the picture's side): where a stroke or its edge crosses it, what makes the stroke
// stand out there.
double strongestAlong(const QImage& shown, QRgb panel, QPointF from, QPointF to) {
  const double side = shown.width();
  double strongest = 1;
  for (int step = 0; step <= 200; ++step) {
    const QPointF at = (from + (to - from) * (step / 200.0)) * side;
    const int x = std::clamp(static_cast<int>(at.x()), 0, shown.width() - 1);
    const int y = std::clamp(static_cast<int>(at.y()), 0, shown.height() - 1);
    strongest = std::max(strongest, contrast(shown.pixel(x, y), panel));
  }
  return strongest;
}

// On light and dark panels alike, the track, the part of the ring that has run and the pause and
// completion marks each stand at least 3:1 against the panel, at every size the panel is offered.
TEST(TimerStatusIcon, TrackAndMarksStandOutOnLightAndDarkPanels) {
  const QRgb panels[] = {0xffffffff, 0xfff0f0f0, 0xff303030, 0xff000000};
  // A line across the ring at `degrees` clockwise from twelve o'clock, from inside it to the edge.
  const auto acrossRing = [](double degrees) {
    const double angle = degrees * std::numbers::pi / 180;
    const QPointF direction(std::sin(angle), -std::cos(angle));
    return std::pair{QPointF(0.5, 0.5) + direction * 0.19, QPointF(0.5, 0.5) + direction * 0.5};
  };
  struct Line {
    const char* what;
    TimerStatus status;
    std::pair<QPointF, QPointF> ends;
  };
  const Line lines[] = {
      {"the run part at half past", TimerStatus::running, acrossRing(45)},
      {"the run part at three o'clock", TimerStatus::running, acrossRing(90)},
      {"the run part at twelve", TimerStatus::running, acrossRing(5)},
      {"the track at nine o'clock", TimerStatus::running, acrossRing(270)},
      {"the track at half to", TimerStatus::running, acrossRing(315)},
      {"the pause mark's right bar", TimerStatus::paused, {QPointF(0.5, 0.5), QPointF(0.69, 0.5)}},
      {"the whole ring once complete", TimerStatus::completed, acrossRing(270)},
      {"the completion tick", TimerStatus::completed, {QPointF(0.39, 0.45), QPointF(0.39, 0.66)}},
  };
  for (const int size : TimerStatusIcon::iconSizes) {
    for (const auto phase : {SessionPhaseType::focus, SessionPhaseType::breakTime}) {
      for (const QRgb panel : panels) {
        for (const auto& line : lines) {
          const int filled = line.status == TimerStatus::completed ? 60 : 30;
          const QImage shown = onPanel(TimerStatusIcon::paint({line.status, phase, filled}, size), panel);
          const double strongest = strongestAlong(shown, panel, line.ends.first, line.ends.second);
          EXPECT_GE(strongest, 3.0) << line.what << ", " << size << " px, "
                                    << (phase == SessionPhaseType::focus ? "focus" : "break") << ", panel #"
                                    << QString::number(panel & 0xffffff, 16).toStdString();
        }
      }
    }
  }
}

}  // namespace
}  // namespace kestrow
