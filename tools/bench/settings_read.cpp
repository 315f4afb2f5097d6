// Times how long start-up spends on the settings entry: loading the preference file and reading
// the entry, for entries from ordinary to far too large, valid and damaged. Each case is a fresh
// file in a scratch folder, read 5 times; prints the median and the worst in milliseconds, and
// what the read gave. Built with the tests as settings_read_bench; run tools/bench/settings_read.sh.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/error/exceptions.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "platform/prefs/ini_preference_store.h"
#include "support/await_task.h"

namespace {

using namespace kestrow;

struct Case {
  const char* name;
  QByteArray value;  // as written after "app_settings="
};

QByteArray quoted(const std::string& json) {
  QByteArray escaped = QByteArray::fromStdString(json);
  escaped.replace("\\", "\\\\").replace("\"", "\\\"");
  return "\"" + escaped + "\"";
}

std::string padded(std::size_t bytes, bool closed) {
  return R"({"focusDurationMinutes":50,"padding":")" + std::string(bytes, 'x') + (closed ? R"("})" : "");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const std::vector<Case> cases = {
      {"ordinary entry",
       quoted(
           R"({"focusDurationMinutes":25,"breakDurationMinutes":5,"soundEnabled":true,"notificationsEnabled":true})")},
      {"1 MB valid entry", quoted(padded(1000 * 1000, true))},
      {"1 MB damaged entry", quoted(padded(1000 * 1000, false))},
      {"10 MB valid entry", quoted(padded(10 * 1000 * 1000, true))},
      {"10 MB damaged entry", quoted(padded(10 * 1000 * 1000, false))},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath("Kestrow.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write("[General]\napp_settings=" + c.value + "\n");
    file.close();
    std::vector<double> times;
    std::string outcome;
    for (int run = 0; run < 5; ++run) {
      QElapsedTimer timer;
      timer.start();
      auto store = testing::awaitTask(platform::IniPreferenceStore::loadFile(path));
      SettingsLocalDataSourceImpl source(store);
      try {
        const auto settings = testing::awaitTask(source.getSettings());
        outcome = "read, focus " + std::to_string(settings->focusDurationMinutes());
      } catch (const CacheException& error) {
        outcome =
            error.message().substr(0, 110) + "... (" + std::to_string(error.message().size()) + " chars)";
      }
      times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-20s %9lld bytes  median %8.3f ms  worst %8.3f ms  %s\n", c.name,
                static_cast<long long>(QFile(path).size()), times[2], times.back(), outcome.c_str());
  }
  return 0;
}
