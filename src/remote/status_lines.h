#pragma once

#include <QVariant>
#include <QVariantMap>

#include <cstdio>
#include <string>

namespace kestrow {

// The timer's bus properties as `kestrow status` prints them: the line ("running focus 1/5 12:34
// left") or, with `json`, one JSON object of every property; "waiting": true is in it only while
// the session waits for the person to start its phase, and "away": {"reason", "since"} only while
// the timer paused the focus phase because the person was away.
std::string render(const QVariantMap& properties, bool json);

// What a follower prints while no Kestrow holds the name: "not running", or the JSON object with
// the same keys as ever, its status "notRunning", so that a reader of either form need not tell
// a second kind of line apart.
std::string renderNotRunning(bool json);

// Prints `line` and flushes it; false when the reader has gone away.
bool printLine(std::FILE* out, const std::string& line);

// A dictionary of properties as the bus hands it over (still marshalled, or already a map).
QVariantMap propertiesOf(const QVariant& value);

}  // namespace kestrow
