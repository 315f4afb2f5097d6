#pragma once

#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <optional>

namespace kestrow {

// The timer's bus properties as one who follows its PropertiesChanged signals knows them. While a
// session runs Kestrow leaves remainingSeconds out of its signals as long as it counts down one a
// second from the value last signalled (docs/dbus.md), so the follower counts it down itself from
// the last value it read or was signalled, and takes every signalled value as the new start.
//
// Times are read on a monotonic clock, in milliseconds from any fixed origin.
class FollowedTimer {
 public:
  // How long after each whole second the count moves on. Kestrow signals a value that departs from
  // the count at the tick that makes it, a little after the whole second (its first tick after a
  // start, resume or new phase always does: it takes two seconds off); waiting a little lets that
  // value arrive first, instead of a guess being shown and taken back.
  static constexpr std::chrono::milliseconds settleTime{250};

  // Takes properties read (all of them) or signalled (those that changed) at `now`. One without
  // remainingSeconds leaves the value as counted until then.
  void take(const QVariantMap& properties, std::chrono::milliseconds now);

  // The properties at `now`: those taken last, remainingSeconds counted down.
  QVariantMap at(std::chrono::milliseconds now) const;

  // When the count moves on next after `now`; nothing while it stands still: unless running, and
  // once it has reached one second, since a running phase that runs out is followed by a signalled
  // change (the next phase or the end), never shown with nothing left.
  std::optional<std::chrono::milliseconds> nextCount(std::chrono::milliseconds now) const;

 private:
  bool _counting() const;
  std::int64_t _countedAt(std::chrono::milliseconds now) const;

  QVariantMap _properties;
  std::int64_t _remaining = 0;
  std::chrono::milliseconds _since{0};
};

}  // namespace kestrow
