#include "features/timer/presentation/widgets/circular_progress_timer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/utils/time_formatter.h"
#include "features/timer/presentation/widgets/ring_glow.h"
#include "features/timer/presentation/widgets/ring_layout.h"
#include "support/accessibility_recorder.h"

namespace kestrow {
namespace {

const QColor focus(0xFF53B5EA);
const QColor breakGreen(0xFF7ED39A);
const QColor track(0xFF33353A);

// Paints the ring alone on black and reads the colour at the middle of each segment.
std::vector<QColor> segmentColours(const SegmentedCircularProgressPainter& ring, QSize area) {
  QImage image(area, QImage::Format_ARGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  ring.paint(painter, QSizeF(area));
  painter.end();
  const double side = std::min(area.width(), area.height());
  const double radius = side / 2 - ring.strokeWidth / 2;
  std::vector<QColor> colours;
  for (int i = 0; i < 60; ++i) {
    const double angle = i * 2 * std::numbers::pi / 60 - std::numbers::pi / 2 + SegmentedCircularProgressPainter::sweepRadians / 2;
    const int x = static_cast<int>(std::round(area.width() / 2.0 + radius * std::cos(angle)));
    const int y = static_cast<int>(std::round(area.height() / 2.0 + radius * std::sin(angle)));
    colours.push_back(image.pixelColor(x, y));
  }
  return colours;
}

TEST(SegmentedCircularProgressPainter, FillsTheRoundedShareOfSegmentsClockwiseFromTwelve) {
  struct Case {
    std::int64_t remaining;
    std::int64_t total;
    int filled;
  };
  const Case cases[] = {
      {0, 0, 0},     {77, 0, 0},      {120, 120, 0},  {0, 120, 60},  {59, 120, 31},
      {1, 120, 60},  {119, 120, 0},   {-5, 120, 60},  {500, 120, 0}, {750, 1'500, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.remaining) + " of " + std::to_string(c.total));
    const SegmentedCircularProgressPainter ring{CircularProgressTimer::progressOf(c.remaining, c.total),
                                                focus, track, 0.021 * 400};
    EXPECT_EQ(ring.filledSegments(), c.filled);
    const auto colours = segmentColours(ring, QSize(400, 400));
    for (int i = 0; i < 60; ++i) {
      ASSERT_EQ(colours[static_cast<std::size_t>(i)], i < c.filled ? focus : track) << "segment " << i;
    }
  }
}

TEST(SegmentedCircularProgressPainter, AWideAreaKeepsTheRingCentredOnItsHeight) {
  const SegmentedCircularProgressPainter ring{0.5, breakGreen, track, 6};
  const auto colours = segmentColours(ring, QSize(600, 300));
  EXPECT_EQ(colours[0], breakGreen);
  EXPECT_EQ(colours[29], breakGreen);
  EXPECT_EQ(colours[30], track);
  EXPECT_EQ(colours[59], track);

  // Nothing is drawn outside the centred square.
  QImage image(600, 300, QImage::Format_ARGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  ring.paint(painter, QSizeF(600, 300));
  painter.end();
  for (int y = 0; y < 300; y += 10) {
    EXPECT_EQ(image.pixelColor(140, y), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(460, y), QColor(Qt::black));
  }
}

TEST(CircularProgressTimer, ColoursTheRingByPhaseAndPulsesOnlyWhileShown) {
  CircularProgressTimer timer;
  timer.setInputs(300, 300, SessionPhaseType::breakTime, 200);
  EXPECT_EQ(timer.ringPainter().activeColor, breakGreen);
  EXPECT_DOUBLE_EQ(timer.ringPainter().strokeWidth, 0.021 * 200);
  EXPECT_EQ(timer.ringPainter().trackColor, track);
  timer.setInputs(300, 300, SessionPhaseType::completed, 200);
  EXPECT_EQ(timer.ringPainter().activeColor, focus) << "anything but a break is drawn in the focus colour";
  EXPECT_EQ(timer.size(), QSize(200 + 2 * timer.glowMargin(), 200 + 2 * timer.glowMargin()));

  EXPECT_FALSE(timer.pulsing()) << "nothing animates while hidden";
  timer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&timer));
  EXPECT_TRUE(timer.pulsing());
  timer.hide();
  EXPECT_FALSE(timer.pulsing());
}

// The shade of the glow's brightest point over the card at `opacity`, as the screen shows it.
QColor glowOverCard(const QImage& glow, const QColor& card, double opacity) {
  QImage canvas(1, 1, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(card);
  QPainter painter(&canvas);
  painter.setOpacity(opacity);
  painter.drawImage(QPoint(-glow.width() / 2, -glow.height() / 2), glow);
  painter.end();
  return canvas.pixelColor(0, 0);
}

int stepsBetween(const QColor& a, const QColor& b) {
  return std::max(
      {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Over the card of the program's dark theme, the glow pulses from 0.08 to 0.15 of the phase colour and
// back every 4 s. It is drawn in frames of half a second, and while the countdown ticks, each tick
// starts a frame itself, so the glow's own timer wakes the program only between ticks: once a
// second, and twice once the ticks stop (a pause). At every frame the shade moves by a few steps,
// never by a jump, and the screen never strays two levels from the pulse.
TEST(CircularProgressTimer, DrawsThePulseInHalfSecondFramesOneWithEachTick) {
  const QColor card = QColor::fromRgb(0xFF2D2E32);
  for (const auto phase : {SessionPhaseType::focus, SessionPhaseType::breakTime}) {
    SCOPED_TRACE(toString(phase));
    const QImage glow = ringGlowImage(200, CircularProgressTimer::phaseColourOf(phase), 1.0);
    const int distance = stepsBetween(CircularProgressTimer::phaseColourOf(phase), card);
    EXPECT_NEAR(stepsBetween(glowOverCard(glow, card, CircularProgressTimer::glowOpacityAt(0)), card),
                0.08 * distance, 2);
    EXPECT_NEAR(stepsBetween(glowOverCard(glow, card, CircularProgressTimer::glowOpacityAt(2000)), card),
                0.15 * distance, 2);

    std::int64_t now = 0;
    CircularProgressTimer timer;
    timer.setPulseClock([&now] { return now; });
    std::int64_t remaining = 1500;
    timer.setInputs(remaining, 1500, phase, 200);
    // Ticks 0.337 s past each whole second of the pulse clock until 12 s in, then a pause.
    std::int64_t nextTick = 1337;
    std::int64_t glowDue = now + timer.millisecondsToNextGlowFrame(now);
    QColor shown = glowOverCard(glow, card, timer.shownGlowOpacity(now));
    std::int64_t frameStart = 0;
    int glowWakeupsTicking = 0;
    int glowWakeupsPaused = 0;
    for (int event = 0; event < 200; ++event) {
      const bool tick = nextTick <= glowDue && nextTick < 12'000;
      now = tick ? nextTick : glowDue;
      if (now >= 20'000) break;
      if (tick) {
        timer.setInputs(--remaining, 1500, phase, 200);
        nextTick += 1000;
      } else if (now >= 3'000 && now < 12'000) {
        ++glowWakeupsTicking;
      } else if (now >= 13'000) {
        ++glowWakeupsPaused;
      }
      glowDue = now + timer.millisecondsToNextGlowFrame(now);
      // The screen between this moment and the next frame, against the pulse itself: never more
      // than 0.28 s of it away, under two levels of the brightest shade.
      for (std::int64_t t = now; t < glowDue; t += 10) {
        const double behind = std::abs(timer.shownGlowOpacity(now) - CircularProgressTimer::glowOpacityAt(t));
        ASSERT_LE(behind, 0.07 * 280 / 2000 + 1e-9) << "at " << t << " ms";
        ASSERT_LT(behind * distance, 2.0) << "at " << t << " ms";
      }
      const QColor next = glowOverCard(glow, card, timer.shownGlowOpacity(now));
      if (next != shown || now - frameStart >= 500) {
        if (now >= 3'000) {
          EXPECT_NEAR(now - frameStart, 500, 30) << "a frame ending at " << now << " ms";
        }
        EXPECT_LE(stepsBetween(next, shown), 4) << "the pulse jumps at " << now << " ms";
        shown = next;
        frameStart = now;
      }
    }
    EXPECT_EQ(glowWakeupsTicking, 9) << "from 3 s to 12 s, between the ticks";
    EXPECT_EQ(glowWakeupsPaused, 14) << "from 13 s to 20 s, without ticks";
  }
}

// The ring as the screen shows it over the card, `elapsed` into the pulse.
QImage frameOverCard(CircularProgressTimer& timer, std::int64_t elapsed) {
  timer.setPulseClock([elapsed] { return elapsed; });
  QImage frame(timer.size(), QImage::Format_ARGB32_Premultiplied);
  frame.fill(QColor::fromRgb(0xFF2D2E32));
  timer.render(&frame);
  return frame.convertToFormat(QImage::Format_RGB32);
}

int largestChannelDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      largest = std::max(largest, stepsBetween(a.pixelColor(x, y), b.pixelColor(x, y)));
    }
  }
  return largest;
}

// The recorded frames are the pulse as it was first drawn, each at its exact moment. However the
// pulse is scheduled and drawn, what the screen shows at any of these moments stays within two
// 8-bit levels of them in every channel. (KESTROW_WRITE_GLOW_FRAMES=DIR writes the frames this
// build draws into DIR, to look at them; the recorded ones are not to be replaced by them.)
TEST(CircularProgressTimer, DrawsThePulseAsRecordedWithinTwoLevels) {
  struct Case {
    const char* name;
    std::int64_t remaining;
    std::int64_t total;
    SessionPhaseType phase;
  };
  const Case cases[] = {{"focus", 1000, 1500, SessionPhaseType::focus},
                        {"break", 185, 300, SessionPhaseType::breakTime}};
  const QString written = qEnvironmentVariable("KESTROW_WRITE_GLOW_FRAMES");
  for (const auto& c : cases) {
    CircularProgressTimer timer;
    timer.setInputs(c.remaining, c.total, c.phase, 200);
    timer.resize(timer.sizeHint());
    for (int point = 0; point < 10; ++point) {
      // Ten moments spread over the 4 s of a pulse, none on a whole tenth of a second.
      const std::int64_t elapsed = 130 + 400 * point;
      const QString name = QStringLiteral("%1-%2.png").arg(QLatin1String(c.name)).arg(elapsed);
      SCOPED_TRACE(name.toStdString());
      const QImage frame = frameOverCard(timer, elapsed);
      if (!written.isEmpty()) {
        ASSERT_TRUE(frame.save(written + QLatin1Char('/') + name));
      }
      const QImage recorded(QStringLiteral(KESTROW_GLOW_FRAMES_DIR "/") + name);
      ASSERT_FALSE(recorded.isNull());
      ASSERT_EQ(recorded.size(), frame.size());
      EXPECT_LE(largestChannelDifference(frame, recorded.convertToFormat(QImage::Format_RGB32)), 2);
    }
  }
}

TEST(CircularProgressTimer, DrawsTheGlowBeneathTheRing) {
  CircularProgressTimer timer;
  timer.setInputs(100, 100, SessionPhaseType::focus, 300);
  timer.resize(timer.sizeHint());
  QImage image(timer.size(), QImage::Format_ARGB32);
  image.fill(Qt::black);
  timer.render(&image);
  const int m = timer.glowMargin();
  // Just outside the ring, the glow tints the background towards the focus blue.
  const QColor glow = image.pixelColor(m + 150, m - 4);
  EXPECT_GT(glow.blue(), 0);
  EXPECT_GT(glow.blue(), glow.red());
  // The top segment is drawn over it in the track colour (no progress yet).
  EXPECT_EQ(image.pixelColor(m + 150 + 2, m + 3), track);
}

// The ring's picture is kept between paints; a break that turns long, with the same colour and
// time, still gets its own badge drawn, and the short one's back after it.
TEST(CircularProgressTimer, DrawsTheBadgeOfALongBreakAnew) {
  CircularProgressTimer timer;
  timer.setPulseClock([] { return std::int64_t{0}; });  // the glow stands still
  const double size = 300;
  // Where the badges are, the long one's being the wider.
  const QRect badge = RingLayout::of(size, SessionPhaseType::breakTime, true).badge.toAlignedRect();
  const auto drawnBadge = [&](bool longBreak) {
    timer.setInputs(900, 900, SessionPhaseType::breakTime, size, longBreak);
    timer.resize(timer.sizeHint());
    QImage image(timer.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    timer.render(&image);
    return image.copy(badge.translated(timer.glowMargin(), timer.glowMargin()));
  };
  const QImage shortBreak = drawnBadge(false);
  EXPECT_GT(largestChannelDifference(drawnBadge(true), shortBreak), 100);
  EXPECT_LE(largestChannelDifference(drawnBadge(false), shortBreak), 2);
}

TEST(CircularProgressTimer, SpeaksTheRemainingTimeAsPreciselyAsItShowsIt) {
  struct Case {
    std::int64_t remaining;
    const char* shown;
    const char* spoken;
  };
  const Case cases[] = {
      {1500, "25", "25 minutes remaining"},
      {1441, "25", "25 minutes remaining"},
      {601, "11", "11 minutes remaining"},
      {600, "10", "10 minutes remaining"},
      {599, "09:59", "9 minutes 59 seconds remaining"},
      {300, "05:00", "5 minutes remaining"},
      {61, "01:01", "1 minute 1 second remaining"},
      {60, "01:00", "1 minute remaining"},
      {1, "00:01", "1 second remaining"},
      {0, "00:00", "0 seconds remaining"},
      {-3, "00:00", "0 seconds remaining"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remaining);
    EXPECT_EQ(formatSecondsDynamic(c.remaining), c.shown);
    EXPECT_EQ(CircularProgressTimer::spokenRemaining(c.remaining), c.spoken);
  }
}

TEST(CircularProgressTimer, TellsAssistiveTechnologiesOnlyOfChangesItShows) {
  CircularProgressTimer ring;
  ring.setInputs(1500, 1500, SessionPhaseType::focus, 200);
  ring.show();
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&ring);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::ProgressBar);
  EXPECT_EQ(iface->text(QAccessible::Name), "Focus") << "unnamed by a panel, it names the phase";

  testing::AccessibilityRecorder events;
  ring.setInputs(1499, 1500, SessionPhaseType::focus, 260);  // a tick within the shown minute, and a resize
  ring.repaint();
  EXPECT_TRUE(events.about(&ring, QAccessible::ValueChanged).empty());
  EXPECT_TRUE(events.about(&ring, QAccessible::NameChanged).empty());

  ring.setInputs(1440, 1500, SessionPhaseType::focus, 260);
  const auto changes = events.about(&ring, QAccessible::ValueChanged);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].value, "24 minutes remaining");

  ring.setInputs(300, 300, SessionPhaseType::breakTime, 260);
  const auto renamed = events.about(&ring, QAccessible::NameChanged);
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed[0].name, "Break");
  EXPECT_EQ(iface->text(QAccessible::Value), "5 minutes remaining");

