#pragma once

#include <string>
#include <vector>

namespace kestrow {

// One of Kestrow's own bells: its asset's name below "assets/audio/" without the extension, as
// BellPreference::builtIn keeps it, and the name a person chooses it by.
struct BellChoice {
  std::string asset;
  std::string label;

  bool operator==(const BellChoice&) const = default;
};

// Kestrow's own bells, in the order they are offered; the first is the one rung before there was a
// choice. The one list of them: the preferences page offers these and no others.
std::vector<BellChoice> builtInBells();

}  // namespace kestrow
