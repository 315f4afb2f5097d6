#pragma once

#include <string>
#include <vector>

#include "platform/notifications/notification_hold.h"
#include "platform/support/listeners.h"

namespace kestrow::testing {

// A desktop that holds notifications back when asked, keeping a setting that outlives the program
// as GNOME's does: `shown` is what it shows, `calls` what it was asked, in order.
class FakeNotificationHold final : public platform::NotificationHold {
 public:
  explicit FakeNotificationHold(std::string how = "Fake desk") : _how(std::move(how)) {}

  std::optional<bool> available() const override { return _available; }
  std::string how() const override { return _available == true ? _how : ""; }
  [[nodiscard]] std::shared_ptr<void> onAvailabilityKnown(std::function<void(bool)> listener) override {
    return _availability.add(std::move(listener));
  }
  void hold() override {
    if (_available != true || _held) return;
    if (beforeHold) beforeHold();
    _held = true;
    shown = false;
    calls.push_back("hold");
  }
  void release() override {
    if (!_held) return;
    _held = false;
    shown = true;
    calls.push_back("release");
  }
  bool held() const override { return _held; }
  std::string putBackNote() const override { return _available == true ? _how + " shown" : ""; }
  void putBack(const std::string& note) override {
    calls.push_back("putBack " + note);
    if (note == _how + " shown") shown = true;
  }

  void setAvailable(bool available) {
    _available = available;
    _availability.notify(available);
  }

  bool shown = true;
  std::vector<std::string> calls;
  // Runs as each hold begins, before anything changes.
  std::function<void()> beforeHold;

 private:
  std::string _how;
  std::optional<bool> _available;
  bool _held = false;
  platform::Listeners<bool> _availability;
};

// A desktop that is quiet of itself when the test says so.
class FakeDesktopQuiet final : public platform::DesktopQuiet {
 public:
  bool quiet() const override { return _quiet; }
  [[nodiscard]] std::shared_ptr<void> onQuietChanged(std::function<void(bool)> listener) override {
    return _listeners.add(std::move(listener));
  }
  void setQuiet(bool quiet) {
    _quiet = quiet;
    _listeners.notify(quiet);
  }

 private:
  bool _quiet = false;
  platform::Listeners<bool> _listeners;
};

}  // namespace kestrow::testing
