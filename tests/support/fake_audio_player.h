#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_player.h"
#include "support/gate.h"

namespace kestrow::testing {

// A player that writes down every call, counts plays and stops, and can be told to fail an
// operation or to hold it at a gate until the test opens it. By default every operation completes
// at once and nothing is heard.
class FakeAudioPlayer final : public platform::AudioPlayer {
 public:
  // `atOnce` throws from the call itself, before any task exists; `later` fails through the
  // operation's task.
  enum class Failure { none, atOnce, later };

  struct Behaviour {
    Failure failure = Failure::none;
    Gate* heldAt = nullptr;  // the operation completes (or fails, when `later`) once this opens
    // Awaited before the operation completes, e.g. to make it take a while of virtual time.
    std::function<QCoro::Task<>()> delay{};
  };

  std::vector<std::string> calls;
  int plays = 0;
  int stops = 0;
  Behaviour setReleaseModeBehaviour;
  Behaviour playBehaviour;
  Behaviour stopBehaviour;

  QCoro::Task<> setReleaseMode(platform::ReleaseMode mode) override {
    calls.push_back(mode == platform::ReleaseMode::loop ? "setReleaseMode(loop)" : "setReleaseMode(stop)");
    return run(setReleaseModeBehaviour, "setReleaseMode");
  }
  QCoro::Task<> play(platform::AssetSource source) override {
    calls.push_back("play(" + source.path.toStdString() + ")");
    ++plays;
    return run(playBehaviour, "play");
  }
  QCoro::Task<> stop() override {
    calls.push_back("stop");
    ++stops;
    return run(stopBehaviour, "stop");
  }
  void prepare(platform::AssetSource source) override {
    calls.push_back("prepare(" + source.path.toStdString() + ")");
  }

 private:
  static QCoro::Task<> run(Behaviour behaviour, std::string what) {
    if (behaviour.failure == Failure::atOnce) throw std::runtime_error(what + " failed at once");
    return runLater(behaviour, std::move(what));
  }
  static QCoro::Task<> runLater(Behaviour behaviour, std::string what) {
    if (behaviour.heldAt != nullptr) co_await *behaviour.heldAt;
    if (behaviour.delay) co_await behaviour.delay();
    if (behaviour.failure == Failure::later) throw std::runtime_error(what + " failed later");
  }
};

}  // namespace kestrow::testing
