#include "core/services/audio_service.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/audio/audio_player_error.h"
#include "platform/audio/sound_file.h"
#include "platform/support/latch.h"
#include "platform/support/listeners.h"

namespace kestrow {
namespace {

// Opens `done` once `work` has finished; a bounded wait is let go by this or by its time limit.
QCoro::Task<> openWhenDone(QCoro::Task<> work, std::shared_ptr<platform::Latch> done) {
  co_await std::move(work);
  done->open();
}

// The built-in bell `id` as an asset; the default bell for an id that names none.
platform::AssetSource assetOf(const std::string& id) {
  return platform::AssetSource{findBuiltInBell(id) != nullptr ? builtInBellAsset(id)
                                                              : AudioService::transitionSound};
}

int volumeOf(const BellChoice& bell) {
  return static_cast<int>(std::clamp<std::int64_t>(bell.volumePercent, 0, BellChoice::loudestPercent));
}

}  // namespace

// What outlives the service: the player's late completions hold it, not the service.
struct AudioService::Shared {
  std::shared_ptr<platform::AudioPlayer> player;
  std::shared_ptr<platform::Timers> timers;
  // Counts rings and stops: a ring that completes after a newer ring or stop began arms nothing.
  std::uint64_t ring = 0;
  // The pending stop of the bell that rings now; empty, cancelled or fired when none is pending.
  std::unique_ptr<platform::Timer> stopTimer;
  bool ringing = false;
  BellChoice bell;
  // The volume the player was last told; the player starts at full volume. -1 when unknown.
  int volume = BellChoice::loudestPercent;
  // The file whose failure was last said on stderr: each is said once.
  std::string reportedFile;
  // Whether the bell was got ready: from then on a newly chosen bell is got ready at once.
  bool prepared = false;
  std::function<bool()> quiet;
  platform::Listeners<bool> listeners;

  void setRinging(bool now) {
    if (ringing == now) return;
    ringing = now;
    listeners.notify(now);
  }

