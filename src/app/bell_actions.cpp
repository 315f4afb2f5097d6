#include "app/bell_actions.h"

#include <utility>

#include "features/settings/domain/entities/bell_choice_of.h"

namespace kestrow {
namespace {

QCoro::Task<> tryOnce(std::shared_ptr<AudioService> audio, BellChoice bell,
                      std::function<void(const QString&)> refused) {
  auto trying = audio->tryBell(std::move(bell));
  const std::optional<QString> problem = co_await std::move(trying);
  if (problem && refused) refused(*problem);
}

}  // namespace

PreferencesPage::BellActions bellActions(std::shared_ptr<AudioService> audio) {
  return {
      .checkBellFile = [](const QString& path) { return checkBellFile(path); },
      .tryBell =
          [audio = std::move(audio)](const BellPreference& bell, std::function<void(const QString&)> refused) {
            [[maybe_unused]] auto trying = tryOnce(audio, bellChoiceOf(bell), std::move(refused));
          },
  };
}

platform::Subscription followBellPreference(PreferencesInForce& preferences, std::shared_ptr<AudioService> audio) {
  audio->setBell(bellChoiceOf(preferences.preferencesInForce().bell));
  return preferences.watchPreferences([&preferences, audio = std::move(audio)] {
    audio->setBell(bellChoiceOf(preferences.preferencesInForce().bell));
  });
}

}  // namespace kestrow
