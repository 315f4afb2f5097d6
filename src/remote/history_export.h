#pragma once

#include <QString>

#include <cstdio>

#include "remote/command_line.h"

namespace kestrow {

// Prints the history kept in the file at `path` (no file: an empty history) as CSV, or as JSON
// with `command.json`, from `command.since` on; returns the exit status. The file is only read.
int exportHistory(const Command& command, const QString& path, std::FILE* out, std::FILE* err);

}  // namespace kestrow
