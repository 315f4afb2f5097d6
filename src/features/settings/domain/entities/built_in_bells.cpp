/*
 * Builds a fresh list whose single asset name matches BellPreference::builtIn's default.
 */
#include "features/settings/domain/entities/built_in_bells.h"

namespace kestrow {

std::vector<BellChoice> builtInBells() {
  return {
      {"transition_bell", "Kestrow bell"},
  };
}

}  // namespace kestrow
