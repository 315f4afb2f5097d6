#pragma once

#include <QCoro/QCoroTask>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs/preference_store.h"
#include "support/gate.h"

namespace kestrow::testing {

// Preferences in memory. A test can make writes fail, hold them at a gate until it lets them
// finish, and see every write that reached the store.
class InMemoryPreferenceStore final : public platform::PreferenceStore {
 public:
  std::map<std::string, platform::StoredValue> entries;
  bool failWrites = false;
  Gate* holdWritesAt = nullptr;
  std::vector<std::string> writes;  // texts, in the order they completed

  std::optional<platform::StoredValue> get(const std::string& key) const override {
    const auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    return found->second;
  }

  QCoro::Task<bool> setString(const std::string& key, std::string value) override {
    if (holdWritesAt != nullptr) co_await *holdWritesAt;
    if (failWrites) co_return false;
    entries.insert_or_assign(key, platform::StoredValue::text(value));
    writes.push_back(value);
    co_return true;
  }
};

}  // namespace kestrow::testing
