#pragma once

#include "core/bells/bell_choice.h"
#include "features/settings/domain/entities/preferences.h"

namespace kestrow {

// The bell preference as the audio service takes it (the services may not include the features).
inline BellChoice bellChoiceOf(const BellPreference& bell) {
  const auto length = [&bell] {
    switch (bell.length) {
      case BellLength::once:
        return BellChoice::Length::once;
      case BellLength::untilStopped:
        return BellChoice::Length::untilStopped;
      case BellLength::fifteenSeconds:
        break;
    }
    return BellChoice::Length::fifteenSeconds;
  }();
  return BellChoice{
      .builtIn = bell.builtIn, .file = bell.file, .volumePercent = bell.volumePercent, .length = length};
}

}  // namespace kestrow
