/*
 * Forwards each hold request to one way picked from an ordered list. The pick is not stored:
 * `_chosen` walks the list at every call, so it follows what the ways report at that moment. Their
 * announcements lead to `_wayKnown`, which passes on the first settled answer and no later one.
 */
#include "platform/notifications/desktop_notification_hold.h"

namespace kestrow::platform {

DesktopNotificationHold::DesktopNotificationHold(std::vector<std::shared_ptr<NotificationHold>> ways)
    : _ways(std::move(ways)) {
  // The handles are kept as members because the callbacks capture `this` and must not outlive it.
  for (const auto& way : _ways) _listening.push_back(way->onAvailabilityKnown([this](bool) { _wayKnown(); }));
}

std::optional<bool> DesktopNotificationHold::available() const {
  for (const auto& way : _ways) {
    const auto offered = way->available();
    if (!offered) return std::nullopt;
    if (*offered) return true;
  }
  return false;
}

NotificationHold* DesktopNotificationHold::_chosen() const {
  for (const auto& way : _ways) {
    const auto offered = way->available();
    if (!offered) return nullptr;
    if (*offered) return way.get();
  }
  return nullptr;
}

std::string DesktopNotificationHold::how() const {
  const auto* way = _chosen();
  return way != nullptr ? way->how() : "";
}

std::shared_ptr<void> DesktopNotificationHold::onAvailabilityKnown(std::function<void(bool available)> listener) {
  return _availability.add(std::move(listener));
}

void DesktopNotificationHold::_wayKnown() {
  const auto known = available();
  // With ways (unknown, offered) the second one's announcement stops here; once the first says no,
  // the walk reaches the second and listeners hear true.
  if (!known || _told) return;
  _told = true;
  _availability.notify(*known);
}

void DesktopNotificationHold::hold() {
  if (auto* way = _chosen()) way->hold();
}

void DesktopNotificationHold::release() {
  if (auto* way = _chosen()) way->release();
}

bool DesktopNotificationHold::held() const {
  const auto* way = _chosen();
  return way != nullptr && way->held();
}

std::string DesktopNotificationHold::putBackNote() const {
  const auto* way = _chosen();
  return way != nullptr ? way->putBackNote() : "";
}

void DesktopNotificationHold::putBack(const std::string& note) {
  for (const auto& way : _ways) way->putBack(note);
}

}  // namespace kestrow::platform
