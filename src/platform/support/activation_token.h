#pragma once

#include <cstddef>
#include <string_view>

namespace kestrow::platform {

// The desktop's activation token for the next time the window is raised: Wayland's
// xdg-activation token (or a startup id) that a launcher or a panel hands over, which Qt takes from
// XDG_ACTIVATION_TOKEN, and clears, when it next activates a window.
//
// One token is kept at a time, in one buffer made once: a new token takes the place of the last.
// The C library's setenv never frees a value it once held, so every distinct token handed to it
// would stay in memory for good, and any program on the session bus can hand over tokens.
inline constexpr std::size_t maxActivationTokenBytes = 4096;

// Keeps `token` as the one to hand over. Refuses (false, and keeps what it had) a token that is
// empty, longer than `maxActivationTokenBytes` or holds a NUL or another control character.
bool keepActivationToken(std::string_view token);

}  // namespace kestrow::platform
