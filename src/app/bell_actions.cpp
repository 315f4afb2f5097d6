/*
 * Connects the audio service's bell to its surroundings: the preferences page, the preferences in
 * force and the desktop's quiet. The two follow functions set the service up first and then return
 * a handle that keeps it following.
 */
#include "app/bell_actions.h"

#include <utility>

#include "features/settings/domain/entities/bell_choice_of.h"

namespace kestrow {
namespace {

// Takes its arguments by value because the coroutine's frame must keep them alive across the
// co_await; references would dangle once the caller has returned.
QCoro::Task<> tryOnce(std::shared_ptr<AudioService> audio, BellChoice bell,
                      std::function<void(const QString&)> refused) {
  auto trying = audio->tryBell(std::move(bell));
  const std::optional<QString> problem = co_await std::move(trying);
  if (problem && refused) refused(*problem);
}

}  // namespace

std::shared_ptr<void> followDesktopQuiet(std::shared_ptr<platform::DesktopQuiet> quiet,
                                         std::shared_ptr<AudioService> audio) {
  // Weak: the audio service lives for the whole run and the quiet with it, but neither keeps the other.
  audio->silenceWhile([weak = std::weak_ptr(quiet)] {
    const auto desktop = weak.lock();
    return desktop && desktop->quiet();
  });
  // Only the start of a quiet acts, and only on a bell already ringing; later bells are held back
  // by the condition given to silenceWhile.
  return quiet->onQuietChanged([weak = std::weak_ptr(audio)](bool nowQuiet) {
    const auto service = weak.lock();
    if (!nowQuiet || !service || !service->isRinging()) return;
    [[maybe_unused]] auto stopping = service->stopSound();
  });
}

PreferencesPage::BellActions bellActions(std::shared_ptr<AudioService> audio) {
  return {
      .checkBellFile = [](const QString& path) { return checkBellFile(path); },
      .tryBell =
          [audio = std::move(audio)](const BellPreference& bell, std::function<void(const QString&)> refused) {
            // Dropping the task does not cancel it: a QCoro coroutine runs on by itself to its
            // end.
            [[maybe_unused]] auto trying = tryOnce(audio, bellChoiceOf(bell), std::move(refused));
          },
  };
}

// The callback holds `preferences` by reference, so they must outlive the returned subscription.
platform::Subscription followBellPreference(PreferencesInForce& preferences, std::shared_ptr<AudioService> audio) {
  audio->setBell(bellChoiceOf(preferences.preferencesInForce().bell));
  return preferences.watchPreferences([&preferences, audio = std::move(audio)] {
    audio->setBell(bellChoiceOf(preferences.preferencesInForce().bell));
  });
}

}  // namespace kestrow
