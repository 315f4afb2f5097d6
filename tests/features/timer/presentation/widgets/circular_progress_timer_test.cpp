#include "features/timer/presentation/widgets/circular_progress_timer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <numbers>

#include "core/utils/time_formatter.h"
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
    const SegmentedCircularProgressPainter ring{CircularProgressTimer::progressOf(c.remaining, c.total), focus, track,
                                                60, 0.021 * 400};
    EXPECT_EQ(ring.filledSegments(), c.filled);
    const auto colours = segmentColours(ring, QSize(400, 400));
    for (int i = 0; i < 60; ++i) {
      ASSERT_EQ(colours[static_cast<std::size_t>(i)], i < c.filled ? focus : track) << "segment " << i;
    }
  }
}

TEST(SegmentedCircularProgressPainter, AWideAreaKeepsTheRingCentredOnItsHeight) {
  const SegmentedCircularProgressPainter ring{0.5, breakGreen, track, 60, 6};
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

TEST(SegmentedCircularProgressPainter, RepaintsOnlyWhenWhatItDrawsChanges) {
  const SegmentedCircularProgressPainter base{0.25, focus, track, 60, 8.4};
  EXPECT_FALSE(base.shouldRepaint(base));
  auto other = base;
  other.segments = 30;
  EXPECT_FALSE(other.shouldRepaint(base)) << "the ring always has 60 segments";
  for (auto changed : {SegmentedCircularProgressPainter{0.26, focus, track, 60, 8.4},
                       SegmentedCircularProgressPainter{0.25, breakGreen, track, 60, 8.4},
                       SegmentedCircularProgressPainter{0.25, focus, QColor(Qt::gray), 60, 8.4},
                       SegmentedCircularProgressPainter{0.25, focus, track, 60, 8.5}}) {
    EXPECT_TRUE(changed.shouldRepaint(base));
  }
}

TEST(CircularProgressTimer, ColoursTheRingAndGlowByPhaseAndPulsesBetweenItsOpacities) {
  CircularProgressTimer timer;
  timer.setInputs(300, 300, SessionPhaseType::breakTime, 200);
  EXPECT_EQ(timer.ringPainter().activeColor, breakGreen);
  EXPECT_DOUBLE_EQ(timer.ringPainter().strokeWidth, 0.021 * 200);
  EXPECT_EQ(timer.ringPainter().trackColor, track);
  timer.setInputs(300, 300, SessionPhaseType::completed, 200);
  EXPECT_EQ(timer.ringPainter().activeColor, focus) << "anything but a break is drawn in the focus colour";
  EXPECT_EQ(timer.size(), QSize(200 + 2 * timer.glowMargin(), 200 + 2 * timer.glowMargin()));

  // The focus blue is 184 steps from the card colour in its blue channel; the glow's opacity moves
  // by 0.07, so it shows about 13 steps each way in 2 s and is redrawn at every second one.
  const int wait = timer.millisecondsToNextGlowChange();
  EXPECT_GT(wait, 0);
  EXPECT_LE(wait, 300);
  EXPECT_EQ(timer.glowLevel(0.15) - timer.glowLevel(0.08), 7);
  EXPECT_GE(timer.glowOpacity(), 0.08);
  EXPECT_LE(timer.glowOpacity(), 0.15);
  EXPECT_FALSE(timer.pulsing()) << "nothing animates while hidden";
  timer.show();
  EXPECT_TRUE(timer.pulsing());
  timer.hide();
  EXPECT_FALSE(timer.pulsing());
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
}

}  // namespace
}  // namespace kestrow
