#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace kestrow {

// One of Kestrow's own bells: `id` is its asset's name below "assets/audio/" without the ".mp3"
// (what the preferences keep), `name` what the person reads.
struct BuiltInBell {
  std::string id;
  QString name;

  bool operator==(const BuiltInBell&) const = default;
};

// The bell rung before there was a choice, and still rung unless another is chosen.
inline constexpr std::string_view defaultBellId = "transition_bell";

// Every bell Kestrow brings, the default first, in the order a choice lists them. Each is made by
// tools/make_bell.sh and compiled into the program.
const std::vector<BuiltInBell>& builtInBells();

// The built-in bell of that id; nothing when there is none.
const BuiltInBell* findBuiltInBell(std::string_view id);

// The asset path a player plays for the built-in bell `id`: "audio/<id>.mp3".
QString builtInBellAsset(std::string_view id);

}  // namespace kestrow
