#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace kestrow {

class AudioService;

namespace platform {
class FilledButton;
}

// "Stop alarm": shows only while the bell rings and silences it; Escape presses it while it shows.
// Shown beside the running session and beside the end of a session, since the bell rings at both.
class StopAlarmControl final : public QWidget {
  Q_OBJECT

 public:
  static inline const QString label = QStringLiteral("Stop alarm");

  explicit StopAlarmControl(QWidget* parent = nullptr);

  // Follows `bell` from now on; a control follows only the first bell it is given.
  void watch(std::shared_ptr<AudioService> bell);
  // Whether it may show at all (it does while the bell rings); offered until told otherwise.
  void setOffered(bool offered);
  // The control that takes its place: when it goes while it has the keyboard focus, the focus
  // moves there rather than on to the next control in the window.
  void setSuccessor(std::function<QWidget*()> successor);

 private:
  void _stop();
  void _update();

  bool _offered = true;
  std::function<QWidget*()> _successor;

  std::shared_ptr<AudioService> _bell;
  std::shared_ptr<void> _watch;
  platform::FilledButton* _button;
};

}  // namespace kestrow
