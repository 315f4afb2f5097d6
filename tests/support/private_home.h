#pragma once

#include <QByteArray>
#include <QTemporaryDir>

namespace kestrow::testing {

// The user's folders of a test process: its own, empty, and gone when it ends, so that no test
// reads or writes the files of whoever runs it (the session, the history, the preferences).
class PrivateHome {
 public:
  PrivateHome() {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
      qputenv(name, (_dir.path() + "/" + name).toUtf8());
    }
  }

 private:
  QTemporaryDir _dir;
};

}  // namespace kestrow::testing
