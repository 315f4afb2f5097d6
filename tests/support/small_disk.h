#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kestrow::testing {

// A file system of a few KiB of its own (tmpfs), so that a disk can be really full. Mounting needs
// root: a test skips, saying why, when `mounted()` is false:
//   SmallDisk disk("8k");
//   if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
class SmallDisk {
 public:
  explicit SmallDisk(const char* size) {
    if (!_dir.isValid()) {
      _whyNot = "no temporary folder to mount on";
      return;
    }
    const std::string options = std::string("size=") + size + ",mode=0700";
    if (mount("kestrow-test", QFile::encodeName(_dir.path()).constData(), "tmpfs", 0, options.c_str()) != 0) {
      _whyNot = std::string("no tmpfs could be mounted (") + std::strerror(errno) +
                "): a full disk needs a file system of its own, which only root can mount";
      return;
    }
    _mounted = true;
  }
  ~SmallDisk() {
    if (_mounted) umount2(QFile::encodeName(_dir.path()).constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return _mounted; }
  const std::string& whyNot() const { return _whyNot; }
  QString path(const QString& name = {}) const { return name.isEmpty() ? _dir.path() : _dir.filePath(name); }

 private:
  QTemporaryDir _dir;
  bool _mounted = false;
  std::string _whyNot;
};

}  // namespace kestrow::testing
