#include "app/bell_actions.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/audio/audio_player.h"

namespace kestrow {
namespace {

constexpr std::int64_t largestBellBytes = 20 * 1024 * 1024;

// What a file that is not a regular one is, for the message.
QString kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return QStringLiteral("a folder");
  if (S_ISFIFO(mode)) return QStringLiteral("a named pipe");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
  return QStringLiteral("not a plain file");
}

QString refused(const QString& path, const QString& why) {
  return QStringLiteral("Can't ring %1: %2.").arg(QDir::toNativeSeparators(path), why);
}

QCoro::Task<> ringOnce(std::shared_ptr<platform::AudioPlayer> player, QString asset) {
  // A try that cannot sound says nothing, as a phase's bell does: it must not disturb a session.
  try {
    co_await player->setReleaseMode(platform::ReleaseMode::stop);
    co_await player->play(platform::AssetSource{asset});
  } catch (...) {
  }
}

}  // namespace

std::optional<QString> checkBellFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty() || name.contains('\0')) return refused(path, QStringLiteral("that is no file's name"));
  // What the name is, before anything opens it: opening a device can do something on its own.
  struct stat seen {};
  if (::stat(name.constData(), &seen) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return refused(path, QStringLiteral("it does not exist"));
    return refused(
        path, QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
  }
  if (!S_ISREG(seen.st_mode))
    return refused(path, QStringLiteral("it is %1, not a sound file").arg(kindOf(seen.st_mode)));
  // Then what is opened is what was looked at (never blocking, should it have become a pipe).
  const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    return refused(
        path, QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
  }
  struct stat opened {};
  const bool statted = ::fstat(descriptor, &opened) == 0;
  ::close(descriptor);
  if (!statted || !S_ISREG(opened.st_mode)) {
    return refused(path, QStringLiteral("it is %1, not a sound file").arg(kindOf(opened.st_mode)));
  }
  if (static_cast<std::int64_t>(opened.st_size) > largestBellBytes) {
    return refused(path, QStringLiteral("it is larger than 20 MB"));
  }
  if (opened.st_size == 0) return refused(path, QStringLiteral("it is empty"));
  return std::nullopt;
}

PreferencesPage::BellActions bellActions(platform::ServiceLocator& registry) {
  return {
      .checkBellFile = &checkBellFile,
      .tryBell =
          [&registry](const BellPreference& bell) {
            // The player plays Kestrow's own bells alone, so a file of the person's own is not
            // rung here yet: its decoding comes with the player that reads such files. Neither
            // is the volume applied, which is that player's too.
            if (!bell.file.empty()) return;
            [[maybe_unused]] auto ringing =
                ringOnce(registry.get<platform::AudioPlayer>(),
                         QStringLiteral("audio/%1.mp3").arg(QString::fromStdString(bell.builtIn)));
          },
  };
}

}  // namespace kestrow
