#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "features/timer/presentation/bloc/timer_state.h"

class QLabel;

namespace kestrow {

class AudioService;
class CircularProgressTimer;
class SessionSteering;
class StopAlarmControl;
class TimerControls;

namespace platform {
class Card;
class FilledButton;
class OutlinedButton;
class TextLabel;
}

// The running or paused session: which phase, how far it has run, and the controls. Shown by the
// home page, rebuilt from every published timer state; sends its commands to the timer state
// machine found above it.
//
// Back at a focus phase the timer paused while the person was away, a banner in the controls'
// place says for how long and offers the ways on: resume it, restart it from its whole length
// (through the steering, when there is one), or stop the session.
class ActiveSessionContent final : public QWidget {
  Q_OBJECT

 public:
  // `waiting`: the session waits for the person to start its current phase.
  explicit ActiveSessionContent(const TimerState& state, bool waiting = false, QWidget* parent = nullptr);

  void setState(const TimerState& state, bool waiting = false);
  // Offers skip and extend (and the start of a waiting session's phase, and the restart of a
  // phase paused while the person was away) through `steering`; none without one.
  void steerWith(std::shared_ptr<SessionSteering> steering);
  // Shows "Stop alarm" in the card's top-right corner while `bell` rings.
  void watchBell(std::shared_ptr<AudioService> bell);

  // The pause or resume control.
  QWidget* primaryControl() const;

  // "Focus period (2 of 3)", "Break period", "Long break (4 of 4)" and so on, before upper-casing.
  static QString phaseLabel(const TimerState& state);
  // The ring's diameter for a slot of `slotWidth` in a window `windowHeight` high.
  static double ringDiameter(double slotWidth, double windowHeight);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _applyState();
  void _placeRing();
  void _placeStopAlarm();
  void _send(int which);

  TimerState _state;
  bool _waiting = false;
  std::shared_ptr<SessionSteering> _steering;
  platform::Card* _card;
  QLabel* _caption;
  // The ring takes exactly its diameter in the layout (the slot); its glow spills beyond that, so
  // the ring widget itself floats over the slot, beneath the other contents of the card.
  QWidget* _ringSlot;
  CircularProgressTimer* _ring;
  platform::TextLabel* _statusLine;
  StopAlarmControl* _stopAlarm;
  TimerControls* _controls;
  platform::Card* _awayBanner;
  platform::TextLabel* _awayNotice;
  platform::FilledButton* _awayResume;
  platform::OutlinedButton* _awayRestart;
  platform::OutlinedButton* _awayStop;
  QPointer<QWidget> _watchedWindow;
};

}  // namespace kestrow