  // A long break is named so, and a change between the two kinds of break is said like any other
  // change of phase; a focus phase is never long.
  ring.setInputs(900, 900, SessionPhaseType::breakTime, 260, true);
  const auto renamedLong = events.about(&ring, QAccessible::NameChanged);
  ASSERT_EQ(renamedLong.size(), 2u);
  EXPECT_EQ(renamedLong[1].name, "Long break");
  EXPECT_EQ(ring.badgeLabel(), "LONG BREAK Phase");
  ring.setInputs(900, 900, SessionPhaseType::breakTime, 260, false);
  EXPECT_EQ(iface->text(QAccessible::Name), "Break");
  EXPECT_EQ(ring.badgeLabel(), "BREAK Phase");
  EXPECT_EQ(events.about(&ring, QAccessible::NameChanged).size(), 3u);
  ring.setInputs(900, 900, SessionPhaseType::focus, 260, true);
  EXPECT_EQ(iface->text(QAccessible::Name), "Focus");
  EXPECT_EQ(ring.badgeLabel(), "FOCUS Session");
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(CircularProgressTimer, ATickRepaintsOnlyWhenTheShownTimeOrTheFilledSegmentsChange) {
  constexpr auto focusPhase = SessionPhaseType::focus;
  constexpr auto breakPhase = SessionPhaseType::breakTime;
  struct Case {
    std::int64_t from;
    std::int64_t to;
    std::int64_t total;
    SessionPhaseType fromPhase;
    SessionPhaseType toPhase;
    bool repaints;
  };
  // A 25-minute phase fills a segment every 25 s (the first at 12.5 s, as the share is rounded);
  // from ten minutes up the time reads in whole minutes, rounded up, below in seconds.
  const Case cases[] = {
      {1499, 1498, 1500, focusPhase, focusPhase, false},  // "25" stays, no segment fills
      {1488, 1487, 1500, focusPhase, focusPhase, true},   // the first segment fills
      {1441, 1440, 1500, focusPhase, focusPhase, true},   // "25" becomes "24"
      {601, 600, 3600, focusPhase, focusPhase, true},     // "11" becomes "10"
      {3599, 3598, 3600, focusPhase, focusPhase, false},  // an hour's phase: "60" stays
      {299, 298, 300, breakPhase, breakPhase, true},      // "04:59" becomes "04:58"
      {300, 300, 300, breakPhase, focusPhase, true},      // the same seconds in the next phase
  };
  CircularProgressTimer ring;
  ring.setInputs(1500, 1500, focusPhase, 200);
  ring.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ring));
  PaintCounter counter(&ring);
  for (const auto& c : cases) {
    ring.setInputs(c.from, c.total, c.fromPhase, 200);
    // Only posted repaint requests are delivered, never the glow's timer, so every paint counted
    // comes from the tick.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    counter.paints = 0;
    ring.setInputs(c.to, c.total, c.toPhase, 200);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    EXPECT_EQ(counter.paints > 0, c.repaints) << c.from << " -> " << c.to << " of " << c.total;
  }
}