  // Ends the current ring, if any: no stop stays pending and nothing started earlier arms one.
  void endRing() {
    ++ring;
    if (stopTimer) stopTimer->cancel();
    setRinging(false);
  }
};

AudioService::AudioService(std::shared_ptr<platform::AudioPlayer> player,
                           std::shared_ptr<platform::Timers> timers)
    : _shared(std::make_shared<Shared>()) {
  _shared->player = std::move(player);
  _shared->timers = std::move(timers);
}

AudioService::~AudioService() {
  // A stop must not fall due for a service that is gone.
  if (_shared->stopTimer) _shared->stopTimer->cancel();
  _shared->stopTimer.reset();
}

void AudioService::setBell(const BellChoice& bell) {
  const bool newSound = bell.file != _shared->bell.file || bell.builtIn != _shared->bell.builtIn;
  if (bell.file != _shared->bell.file) _shared->reportedFile.clear();
  _shared->bell = bell;
  // Once the sound stack is in use, a bell chosen during a session is ready by its first ring.
  if (newSound && _shared->prepared) prepareTransitionSound();
}

const BellChoice& AudioService::bell() const { return _shared->bell; }

void AudioService::prepareTransitionSound() {
  _shared->prepared = true;
  const BellChoice& bell = _shared->bell;
  // The built-in bell too when a file is chosen: it rings in the file's place should the file fail.
  _shared->player->prepare(assetOf(bell.builtIn));
  if (!bell.file.empty()) _shared->player->prepare(platform::FileSource{QString::fromStdString(bell.file)});
}

void AudioService::silenceWhile(std::function<bool()> quiet) { _shared->quiet = std::move(quiet); }

QCoro::Task<> AudioService::playTransitionSound(bool enabled) {
  if (!enabled || (_shared->quiet && _shared->quiet())) co_return;
  // Cancelled before the player is touched, so an old stop cannot fall due while the player is
  // busy starting the new sound and silence it. If starting fails, no stop is armed again.
  const std::uint64_t ring = ++_shared->ring;
  if (_shared->stopTimer) _shared->stopTimer->cancel();
  co_await _awaitBounded(_start(_shared, ring, _shared->bell, false, nullptr));
}

QCoro::Task<std::optional<QString>> AudioService::tryBell(BellChoice bell) {
  const std::uint64_t ring = ++_shared->ring;
  if (_shared->stopTimer) _shared->stopTimer->cancel();
  // Stays so unless the bell is heard in time.
  auto outcome = std::make_shared<std::optional<QString>>(
      QStringLiteral("The sound server did not begin to play the bell in time."));
  co_await _awaitBounded(_start(_shared, ring, std::move(bell), true, outcome));
  co_return *outcome;
}

QCoro::Task<std::chrono::milliseconds> AudioService::_playChosen(std::shared_ptr<Shared> shared,
                                                                 const BellChoice& bell, bool trying) {
  const auto player = shared->player;
  // Each play is made apart from its co_await, in a named task: a play that throws at once then
  // leaves no temporary of the awaited expression behind for the compiler to mishandle.
  if (!bell.file.empty()) {
    std::string failure;
    try {
      auto playing = player->play(platform::FileSource{QString::fromStdString(bell.file)});
      const std::chrono::milliseconds length = co_await std::move(playing);
      co_return length;
    } catch (const platform::AudioPlayerError& error) {
      // Only a fault of the file itself gives way to a built-in bell: with no sound server, say,
      // that would fail just the same.
      if (trying || error.cause() != platform::AudioPlayerError::Cause::sound) throw;
      failure = error.reason();
    }
    if (shared->reportedFile != bell.file) {
      shared->reportedFile = bell.file;
      std::fprintf(stderr, "kestrow: %s; Kestrow's own bell rings instead\n", failure.c_str());
    }
  }
  auto playing = player->play(assetOf(bell.builtIn));
  const std::chrono::milliseconds length = co_await std::move(playing);
  co_return length;
}

QCoro::Task<> AudioService::_start(std::shared_ptr<Shared> shared, std::uint64_t ring, BellChoice bell,
                                   bool trying, std::shared_ptr<std::optional<QString>> outcome) {
  try {
    const auto player = shared->player;
    const auto length = trying ? BellChoice::Length::once : bell.length;
    co_await player->setReleaseMode(length == BellChoice::Length::once ? platform::ReleaseMode::stop
                                                                       : platform::ReleaseMode::loop);
    // Told only when it changes, so that a bell at full volume asks the player what it always did.
    if (const int volume = volumeOf(bell); volume != shared->volume) {
      shared->volume = -1;
      co_await player->setVolume(volume);
      shared->volume = volume;
    }
    const std::chrono::milliseconds played = co_await _playChosen(shared, bell, trying);
    if (outcome) outcome->reset();
    if (shared->ring != ring) co_return;  // a newer ring or a stop took over meanwhile
    std::weak_ptr<Shared> weak = shared;
    if (length == BellChoice::Length::fifteenSeconds) {
      shared->stopTimer = shared->timers->oneShot(ringingWindow, [weak] {
        const auto alive = weak.lock();
        if (!alive) return;
        alive->endRing();
        // Not awaited: the timer's callback has nothing to wait for, and the stop never fails.
        [[maybe_unused]] auto stopping = _stopPlayer(alive->player);
      });
    } else if (length == BellChoice::Length::once) {
      // The player falls silent by itself at the sound's end; only the ringing ends here.
      shared->stopTimer = shared->timers->oneShot(played, [weak] {
        if (const auto alive = weak.lock()) alive->endRing();
      });
    } else {
      shared->stopTimer.reset();  // rings until stopSound or the next ring
    }
    shared->setRinging(true);
  } catch (const std::exception& error) {
    if (outcome) *outcome = QString::fromStdString(error.what());
    if (const auto* failure = dynamic_cast<const platform::AudioPlayerError*>(&error); failure && outcome) {
      *outcome = QString::fromStdString(failure->reason());
    }
    // A bell that cannot ring is no reason to disturb the session; the player is silent now.
    if (shared->ring == ring) shared->setRinging(false);
  } catch (...) {
    if (outcome) *outcome = QStringLiteral("The bell cannot ring.");
    if (shared->ring == ring) shared->setRinging(false);
  }
}

QCoro::Task<> AudioService::stopSound() {
  // Cancelled first, so that even a failing stop leaves no stop pending.
  _shared->endRing();
  co_await _awaitBounded(_stopPlayer(_shared->player));
}

QCoro::Task<> AudioService::_stopPlayer(std::shared_ptr<platform::AudioPlayer> player) {
  try {
    co_await player->stop();
  } catch (...) {
    // Nothing more can be done about a player that will not stop.
  }
}

QCoro::Task<> AudioService::_awaitBounded(QCoro::Task<> work) {
  auto done = std::make_shared<platform::Latch>();
  // Not awaited directly: it goes on, and still counts, after the wait has given up on it.
  [[maybe_unused]] auto running = openWhenDone(std::move(work), done);
  if (done->isOpen()) co_return;
  const auto limit = _shared->timers->oneShot(playerWaitLimit, [done] { done->open(); });
  co_await *done;
}

bool AudioService::isRinging() const { return _shared->ringing; }

std::optional<QString> checkBellFile(const QString& path) {
  if (auto problem = platform::checkSoundFile(path.toStdString())) return QString::fromStdString(*problem);
  return std::nullopt;
}

std::optional<std::chrono::milliseconds> AudioService::ringingLeft() const {
  if (!_shared->ringing || !_shared->stopTimer || !_shared->stopTimer->isActive()) return std::nullopt;
  return _shared->stopTimer->remaining();
}

std::shared_ptr<void> AudioService::watchRinging(std::function<void(bool)> listener) {
  return _shared->listeners.add(std::move(listener));
}

}  // namespace kestrow
