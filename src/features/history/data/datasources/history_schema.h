#pragma once

#include <vector>

namespace kestrow::history_schema {

// One step forward: the statements that take a file from version `version - 1` to `version`.
// Steps are only ever added at the end; a step that was released never changes, since files out
// there went through it.
struct Step {
  int version;
  std::vector<const char*> statements;
};

// Every step, oldest first, starting at version 1.
const std::vector<Step>& steps();

// The version this Kestrow writes; a file whose PRAGMA user_version is higher is left alone.
int latestVersion();

}  // namespace kestrow::history_schema
