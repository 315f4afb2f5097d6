/*
 * Holds the table of built-in bells, finds entries by id and forms asset paths.
 */
#include "core/bells/built_in_bells.h"

#include <algorithm>

namespace kestrow {

const std::vector<BuiltInBell>& builtInBells() {
  static const std::vector<BuiltInBell> bells = {
      {std::string(defaultBellId), QStringLiteral("Two-note bell")},
      {"bright_chime", QStringLiteral("Bright chime")},
      {"wood_knock", QStringLiteral("Wood knock")},
      {"alarm_beeps", QStringLiteral("Alarm beeps")},
  };
  return bells;
}

const BuiltInBell* findBuiltInBell(std::string_view id) {
  const auto& bells = builtInBells();
  const auto found =
      std::find_if(bells.begin(), bells.end(), [id](const BuiltInBell& bell) { return bell.id == id; });
  // Points into the static table, which is never changed after it is built, so callers may keep it
  // but must not delete it.
  return found == bells.end() ? nullptr : &*found;
}

QString builtInBellAsset(std::string_view id) {
  // The id is not checked against the table: "xyz" gives "audio/xyz.mp3" all the same.
  return QStringLiteral("audio/") + QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())) +
         QStringLiteral(".mp3");
}

}  // namespace kestrow
