#pragma once

#include "platform/ui/theme.h"

namespace kestrow {

// The one dark theme: the Material 3 tonal-spot scheme of the seed 0xFF2CB0FF, Kestrow's own
// background, card and divider colours, and its four text styles over the Material 3 type scale.
platform::Theme buildAppTheme();

}  // namespace kestrow
