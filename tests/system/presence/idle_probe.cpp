// Watches the person through the idle watch Kestrow picks for this desktop (Qt's platform, from
// QT_QPA_PLATFORM, and the session bus) and reports on stdout, a line each: "watching NAME" once
// the watch is set (or "unavailable", and it ends with status 2), then "away <ms without input>"
// and "back" as the watch calls them. Runs until it is stopped.
// usage: idle_probe THRESHOLD_MS
#include <QDBusConnection>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/presence/chosen_idle_watch.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: idle_probe THRESHOLD_MS\n");
    return 1;
  }
  kestrow::platform::ChosenIdleWatch watch(QGuiApplication::platformName(), QDBusConnection::sessionBus());
  if (!watch.available()) {
    say("unavailable");
    return 2;
  }
  watch.watch(
      std::chrono::milliseconds(std::stoll(argv[1])),
      [](std::chrono::milliseconds idle) { say("away " + std::to_string(idle.count())); }, [] { say("back"); });
  say("watching " + watch.name().toStdString());
  return QGuiApplication::exec();
}
