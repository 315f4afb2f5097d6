#include "remote/status_lines.h"

#include <QDBusArgument>
#include <QDBusVariant>

#include <nlohmann/json.hpp>

#include "features/timer/presentation/remote/timer_remote.h"

namespace kestrow {
namespace {

QVariant plain(const QVariant& value) {
  return value.metaType() == QMetaType::fromType<QDBusVariant>() ? value.value<QDBusVariant>().variant()
                                                                 : value;
}

QString text(const QVariantMap& properties, const char* key) {
  const QVariant value = plain(properties.value(QLatin1String(key)));
  return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}

bool truth(const QVariantMap& properties, const char* key) {
  const QVariant value = plain(properties.value(QLatin1String(key)));
  return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
}

std::int64_t number(const QVariantMap& properties, const char* key, std::int64_t otherwise) {
  const QVariant value = plain(properties.value(QLatin1String(key)));
  bool ok = false;
  const qlonglong result = value.toLongLong(&ok);
  return ok ? result : otherwise;
}

RemoteStatus statusOf(const QVariantMap& properties) {
  RemoteStatus status;
  status.status = text(properties, "status");
  if (status.status.isEmpty()) status.status = QStringLiteral("initial");
  if (const QString phase = text(properties, "phase"); !phase.isEmpty()) status.phase = phase;
  // A Kestrow from before long breaks has no such property: its breaks are all short.
  status.longBreak = status.phase && truth(properties, "longBreak");
  if (const auto index = number(properties, "phaseIndex", -1); index >= 0) status.phaseIndex = index;
  status.phaseCount = number(properties, "phaseCount", 0);
  status.remainingSeconds = number(properties, "remainingSeconds", 0);
  status.phaseTotalSeconds = number(properties, "phaseTotalSeconds", 0);
  const QVariant waiting = plain(properties.value(QStringLiteral("waiting")));
  status.waiting = waiting.metaType() == QMetaType::fromType<bool>() && waiting.toBool();
  // A Kestrow from before pausing for absence has no such property: it never pauses so.
  if (const QString away = text(properties, "awayReason"); !away.isEmpty()) status.awayReason = away;
  return status;
}

}  // namespace

std::string render(const QVariantMap& properties, bool json) {
  const RemoteStatus status = statusOf(properties);
  if (!json) return status.line().toStdString();
  nlohmann::ordered_json object;
  object["status"] = status.status.toStdString();
  object["phase"] = status.phase ? nlohmann::ordered_json(status.phase->toStdString()) : nullptr;
  // Only during a long break, so that everything else reads as before there were long ones.
  if (status.longBreak) object["longBreak"] = true;
  object["phaseIndex"] = status.phaseIndex ? nlohmann::ordered_json(*status.phaseIndex) : nullptr;
  object["phaseCount"] = status.phaseCount;
  object["remainingSeconds"] = status.remainingSeconds;
  object["phaseTotalSeconds"] = status.phaseTotalSeconds;
  const QString end = text(properties, "targetEndTime");
  object["targetEndTime"] =
      end.isEmpty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(end.toStdString());
  // Only while the session waits for the person, so that every other object is as it has always been.
  if (status.waiting) object["waiting"] = true;
  // Only while the timer paused the focus phase for the person's absence, likewise.
  if (status.awayReason) {
    object["away"] = {{"reason", status.awayReason->toStdString()},
                      {"since", text(properties, "awaySince").toStdString()}};
  }
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string renderNotRunning(bool json) {
  if (!json) return "not running";
  nlohmann::ordered_json object;
  object["status"] = "notRunning";
  object["phase"] = nullptr;
  object["phaseIndex"] = nullptr;
  object["phaseCount"] = 0;
  object["remainingSeconds"] = 0;
  object["phaseTotalSeconds"] = 0;
  object["targetEndTime"] = nullptr;
  return object.dump();
}

bool printLine(std::FILE* out, const std::string& line) {
  std::fputs(line.c_str(), out);
  std::fputc('\n', out);
  return std::fflush(out) == 0 && std::ferror(out) == 0;
}

QVariantMap propertiesOf(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) return qdbus_cast<QVariantMap>(value);
  return value.toMap();
}

}  // namespace kestrow
