/*
 * Turns GNOME's notification banners off through one boolean GSettings key and later puts the
 * earlier value back. The constructor settles once whether this can work and otherwise leaves
 * _settings null, which turns hold and putBack into no-ops; release goes by _putBackTo, which hold
 * alone fills. To survive a crash, the caller takes putBackNote before hold, keeps it, and hands
 * it to putBack in a later run.
 */
#include "platform/notifications/gnome_banner_hold.h"

#include <QStringList>

#include <gio/gio.h>

#include <cstdio>
#include <string_view>

namespace kestrow::platform {
namespace {

// The note's words: the key and the value to put back, one line.
constexpr std::string_view notePrefix = "org.gnome.desktop.notifications show-banners ";

// Whole names are compared, so "ubuntu:GNOME" matches and "GNOME-Classic" alone does not.
bool onGnome(const QString& currentDesktop) {
  for (const auto& name : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
    if (name.compare(QStringLiteral("GNOME"), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace

struct GnomeBannerHold::Settings {
  GSettings* settings;
  ~Settings() { g_object_unref(settings); }
};

GnomeBannerHold::GnomeBannerHold(const QString& currentDesktop) {
  if (!onGnome(currentDesktop)) return;
  // Looked up first: GSettings ends the process for a schema that is not installed.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return;
  GSettingsSchema* found = g_settings_schema_source_lookup(source, schema, TRUE);
  if (found == nullptr) return;
  const bool hasKey = g_settings_schema_has_key(found, key);
  // GSettings also aborts on a key its schema lacks, hence the check. The new object holds its own
  // reference to the schema, so ours can be dropped below.
  if (hasKey) _settings.reset(new Settings{g_settings_new_full(found, nullptr, nullptr)});
  g_settings_schema_unref(found);
}

GnomeBannerHold::~GnomeBannerHold() = default;

std::shared_ptr<void> GnomeBannerHold::onAvailabilityKnown(std::function<void(bool available)> listener) {
  listener(_settings != nullptr);
  // The listener has already been called and is not kept, so this handle guards nothing.
  return std::make_shared<int>(0);
}

std::string GnomeBannerHold::putBackNote() const {
  if (_settings == nullptr) return {};
  // During a hold the key itself reads false, so the remembered value is noted instead.
  const bool now = _putBackTo ? *_putBackTo : g_settings_get_boolean(_settings->settings, key) != FALSE;
  return std::string(notePrefix) + (now ? "true" : "false");
}

void GnomeBannerHold::hold() {
  if (_settings == nullptr || _putBackTo) return;
  // Banners the person had already turned off stay off after the hold.
  _putBackTo = g_settings_get_boolean(_settings->settings, key) != FALSE;
  _set(false);
}

void GnomeBannerHold::release() {
  if (!_putBackTo) return;
  // Emptied by the exchange before the write, so a second release does nothing.
  _set(*std::exchange(_putBackTo, std::nullopt));
}

void GnomeBannerHold::putBack(const std::string& note) {
  if (_settings == nullptr || !note.starts_with(notePrefix)) return;
  const std::string_view value = std::string_view(note).substr(notePrefix.size());
  if (value != "true" && value != "false") return;
  _set(value == "true");
}

void GnomeBannerHold::_set(bool showBanners) {
  if (g_settings_set_boolean(_settings->settings, key, showBanners ? TRUE : FALSE) == FALSE) {
    std::fprintf(stderr, "kestrow: GNOME's %s %s could not be set (it is locked)\n", schema, key);
  }
  g_settings_sync();
}

}  // namespace kestrow::platform
