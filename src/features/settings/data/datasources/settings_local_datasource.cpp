#include "features/settings/data/datasources/settings_local_datasource.h"

#include <exception>
#include <string>
#include <string_view>

#include "core/error/exceptions.h"

namespace kestrow {
namespace {

// The text form of whatever was thrown, for the message of the CacheException that replaces it.
std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    return caught.what();
  } catch (...) {
    return "an error that is not a std::exception";
  }
}

// The text of a read error, quoting at most the first `quotedAtMost` bytes of what was stored (cut
// at a character's start): a damaged entry can be megabytes long, and the message is shown on screen.
std::string withShortQuote(std::string text) {
  constexpr std::size_t quotedAtMost = 200;
  constexpr std::string_view opening = "last read: '";
  const auto at = text.find(opening);
  if (at == std::string::npos) return text;
  const std::size_t start = at + opening.size();
  const std::size_t end = text.rfind('\'');
  if (end == std::string::npos || end < start || end - start <= quotedAtMost) return text;
  std::size_t cut = start + quotedAtMost;
  while (cut > start && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) --cut;
  return text.substr(0, cut) + "\u2026" + text.substr(end);
}

}  // namespace

SettingsLocalDataSourceImpl::SettingsLocalDataSourceImpl(std::shared_ptr<platform::PreferenceStore> preferences)
    : _preferences(std::move(preferences)) {}

std::shared_ptr<const AppSettingsModel> SettingsLocalDataSourceImpl::read() const {
  const auto stored = _preferences->get(settingsKey);
  if (stored && !stored->isText()) {
    throw SettingsFormatError("the stored entry is a " + stored->kind() + ", not a text");
  }
  if (!stored || stored->asText().empty()) return AppSettingsModel::defaults();
  // Parsing keeps its own stack of open brackets, so deeply nested input cannot overflow ours.
  const auto json = AppSettingsModel::Json::parse(stored->asText());
  return std::make_shared<const AppSettingsModel>(AppSettingsModel::fromJson(json));
}

QCoro::Task<std::shared_ptr<const AppSettingsModel>> SettingsLocalDataSourceImpl::getSettings() {
  std::exception_ptr error;
  try {
    co_return read();
  } catch (...) {
    error = std::current_exception();
  }
  throw CacheException("Unable to read settings: " + withShortQuote(describe(error)));
}

QCoro::Task<std::shared_ptr<const AppSettingsModel>> SettingsLocalDataSourceImpl::updateSettings(
    std::shared_ptr<const AppSettingsModel> settings) {
  std::exception_ptr error;
  try {
    const std::string text = settings->toJson().dump();
    const bool written = co_await _preferences->setString(settingsKey, text);
    if (!written) throw CacheException("Failed to persist settings");
    co_return settings;
  } catch (...) {
    error = std::current_exception();
  }
  throw CacheException("Unable to persist settings: " + describe(error));
}

}  // namespace kestrow
