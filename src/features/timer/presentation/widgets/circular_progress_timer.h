#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <functional>

#include "features/timer/domain/entities/session_phase.h"
#include "features/timer/presentation/widgets/ring_layout.h"
#include "features/timer/presentation/widgets/segmented_circular_progress_painter.h"
#include "platform/ui/window_exposure.h"

namespace kestrow {

// The countdown display: the segmented ring, a softly pulsing glow in the phase colour behind it,
// the remaining time in large figures and a badge naming the phase.
//
// The ring, texts and badge are drawn once per change of the inputs into a cached picture; the
// pulse only redraws the pre-blurred glow beneath it, twice a second, and one of the two frames
// is drawn with the countdown's own tick, so a running session wakes the program about twice a
// second. The glow needs room beyond the ring: the widget is `glowMargin()` larger
// than `size` on every side, with the ring centred in it, so a layout should give the ring a slot
// of `size` and let this widget float over it.
//
// To assistive technologies it is a progress bar named by the phase ("Focus", "Break", "Long
// break", or the name its panel gives it), whose value is the time elapsed in the phase out of
// the phase's length and whose value text and description read the remaining time as the ring shows it ("24 minutes
// remaining", "9 minutes 59 seconds remaining"). They are told of a change only when the shown
// time or the phase changes: once a minute from ten minutes up, once a second below, never per
// paint.
class CircularProgressTimer final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb focusColour = 0xFF53B5EA;
  static constexpr QRgb breakColour = 0xFF7ED39A;
  static constexpr QRgb trackColour = 0xFF33353A;
  // The pulse rises over 2 s and falls over the next 2 s.
  static constexpr int pulseMilliseconds = 2000;
  // The glow is drawn in frames this long, each showing the pulse at its middle: at any moment
  // the screen is at most a quarter of a second of the pulse (under two 8-bit levels) away from
  // it. Every second frame starts with a tick of the countdown.
  static constexpr int glowFrameMilliseconds = 500;
  // A tick this close before a frame's start already draws that frame.
  static constexpr int tickToleranceMilliseconds = 20;
  // A frame due with a tick waits this much longer for it before drawing itself.
  static constexpr int tickGraceMilliseconds = 30;

  explicit CircularProgressTimer(QWidget* parent = nullptr);

  // `longBreak`: the break is a long one, which the badge and the name say; drawn as any break.
  void setInputs(std::int64_t remainingSeconds, std::int64_t totalSeconds, SessionPhaseType phaseType,
                 double size, bool longBreak = false);

  std::int64_t remainingSeconds() const { return _remainingSeconds; }
  std::int64_t totalSeconds() const { return _totalSeconds; }
  SessionPhaseType phaseType() const { return _phaseType; }
  bool longBreak() const { return _longBreak; }
  // The badge's label as it is drawn: "FOCUS Session", "BREAK Phase", "LONG BREAK Phase".
  QString badgeLabel() const;
  double ringSize() const { return _size; }
  int glowMargin() const;

  // The remaining time in words, as precise as the ring shows it: whole minutes rounded up from
  // ten minutes on, minutes and seconds below ("25 minutes remaining", "1 minute 5 seconds
  // remaining", "0 seconds remaining").
  static QString spokenRemaining(std::int64_t remainingSeconds);
  // "Break" for a break ("Long break" for a long one), "Focus" for anything else, as the ring's
  // colour and badge tell them apart.
  static QString phaseName(SessionPhaseType phaseType, bool longBreak = false);

  // Elapsed fraction of the phase, 0 to 1; 0 when the phase has no length.
  static double progressOf(std::int64_t remainingSeconds, std::int64_t totalSeconds);
  static QColor phaseColourOf(SessionPhaseType phaseType);

  SegmentedCircularProgressPainter ringPainter() const;
  // The glow's opacity `elapsedMilliseconds` into the pulse: 0.08 rising to 0.15 and back.
  static double glowOpacityAt(std::int64_t elapsedMilliseconds);
  // The opacity the glow is drawn with at `now` on the pulse clock: that of the middle of its frame.
  double shownGlowOpacity(std::int64_t now) const;
  // Milliseconds from `now` on the pulse clock until the next frame of the glow is due.
  int millisecondsToNextGlowFrame(std::int64_t now) const;
  bool pulsing() const { return _pulseTimer.isActive(); }
  // Whether anyone can see the ring: only then does it pulse or draw the ticks' changes.
  platform::WindowExposure& exposure() { return _exposure; }
  // Where the pulse is, in milliseconds since it began; a monotonic clock unless replaced, so that
  // a frame can be drawn for any moment of the pulse.
  void setPulseClock(std::function<std::int64_t()> elapsedMilliseconds);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // `shownTimeChanged`: the phase length or the time as the ring shows it changed.
  void _notifyAccessibility(bool phaseChanged, bool shownTimeChanged);
  // The frame of the glow that `now` on the pulse clock falls in.
  std::int64_t _glowFrameAt(std::int64_t now) const;
  // A tick of the countdown at `now`: the glow's frames are lined up with the ticks, so that one
  // wakeup draws both.
  void _followTick(std::int64_t now);
  void _onGlowFrameDue();
  void _scheduleGlow();
  // Asks for a repaint, or, while nobody can see the ring, for one as soon as someone can.
  void _repaint();
  void _onExposureChanged(bool exposed);
  const RingLayout& _currentLayout();
  void _renderRing(const RingLayout& layout);
  void _renderGlow();

  std::int64_t _remainingSeconds = 0;
  std::int64_t _totalSeconds = 0;
  SessionPhaseType _phaseType = SessionPhaseType::focus;
  bool _longBreak = false;
  double _size = 0;

  // Placed anew only when the size or the phase changes.
  RingLayout _layout;
  double _layoutSize = -1;
  SessionPhaseType _layoutPhase = SessionPhaseType::focus;
  bool _layoutLongBreak = false;
  QElapsedTimer _pulseClock;
  std::function<std::int64_t()> _pulseNow;
  QTimer _pulseTimer;
  // Where the frames start on the pulse clock, modulo a frame: moved to the countdown's ticks.
  std::int64_t _frameOffset = 0;
  std::int64_t _lastTickAt = 0;
  std::int64_t _lastTickFrame = 0;
  bool _ticked = false;
  std::int64_t _paintedFrame = -1;
  // The ring and the badge, drawn again only when what they show changes (a segment fills, the
  // phase or the size changes), not at every tick; the time text is drawn over them directly.
  QPixmap _ring;
  int _ringFilled = -1;
  QRgb _ringColour = 0;
  QString _ringBadge;
  double _ringSize = -1;
  QImage _glow;  // the blurred glow in the phase colour, at full opacity
  QColor _glowColour;
  double _glowSize = -1;
  platform::WindowExposure _exposure{this};
  bool _repaintWhenExposed = false;
};

}  // namespace kestrow
