#include "platform/audio/pulse_audio_player.h"

#include <QFile>
#include <QMetaObject>
#include <QTimer>

#include <pulse/timeval.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "platform/audio/audio_player_error.h"
#include "platform/audio/decoded_sound.h"
#include "platform/audio/sound_libraries.h"
#include "platform/support/latch.h"

namespace kestrow::platform {
namespace {

// How much sound the server is asked to hold ahead of the speaker: the delay between a play and
// its first audible sample, and how often the server's thread wakes while a sound plays.
constexpr pa_usec_t bufferAhead = 40 * PA_USEC_PER_MSEC;

struct Command {
  enum class Kind { prepare, play, stop, setLoop, setVolume, abandon };
  Kind kind;
  std::uint64_t id = 0;
  QString path;
  bool loop = false;
  bool file = false;  // `path` names a person's own file, not an asset
  int volume = 100;
};

// Which file a decoded sound came from, to tell whether it changed since.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNs = 0;

  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const QString& path) {
  struct stat status {};
  if (stat(path.toStdString().c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{
      status.st_dev, status.st_ino, status.st_size,
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

std::chrono::milliseconds lengthOf(const DecodedSound& sound) {
  const auto frames = static_cast<std::int64_t>(sound.samples.size() / sound.channels);
  return std::chrono::milliseconds(frames * 1000 / sound.rate);
}

std::string serverError(const SoundLibraries& lib, pa_context* context) {
  return context != nullptr ? lib.pa_strerror(lib.pa_context_errno(context))
                            : "the sound server library cannot start";
}

void setText(const SoundLibraries& lib, pa_proplist* properties, const char* key, const QString& value) {
  if (!value.isEmpty()) lib.pa_proplist_sets(properties, key, value.toUtf8().constData());
}

}  // namespace

// Where a coroutine waits for the server thread's report on its operation.
class PulseAudioPlayer::Completion {
 public:
  auto operator co_await() { return _done.operator co_await(); }

  void settle(std::optional<Failure> error, std::chrono::milliseconds length) {
    if (_done.isOpen()) return;
    _error = std::move(error);
    _length = length;
    _done.open();
  }

  const std::optional<Failure>& error() const { return _error; }
  std::chrono::milliseconds length() const { return _length; }

 private:
  Latch _done;
  std::optional<Failure> _error;
  std::chrono::milliseconds _length{0};
};

// Owns the sound server's thread and everything it touches. Commands are queued from the UI thread
// and run on the server's thread in the order they were posted; reports go back through `report`.
// Nothing on the UI thread ever takes the server thread's lock while it runs.
class PulseAudioPlayer::Engine {
 public:
  using Report =
      std::function<void(std::uint64_t id, std::optional<Failure> error, std::chrono::milliseconds length)>;

  Engine(Identity identity, Report report) : _identity(std::move(identity)), _report(std::move(report)) {
    _wakeup = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Opening the sound libraries takes some milliseconds: it is done on a thread of its own, so
    // that the session which asks for the bell does not wait for it. Commands queue meanwhile.
    _starter = std::thread([this] { _start(); });
  }

  ~Engine() {
    _starter.join();
    if (_mainloop != nullptr) {
      // Joins the thread; after that everything here belongs to this thread alone.
      _lib->pa_threaded_mainloop_stop(_mainloop);
      _endStream();
      if (_context != nullptr) {
        _lib->pa_context_set_state_callback(_context, nullptr, nullptr);
        _lib->pa_context_disconnect(_context);
        _lib->pa_context_unref(_context);
      }
      _api->io_free(_wakeupEvent);
      _lib->pa_threaded_mainloop_free(_mainloop);
    }
    if (_wakeup >= 0) close(_wakeup);
  }

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Any thread; never waits on the server.
  void post(Command command) {
    bool queued = false;
    {
      const std::lock_guard lock(_queueMutex);
      if (!_started || _mainloop != nullptr) {
        _queue.push_back(command);
        queued = true;
      }
    }
    if (!queued) {
      _refuse(command);
      return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(_wakeup, &one, sizeof one);
  }

 private:
  // On the starter thread: opens the libraries and starts the server's thread, which then runs
  // what was queued meanwhile; without them, refuses what was queued.
  void _start() {
    const SoundLibraries* lib = soundLibraries();
    pa_threaded_mainloop* mainloop =
        lib != nullptr && _wakeup >= 0 ? lib->pa_threaded_mainloop_new() : nullptr;
    if (mainloop != nullptr) {
      _lib = lib;
      _api = lib->pa_threaded_mainloop_get_api(mainloop);
      _wakeupEvent = _api->io_new(_api, _wakeup, PA_IO_EVENT_INPUT, &Engine::_onWakeup, this);
      lib->pa_threaded_mainloop_set_name(mainloop, "kestrow-audio");
      if (lib->pa_threaded_mainloop_start(mainloop) < 0) {
        _api->io_free(_wakeupEvent);
        lib->pa_threaded_mainloop_free(mainloop);
        mainloop = nullptr;
      }
    }
    std::deque<Command> refused;
    {
      const std::lock_guard lock(_queueMutex);
      _started = true;
      _mainloop = mainloop;
      if (_mainloop == nullptr) refused.swap(_queue);
    }
    for (const auto& command : refused) _refuse(command);
  }

  // Answers a command when there is no server's thread to run it.
  void _refuse(const Command& command) {
    if (command.kind == Command::Kind::play)
      _report(command.id, Failure{"the sound server library cannot start"}, {});
    if (command.kind == Command::Kind::stop) _report(command.id, std::nullopt, {});
  }

  // --- Everything below runs on the server's thread. ---

  static void _onWakeup(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(fd, &count, sizeof count);
    auto& engine = *static_cast<Engine*>(self);
    std::deque<Command> commands;
    {
      const std::lock_guard lock(engine._queueMutex);
      commands.swap(engine._queue);
    }
    for (auto& command : commands) engine._run(command);
  }

  void _run(const Command& command) {
    switch (command.kind) {
      case Command::Kind::prepare: {
        Failure error;
        _soundFor(command, error, true);
        _ensureContext();
        break;
      }
      case Command::Kind::setLoop:
        _loop = command.loop;
        break;
      case Command::Kind::setVolume:
        _volume = command.volume;
        break;
      case Command::Kind::play:
        _loop = command.loop;
        _volume = command.volume;
        _play(command);
        break;
      case Command::Kind::stop:
        _endStream();
        _report(command.id, std::nullopt, {});
        break;
      case Command::Kind::abandon:
        if (_playId == command.id) _endStream();
        break;
    }
  }

  // The sound the command names, decoded once. A person's file is held until another file is
  // decoded (one at a time: it may be large); `recheck` decodes it anew when it changed on disk.
  std::shared_ptr<const DecodedSound> _soundFor(const Command& command, Failure& error, bool recheck) {
    const QString& path = command.path;
    try {
      if (command.file) {
        if (_file && _filePath == path) {
          if (!recheck || identityOf(path) == _fileIdentity) return _file;
        }
        const auto identity = identityOf(path);
        auto sound = std::make_shared<const DecodedSound>(decodeSoundFile(path.toStdString()));
        _filePath = path;
        _fileIdentity = identity;
        _file = sound;
        return sound;
      }
      if (const auto found = _sounds.find(path); found != _sounds.end()) return found->second;
      QFile asset(QStringLiteral(":/assets/") + path);
      if (!asset.open(QIODevice::ReadOnly)) {
        error = {"the asset \"" + path.toStdString() + "\" is not among the resources",
                 AudioPlayerError::Cause::sound};
        return nullptr;
      }
      auto sound = std::make_shared<const DecodedSound>(decodeMpegAudio(asset.readAll()));
      _sounds.emplace(path, sound);
      return sound;
    } catch (const AudioPlayerError& failure) {
      // The reason alone: the play that reports it names the error itself.
      error = {failure.reason(), AudioPlayerError::Cause::sound};
      return nullptr;
    } catch (const std::bad_alloc&) {
      error = {path.toStdString() + " cannot be the bell: there is not enough memory to decode it",
               AudioPlayerError::Cause::sound};
      return nullptr;
    }
  }

  void _ensureContext() {
    if (_context != nullptr) {
      const auto state = _lib->pa_context_get_state(_context);
      if (state != PA_CONTEXT_FAILED && state != PA_CONTEXT_TERMINATED) return;
      // The server went away (or restarted); a new connection finds it again.
      _lib->pa_context_set_state_callback(_context, nullptr, nullptr);
      _lib->pa_context_unref(_context);
      _context = nullptr;
    }
    pa_proplist* properties = _lib->pa_proplist_new();
    setText(*_lib, properties, PA_PROP_APPLICATION_NAME, _identity.applicationName);
    setText(*_lib, properties, PA_PROP_APPLICATION_ID, _identity.applicationId);
    setText(*_lib, properties, PA_PROP_APPLICATION_ICON_NAME, _identity.applicationId);
    _context =
        _lib->pa_context_new_with_proplist(_api, _identity.applicationName.toUtf8().constData(), properties);
    _lib->pa_proplist_free(properties);
    if (_context == nullptr) return;
    _lib->pa_context_set_state_callback(_context, &Engine::_onContextState, this);
    // Never spawns a server of its own: a desktop without one has no sound, and says so.
    if (_lib->pa_context_connect(_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      _contextError = serverError(*_lib, _context);
    }
  }

  bool _contextReady() const {
    return _context != nullptr && _lib->pa_context_get_state(_context) == PA_CONTEXT_READY;
  }
  bool _contextGone() const {
    if (_context == nullptr) return true;
    const auto state = _lib->pa_context_get_state(_context);
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
  }

  static void _onContextState(pa_context* context, void* self) {
    auto& engine = *static_cast<Engine*>(self);
    if (context != engine._context) return;
    const auto state = engine._lib->pa_context_get_state(context);
    if (state == PA_CONTEXT_READY && engine._waitsForServer) {
      engine._waitsForServer = false;
      engine._startStream();
    } else if ((state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) && engine._waitsForServer) {
      engine._waitsForServer = false;
      engine._fail({"no sound server: " + serverError(*engine._lib, context)});
    }
  }

  void _play(const Command& command) {
    _endStream();
    _playId = command.id;
    _startReported = false;
    Failure error;
    _sound = _soundFor(command, error, false);
    if (!_sound) {
      _fail(error);
      return;
    }
    _ensureContext();
    if (_contextGone()) {
      _fail({"no sound server: " + (_contextError.empty() ? serverError(*_lib, _context) : _contextError)});
      _contextError.clear();
      return;
    }
    if (_contextReady()) {
      _startStream();
    } else {
      _waitsForServer = true;
    }
  }

  void _startStream() {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, _sound->rate, _sound->channels};
    pa_proplist* properties = _lib->pa_proplist_new();
    _lib->pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    setText(*_lib, properties, PA_PROP_APPLICATION_NAME, _identity.applicationName);
    setText(*_lib, properties, PA_PROP_APPLICATION_ID, _identity.applicationId);
    setText(*_lib, properties, PA_PROP_APPLICATION_ICON_NAME, _identity.applicationId);
    // Mono and stereo take the server's own map, as they always did; more channels are laid out
    // as WAV files lay them out.
    pa_channel_map map{};
    if (_sound->channels > 2) _lib->pa_channel_map_init_extend(&map, _sound->channels, PA_CHANNEL_MAP_WAVEEX);
    _stream = _lib->pa_stream_new_with_proplist(_context, "Bell", &spec,
                                                _sound->channels > 2 ? &map : nullptr, properties);
    _lib->pa_proplist_free(properties);
    if (_stream == nullptr) {
      _fail({"the sound server refuses the sound: " + serverError(*_lib, _context)});
      return;
    }
    _position = 0;
    _draining = false;
    _startReported = false;
    _lib->pa_stream_set_state_callback(_stream, &Engine::_onStreamState, this);
    _lib->pa_stream_set_write_callback(_stream, &Engine::_onWritable, this);
    _lib->pa_stream_set_started_callback(_stream, &Engine::_onStarted, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(_lib->pa_usec_to_bytes(bufferAhead, &spec));
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    // Full volume leaves the stream's volume to the server, as it always did (a desktop that
    // remembers the volume of event sounds applies it). Anything less is set on this stream
    // alone, relative to the device's volume, which stays as it is.
    pa_cvolume volume{};
    const bool quieter = _volume < 100;
    if (quieter) {
      _lib->pa_cvolume_set(&volume, _sound->channels,
                           static_cast<pa_volume_t>(static_cast<std::uint64_t>(PA_VOLUME_NORM) *
                                                    static_cast<std::uint64_t>(std::max(_volume, 0)) / 100));
    }
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | (quieter ? PA_STREAM_RELATIVE_VOLUME : 0));
    if (_lib->pa_stream_connect_playback(_stream, nullptr, &attributes, flags, quieter ? &volume : nullptr,
                                         nullptr) < 0) {
      _fail({"the sound server refuses the sound: " + serverError(*_lib, _context)});
    }
  }

  static void _onStreamState(pa_stream* stream, void* self) {
    auto& engine = *static_cast<Engine*>(self);
    if (stream != engine._stream) return;
    if (engine._lib->pa_stream_get_state(stream) == PA_STREAM_FAILED) {
      engine._fail({"the sound server stopped the sound: " + serverError(*engine._lib, engine._context)});
    }
  }

  static void _onStarted(pa_stream* stream, void* self) {
    auto& engine = *static_cast<Engine*>(self);
    if (stream != engine._stream || engine._startReported) return;
    engine._startReported = true;
    engine._report(engine._playId, std::nullopt, lengthOf(*engine._sound));
  }

  static void _onWritable(pa_stream* stream, std::size_t wanted, void* self) {
    auto& engine = *static_cast<Engine*>(self);
    if (stream != engine._stream || engine._draining) return;
    const auto* data = reinterpret_cast<const std::uint8_t*>(engine._sound->samples.data());
    const std::size_t total = engine._sound->bytes();
    while (wanted > 0) {
      if (engine._position >= total) {
        if (!engine._loop) {
          // Played once: let the server play out what it holds, then let the stream go.
          engine._draining = true;
          if (pa_operation* drain = engine._lib->pa_stream_drain(stream, &Engine::_onDrained, self))
            engine._lib->pa_operation_unref(drain);
          return;
        }
        engine._position = 0;
      }
      const std::size_t chunk = std::min(wanted, total - engine._position);
      if (engine._lib->pa_stream_write(stream, data + engine._position, chunk, nullptr, 0, PA_SEEK_RELATIVE) <
          0)
        return;
      engine._position += chunk;
      wanted -= chunk;
    }
  }

  static void _onDrained(pa_stream* stream, int, void* self) {
    auto& engine = *static_cast<Engine*>(self);
    if (stream == engine._stream) engine._endStream();
  }

  // The current play fails: it is reported (unless its start was) and its stream goes.
  void _fail(const Failure& error) {
    const std::uint64_t id = _playId;
    const bool reported = _startReported;
    _endStream();
    if (id != 0 && !reported) _report(id, error, {});
  }

  void _endStream() {
    _waitsForServer = false;
    _playId = 0;
    if (_stream == nullptr) return;
    _lib->pa_stream_set_state_callback(_stream, nullptr, nullptr);
    _lib->pa_stream_set_write_callback(_stream, nullptr, nullptr);
    _lib->pa_stream_set_started_callback(_stream, nullptr, nullptr);
    // Disconnecting never waits for the server: a hung server just hears of it later.
    _lib->pa_stream_disconnect(_stream);
    _lib->pa_stream_unref(_stream);
    _stream = nullptr;
  }

  Identity _identity;
  Report _report;
  // Set by the starter thread, and only when the server's thread runs; nothing calls into the
  // libraries otherwise.
  const SoundLibraries* _lib = nullptr;
  int _wakeup = -1;
  std::thread _starter;
  // Whether the starter has finished; `_mainloop` is then the server's thread, or nothing.
  bool _started = false;
  pa_threaded_mainloop* _mainloop = nullptr;
  pa_mainloop_api* _api = nullptr;
  pa_io_event* _wakeupEvent = nullptr;
  std::mutex _queueMutex;
  std::deque<Command> _queue;

  pa_context* _context = nullptr;
  std::string _contextError;
  std::map<QString, std::shared_ptr<const DecodedSound>> _sounds;
  // The person's own file, the last one decoded.
  QString _filePath;
  std::optional<FileIdentity> _fileIdentity;
  std::shared_ptr<const DecodedSound> _file;
  bool _loop = false;
  int _volume = 100;
  // The play being started or playing; 0 when none.
  std::uint64_t _playId = 0;
  bool _waitsForServer = false;
  bool _startReported = false;
  std::shared_ptr<const DecodedSound> _sound;
  pa_stream* _stream = nullptr;
  std::size_t _position = 0;  // the next byte of the sound to hand the server
  bool _draining = false;
};

PulseAudioPlayer::PulseAudioPlayer(Identity identity, std::chrono::milliseconds startTimeout)
    : _identity(std::move(identity)), _startTimeout(startTimeout), _receiver(std::make_unique<QObject>()) {}

PulseAudioPlayer::~PulseAudioPlayer() = default;

PulseAudioPlayer::Engine& PulseAudioPlayer::_engine() {
  if (!_engineInstance) {
    QObject* receiver = _receiver.get();
    _engineInstance = std::make_unique<Engine>(_identity, [this, receiver](std::uint64_t id,
                                                                           std::optional<Failure> error,
                                                                           std::chrono::milliseconds length) {
      // From the server's thread to the UI thread; dropped if the player is gone by then.
      QMetaObject::invokeMethod(
          receiver,
          [this, id, length, error = std::move(error)]() mutable { _settle(id, std::move(error), length); },
          Qt::QueuedConnection);
    });
  }
  return *_engineInstance;
}

namespace {

Command commandFor(Command::Kind kind, std::uint64_t id, const SoundSource& source) {
  Command command{kind, id, {}, false};
  if (const auto* file = std::get_if<FileSource>(&source)) {
    command.path = file->path;
    command.file = true;
  } else {
    command.path = std::get<AssetSource>(source).path;
  }
  return command;
}

}  // namespace

void PulseAudioPlayer::prepare(SoundSource source) {
  _engine().post(commandFor(Command::Kind::prepare, 0, source));
}

QCoro::Task<> PulseAudioPlayer::setReleaseMode(ReleaseMode mode) {
  _loop = mode == ReleaseMode::loop;
  _engine().post({Command::Kind::setLoop, 0, {}, _loop});
  co_return;
}

QCoro::Task<> PulseAudioPlayer::setVolume(int percent) {
  _volume = std::clamp(percent, 0, 100);
  Command command{Command::Kind::setVolume, 0, {}, false};
  command.volume = _volume;
  _engine().post(command);
  co_return;
}

QCoro::Task<std::chrono::milliseconds> PulseAudioPlayer::play(SoundSource source) {
  _supersedePlays("a newer play took the place of this one");
  const std::uint64_t id = ++_nextId;
  const auto completion = _begin(id, true);
  Command command = commandFor(Command::Kind::play, id, source);
  command.loop = _loop;
  command.volume = _volume;
  _engine().post(command);
  co_await *completion;
  if (const auto& error = completion->error()) throw AudioPlayerError(error->reason, error->cause);
  co_return completion->length();
}

QCoro::Task<> PulseAudioPlayer::stop() {
  _supersedePlays("a stop came before it began");
  const std::uint64_t id = ++_nextId;
  const auto completion = _begin(id, false);
  _engine().post({Command::Kind::stop, id, {}, false});
  co_await *completion;
  if (const auto& error = completion->error()) throw AudioPlayerError(error->reason, error->cause);
}

std::shared_ptr<PulseAudioPlayer::Completion> PulseAudioPlayer::_begin(std::uint64_t id, bool isPlay) {
  auto completion = std::make_shared<Completion>();
  _waiting.emplace(id, std::make_pair(completion, isPlay));
  // The server's thread reports every operation, but a hung server never begins to play: the
  // wait is bounded here, and a sound that begins after all is let go.
  QTimer::singleShot(_startTimeout, _receiver.get(), [this, id, isPlay] {
    if (!_waiting.contains(id)) return;
    const auto waited = std::to_string(_startTimeout.count());
    _settle(id,
            Failure{isPlay ? "the sound server did not begin to play within " + waited + " ms"
                           : "the sound server did not stop within " + waited + " ms"},
            {});
    if (isPlay) _engine().post({Command::Kind::abandon, id, {}, false});
  });
  return completion;
}

void PulseAudioPlayer::_settle(std::uint64_t id, std::optional<Failure> error,
                               std::chrono::milliseconds length) {
  const auto found = _waiting.find(id);
  if (found == _waiting.end()) return;
  const auto completion = found->second.first;
  _waiting.erase(found);
  completion->settle(std::move(error), length);
}

void PulseAudioPlayer::_supersedePlays(const std::string& reason) {
  std::vector<std::uint64_t> plays;
  for (const auto& [id, waiting] : _waiting) {
    if (waiting.second) plays.push_back(id);
  }
  for (const auto id : plays) _settle(id, Failure{reason}, {});
}

}  // namespace kestrow::platform
