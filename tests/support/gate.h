#pragma once

#include "platform/support/latch.h"

namespace kestrow::testing {

// Something a coroutine can wait at until the test lets it through: `co_await gate;` suspends
// until `open()`. Once open, later waits pass straight through.
using Gate = platform::Latch;

}  // namespace kestrow::testing