// Wholly covered by other windows (as the X server reports it), the ring neither pulses nor draws
// the ticks; it draws the latest of them the moment it can be seen again, and pulses on.
TEST(CircularProgressTimer, RestsWhileCoveredAndIsRightWhenSeenAgain) {
  CircularProgressTimer ring;
  ring.setPulseClock([] { return 0; });
  ring.setInputs(300, 300, SessionPhaseType::focus, 200);
  ring.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ring));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  PaintCounter counter(&ring);

  ring.exposure().setObscured(true);
  EXPECT_FALSE(ring.pulsing());
  for (std::int64_t remaining = 299; remaining > 240; --remaining) {
    ring.setInputs(remaining, 300, SessionPhaseType::focus, 200);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  EXPECT_EQ(counter.paints, 0) << "a minute of ticks drew nothing while covered";

  ring.exposure().setObscured(false);
  EXPECT_TRUE(ring.pulsing());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  EXPECT_EQ(counter.paints, 1) << "seen again, the ring is drawn at once";

  // What it draws is the last tick's: the same as a ring that was never covered.
  CircularProgressTimer fresh;
  fresh.setPulseClock([] { return 0; });
  fresh.setInputs(241, 300, SessionPhaseType::focus, 200);
  fresh.resize(fresh.sizeHint());
  const auto drawn = [](CircularProgressTimer& timer) {
    QImage image(timer.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    timer.render(&image);
    return image;
  };
  EXPECT_EQ(drawn(ring), drawn(fresh));
}

}  // namespace
}  // namespace kestrow
