#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "platform/notifications/notification_hold.h"
#include "platform/support/listeners.h"

namespace kestrow::platform {

// GNOME's own do-not-disturb: the GSettings key `show-banners` of `org.gnome.desktop.notifications`
// set to false while held, and put back to what it was on release. Offered only on GNOME (as
// XDG_CURRENT_DESKTOP names it) where that schema and key are installed: elsewhere the key is
// there with gsettings-desktop-schemas but no notification server reads it.
//
// Through libgio's GSettings, in the process: what it writes goes to the same back-end (dconf) the
// desktop and the gsettings tool use, a missing schema is found out without the abort GSettings
// gives for one, and a change costs no process of its own. Each change is synced to the back-end
// before it returns, so that a quit or a crash just after finds it written.
//
// The key outlives Kestrow, so a hold notes what it changed (`putBackNote`), for a start after a
// crash to put it back.
class GnomeBannerHold final : public NotificationHold {
 public:
  static inline const char* const schema = "org.gnome.desktop.notifications";
  static inline const char* const key = "show-banners";

  // `currentDesktop` as XDG_CURRENT_DESKTOP: names separated by colons.
  explicit GnomeBannerHold(const QString& currentDesktop);
  ~GnomeBannerHold() override;
  GnomeBannerHold(const GnomeBannerHold&) = delete;
  GnomeBannerHold& operator=(const GnomeBannerHold&) = delete;

  std::optional<bool> available() const override { return _settings != nullptr; }
  std::string how() const override { return _settings != nullptr ? "GNOME" : ""; }
  // Known at construction: told at once.
  [[nodiscard]] std::shared_ptr<void> onAvailabilityKnown(std::function<void(bool available)> listener) override;
  void hold() override;
  void release() override;
  bool held() const override { return _putBackTo.has_value(); }
  std::string putBackNote() const override;
  void putBack(const std::string& note) override;

 private:
  struct Settings;
  void _set(bool showBanners);

  std::unique_ptr<Settings> _settings;
  std::optional<bool> _putBackTo;
};

}  // namespace kestrow::platform
