// Watches the X server of DISPLAY through the real X11 idle watch and reports on stdout, a line
// each: "watching" once the watch is set (or "unavailable", and it ends with status 2), then
// "away <ms without input>" and "back" as the watch calls them. Runs until it is stopped.
// usage: xsync_idle_probe THRESHOLD_MS
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/presence/xsync_idle_watch.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: xsync_idle_probe THRESHOLD_MS\n");
    return 1;
  }
  kestrow::platform::XSyncIdleWatch watch;
  if (!watch.available()) {
    say("unavailable");
    return 2;
  }
  watch.watch(
      std::chrono::milliseconds(std::stoll(argv[1])),
      [](std::chrono::milliseconds idle) { say("away " + std::to_string(idle.count())); }, [] { say("back"); });
  say("watching");
  return QCoreApplication::exec();
}
