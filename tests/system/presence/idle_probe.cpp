// Watches the person through the idle watch Kestrow picks for this desktop (Qt's platform, from
// QT_QPA_PLATFORM, and the session bus) and reports on stdout, a line each: "watching NAME" once
// the watch is set (or "unavailable", and it ends with status 2), then "away <ms without input>"
// and "back" as the watch calls them. Lines on stdin steer it: "watch MS" replaces the watch by
// one of that threshold (its callbacks say "away MS'" and "back'", so the first watch's are told
// apart), "stop" stops it; each is answered with "done". Runs until it is stopped.
// usage: idle_probe THRESHOLD_MS
#include <QDBusConnection>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/presence/chosen_idle_watch.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void watch(kestrow::platform::IdleWatch& watch, long long threshold, const std::string& mark) {
  watch.watch(
      std::chrono::milliseconds(threshold),
      [mark](std::chrono::milliseconds idle) { say("away " + std::to_string(idle.count()) + mark); },
      [mark] { say("back" + mark); });
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: idle_probe THRESHOLD_MS\n");
    return 1;
  }
  kestrow::platform::ChosenIdleWatch chosen(QGuiApplication::platformName(), QDBusConnection::sessionBus());
  if (!chosen.available()) {
    say("unavailable");
    return 2;
  }
  watch(chosen, std::stoll(argv[1]), "");
  say("watching " + chosen.name().toStdString());
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    std::string line;
    if (!std::getline(std::cin, line)) {
      input.setEnabled(false);
      return;
    }
    if (line.rfind("watch ", 0) == 0) {
      watch(chosen, std::stoll(line.substr(6)), "'");
    } else if (line == "stop") {
      chosen.stop();
    }
    say("done");
  });
  return QGuiApplication::exec();
}
