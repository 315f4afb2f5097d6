#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_player.h"
#include "platform/audio/audio_player_error.h"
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
  Behaviour setVolumeBehaviour;
  Behaviour playBehaviour;
  Behaviour stopBehaviour;
  // How long one pass of every sound lasts, as a play reports it.
  std::chrono::milliseconds soundLength = std::chrono::seconds(4);
  // Plays of these files fail as a sound that cannot be decoded does (cause `sound`).
  std::vector<std::string> undecodableFiles;

  // "audio/bell.mp3" for an asset, "file:/home/a/bell.wav" for a person's own file.
  static std::string nameOf(const platform::SoundSource& source) {
    if (const auto* file = std::get_if<platform::FileSource>(&source))
      return "file:" + file->path.toStdString();
    return std::get<platform::AssetSource>(source).path.toStdString();
  }

  QCoro::Task<> setReleaseMode(platform::ReleaseMode mode) override {
    calls.push_back(mode == platform::ReleaseMode::loop ? "setReleaseMode(loop)" : "setReleaseMode(stop)");
    return run(setReleaseModeBehaviour, "setReleaseMode");
  }
  QCoro::Task<> setVolume(int percent) override {
    calls.push_back("setVolume(" + std::to_string(percent) + ")");
    return run(setVolumeBehaviour, "setVolume");
  }
  QCoro::Task<std::chrono::milliseconds> play(platform::SoundSource source) override {
    const std::string name = nameOf(source);
    calls.push_back("play(" + name + ")");
    ++plays;
    for (const auto& file : undecodableFiles) {
      if (name == "file:" + file) {
        throw platform::AudioPlayerError(file + " cannot be the bell: it holds no sound",
                                         platform::AudioPlayerError::Cause::sound);
      }
    }
    return lasting(run(playBehaviour, "play"), soundLength);
  }
  QCoro::Task<> stop() override {
    calls.push_back("stop");
    ++stops;
    return run(stopBehaviour, "stop");
  }
  void prepare(platform::SoundSource source) override { calls.push_back("prepare(" + nameOf(source) + ")"); }

 private:
  static QCoro::Task<> run(Behaviour behaviour, std::string what) {
    if (behaviour.failure == Failure::atOnce) throw std::runtime_error(what + " failed at once");
    return runLater(behaviour, std::move(what));
  }
  static QCoro::Task<std::chrono::milliseconds> lasting(QCoro::Task<> work,
                                                        std::chrono::milliseconds length) {
    co_await std::move(work);
    co_return length;
  }
  static QCoro::Task<> runLater(Behaviour behaviour, std::string what) {
    if (behaviour.heldAt != nullptr) co_await *behaviour.heldAt;
    if (behaviour.delay) co_await behaviour.delay();
    if (behaviour.failure == Failure::later) throw std::runtime_error(what + " failed later");
  }
};

}  // namespace kestrow::testing
