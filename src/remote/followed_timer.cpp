/*
 * Keeps the last known timer properties and works out the remaining seconds from a base value and
 * the time it was taken. take merges new properties and sets that base; at and nextCount both
 * derive from it, so the value shown and the moment of its next change agree.
 */
#include "remote/followed_timer.h"

#include <QDBusVariant>

#include <algorithm>

namespace kestrow {
namespace {

const QString remainingKey = QStringLiteral("remainingSeconds");

QVariant plain(const QVariant& value) {
  return value.metaType() == QMetaType::fromType<QDBusVariant>() ? value.value<QDBusVariant>().variant()
                                                                 : value;
}

}  // namespace

void FollowedTimer::take(const QVariantMap& properties, std::chrono::milliseconds now) {
  // Counted before the merge, while the old status still applies: a signal that only pauses the
  // timer then keeps the seconds already counted off.
  std::int64_t remaining = _countedAt(now);
  for (auto entry = properties.begin(); entry != properties.end(); ++entry) {
    _properties.insert(entry.key(), entry.value());
  }
  if (const auto given = properties.find(remainingKey); given != properties.end()) {
    bool ok = false;
    const qlonglong value = plain(given.value()).toLongLong(&ok);
    remaining = ok ? value : 0;
  }
  _remaining = remaining;
  _since = now;
}

QVariantMap FollowedTimer::at(std::chrono::milliseconds now) const {
  QVariantMap properties = _properties;
  properties.insert(remainingKey, QVariant::fromValue<qlonglong>(_countedAt(now)));
  return properties;
}

std::optional<std::chrono::milliseconds> FollowedTimer::nextCount(std::chrono::milliseconds now) const {
  if (!_counting() || _countedAt(now) <= 1) return std::nullopt;
  // With _since at 0 and now at 1300 ms, one second is counted, so the next change is at 2250 ms.
  const auto counted = now < _since + settleTime ? 0 : (now - _since - settleTime) / std::chrono::seconds(1);
  return _since + settleTime + std::chrono::seconds(counted + 1);
}

bool FollowedTimer::_counting() const {
  return plain(_properties.value(QStringLiteral("status"))).toString() == QLatin1String("running");
}

std::int64_t FollowedTimer::_countedAt(std::chrono::milliseconds now) const {
  if (!_counting() || _remaining <= 1 || now < _since + settleTime) return _remaining;
  const std::int64_t seconds = (now - _since - settleTime) / std::chrono::seconds(1);
  // Held at 1 however late it gets: 3 seconds left and 5 counted give 1, not -2.
  return std::max<std::int64_t>(_remaining - seconds, 1);
}

}  // namespace kestrow
