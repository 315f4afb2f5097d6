#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace kestrow {

// SIGTERM and SIGINT (a logout, `kill`, Ctrl+C in a terminal) end Kestrow as Ctrl+Q does: the
// signal handler only writes a byte to a pipe of its own, and the event loop, reading it, calls
// `close`, so that everything closes on the UI thread as usual (the history folds its log in, the
// exit status is 0). A second signal while that runs ends the program at once, as the signal would
// have without Kestrow's handler, so that a close that hangs can still be cut short.
//
// One per process; it restores the signals' default handling when it goes.
class TerminationSignals final : public QObject {
 public:
  explicit TerminationSignals(std::function<void()> close, QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // Whether the handlers are in place (a pipe could be made).
  bool installed() const { return _notifier != nullptr; }

 private:
  std::function<void()> _close;
  QSocketNotifier* _notifier = nullptr;
};

}  // namespace kestrow
