#include "platform/audio/qt_audio_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <optional>
#include <utility>

#include "platform/audio/audio_player_error.h"

namespace kestrow::platform {
namespace {

const QString assetPrefix = QStringLiteral("assets/");

// Qt picks its multimedia back-end once per process, on the first use of anything in Qt
// Multimedia (the device list included), and the variable is read only then.
void selectGStreamerBackend() {
  static const bool selected = [] {
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    return true;
  }();
  (void)selected;
}

std::string describe(const AssetSource& source) { return (assetPrefix + source.path).toStdString(); }

}  // namespace

// One wait for playback to begin. Whatever decides it first wins: the player's start, its error,
// the time limit, or a newer request. The waiting coroutine is resumed from the event loop, never
// inside the signal that decided, so that it may touch the player that is still emitting.
class QtAudioPlayer::PendingStart {
 public:
  enum class Outcome { started, failed, superseded };

  explicit PendingStart(std::uint64_t generation) : generation(generation) {}

  void settle(Outcome outcome, QString detail = {}) {
    if (_outcome) return;
    _outcome = outcome;
    _detail = std::move(detail);
    limit.stop();
    if (_waiter) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [waiter = _waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
  }

  auto operator co_await() {
    struct Awaiter {
      PendingStart& pending;
      bool await_ready() const noexcept { return pending._outcome.has_value(); }
      void await_suspend(std::coroutine_handle<> waiter) noexcept { pending._waiter = waiter; }
      Outcome await_resume() const noexcept { return *pending._outcome; }
    };
    return Awaiter{*this};
  }

  const QString& detail() const { return _detail; }

  const std::uint64_t generation;
  // Receives the player's signals and the time limit; destroying it ends them.
  QObject context;
  QTimer limit;
  // Set when the player is destroyed while this wait is still pending.
  bool playerGone = false;

 private:
  std::optional<Outcome> _outcome;
  QString _detail;
  std::coroutine_handle<> _waiter;
};

QtAudioPlayer::QtAudioPlayer(std::chrono::milliseconds startTimeout) : _startTimeout(startTimeout) {}

QtAudioPlayer::~QtAudioPlayer() {
  if (_pending) _pending->playerGone = true;
  _supersedePendingStart();
}

QCoro::Task<> QtAudioPlayer::setReleaseMode(ReleaseMode mode) {
  _releaseMode = mode;
  co_return;
}

QCoro::Task<> QtAudioPlayer::play(AssetSource source) {
  selectGStreamerBackend();
  _supersedePendingStart();
  const auto generation = ++_generation;

  // With no audio server GStreamer plays into nothing without a word, so ask for a device first.
  if (QMediaDevices::defaultAudioOutput().isNull()) {
    _silence();
    throw AudioPlayerError("no audio output device is available to play " + describe(source));
  }
  const QString resource = QStringLiteral(":/") + assetPrefix + source.path;
  if (!QFile::exists(resource)) {
    _silence();
    throw AudioPlayerError("there is no asset " + describe(source));
  }

  _ensureMedia();
  // Follow the device the user has chosen as default since the last sound.
  _output->setDevice(QMediaDevices::defaultAudioOutput());

  auto pending = std::make_shared<PendingStart>(generation);
  _pending = pending;
  QObject::connect(_player.get(), &QMediaPlayer::errorOccurred, &pending->context,
                   [raw = pending.get()](QMediaPlayer::Error error, const QString& text) {
                     if (error != QMediaPlayer::NoError) raw->settle(PendingStart::Outcome::failed, text);
                   });
  QObject::connect(_player.get(), &QMediaPlayer::mediaStatusChanged, &pending->context,
                   [raw = pending.get(), player = _player.get()](QMediaPlayer::MediaStatus status) {
                     if (status == QMediaPlayer::InvalidMedia) {
                       raw->settle(PendingStart::Outcome::failed, QStringLiteral("the media is invalid"));
                     } else if (status == QMediaPlayer::BufferedMedia &&
                                player->playbackState() == QMediaPlayer::PlayingState) {
                       raw->settle(PendingStart::Outcome::started);
                     }
                   });
  pending->limit.setSingleShot(true);
  QObject::connect(&pending->limit, &QTimer::timeout, &pending->context, [raw = pending.get()] {
    raw->settle(PendingStart::Outcome::failed, QStringLiteral("playback did not begin in time"));
  });
  pending->limit.start(_startTimeout);

  // Clearing the source first makes the player load the asset anew, so a sound that is still
  // playing starts again from its beginning.
  _current = QUrl(QStringLiteral("qrc") + resource);
  _player->setSource(QUrl());
  _player->setSource(_current);
  _player->play();

  const auto outcome = co_await *pending;
  if (pending->playerGone) {
    throw AudioPlayerError("the player was destroyed before " + describe(source) + " began");
  }
  if (_pending == pending) _pending.reset();
  switch (outcome) {
    case PendingStart::Outcome::started:
      co_return;
    case PendingStart::Outcome::superseded:
      throw AudioPlayerError("playing " + describe(source) + " was superseded before it began");
    case PendingStart::Outcome::failed:
      // Leave nothing half-started behind, unless a newer request has taken the player over.
      if (generation == _generation) _silence();
      throw AudioPlayerError("cannot play " + describe(source) + ": " + pending->detail().toStdString());
  }
}

QCoro::Task<> QtAudioPlayer::stop() {
  _supersedePendingStart();
  ++_generation;
  _current.clear();
  if (!_player) co_return;  // nothing has ever played
  _player->stop();
  if (_player->playbackState() != QMediaPlayer::StoppedState) {
    throw AudioPlayerError("the player did not stop");
  }
}

void QtAudioPlayer::_ensureMedia() {
  if (_player) return;
  _output = std::make_unique<QAudioOutput>();
  _player = std::make_unique<QMediaPlayer>();
  _player->setAudioOutput(_output.get());
  QObject::connect(_player.get(), &QMediaPlayer::mediaStatusChanged, _player.get(),
                   [this](QMediaPlayer::MediaStatus status) {
                     if (status == QMediaPlayer::EndOfMedia) _onEndOfMedia();
                   });
}

void QtAudioPlayer::_onEndOfMedia() {
  if (_releaseMode != ReleaseMode::loop || _current.isEmpty()) return;
  // Not inside the player's own signal; and not at all once a newer request has come meanwhile.
  QMetaObject::invokeMethod(
      _player.get(),
      [this, generation = _generation] {
        if (generation != _generation || _current.isEmpty()) return;
        _player->setSource(QUrl());
        _player->setSource(_current);
        _player->play();
      },
      Qt::QueuedConnection);
}

void QtAudioPlayer::_supersedePendingStart() {
  if (!_pending) return;
  auto pending = std::exchange(_pending, nullptr);
  pending->settle(PendingStart::Outcome::superseded);
}

void QtAudioPlayer::_silence() {
  _current.clear();
  if (_player) _player->setSource(QUrl());
}

}  // namespace kestrow::platform
