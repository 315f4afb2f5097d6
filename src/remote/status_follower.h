#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "remote/followed_timer.h"
#include "timer_proxy.h"

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace kestrow {

// `kestrow status --follow`: prints the timer as Kestrow offers it on the bus, once now and again
// at every change (the time left counted down each second while running), and one line saying
// that Kestrow is not running once it is not (or was not at the start). It then ends: with
// `done` when Kestrow said on the bus that it was quitting before its name went, with
// `notRunning` when the name went without that (a kill, a crash) or was not there. With `wait`
// it goes on instead: it waits for a Kestrow to take the name again and follows that one.
// Ends with `done` too when the reader goes away.
class StatusFollower final : public QObject {
  Q_OBJECT

 public:
  StatusFollower(QDBusConnection bus, std::FILE* out, bool json, bool wait, QObject* parent = nullptr);

  // Starts listening, then reads the timer. Nothing is printed before the event loop runs.
  void start();

  // The exit status, once it has ended.
  std::optional<int> status() const { return _status; }

 Q_SIGNALS:
  void finished(int status);

 private Q_SLOTS:
  void _changed(const QDBusMessage& message);
  void _ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

 private:
  // Where the follower stands with the Kestrow on the bus.
  enum class Presence {
    // A Kestrow holds the name (or may): its timer is being read.
    reading,
    // The timer was read; its changes are printed.
    following,
    // Kestrow said it is quitting; its name is still to go.
    quitting,
    // No Kestrow holds the name.
    away,
  };

  void _quitting();
  void _read();
  void _answered(QDBusPendingCallWatcher* call, unsigned reading);
  void _gone(bool clean);
  bool _print();
  bool _printLine(const std::string& line);
  void _finish(int status);
  std::chrono::milliseconds _now() const { return std::chrono::milliseconds(_clock.elapsed()); }

  QDBusConnection _bus;
  // The timer as the command line reads it, for its signal Quitting.
  TimerProxy _timerProxy;
  std::FILE* _out;
  bool _json;
  bool _wait;
  Presence _presence = Presence::reading;
  // Counts the Kestrows seen and the readings made, so that an answer meant for one that has gone
  // is dropped.
  unsigned _reading = 0;
  std::chrono::milliseconds _retryDelay{0};
  QElapsedTimer _clock;
  QTimer _count;
  QTimer _retry;
  FollowedTimer _timer;
  std::string _last;
  std::optional<int> _status;
};

}  // namespace kestrow
