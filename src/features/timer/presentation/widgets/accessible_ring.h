#pragma once

#include <cstdint>

namespace kestrow {

// What screen readers are given for the countdown ring, which paints everything itself: a progress
// bar named by the phase, whose value is the time elapsed in the phase out of its length and whose
// value text and description read the remaining time in words.

// The ring's value: the seconds elapsed in a phase, 0 to its length, whatever the inputs hold.
std::int64_t accessibleRingValue(std::int64_t remainingSeconds, std::int64_t totalSeconds);

// Makes Qt describe every CircularProgressTimer as above. Safe to call more than once.
void installAccessibleRing();

}  // namespace kestrow
