#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>
#include <string>

namespace kestrow::platform {

// What a key holds: a text, or a value of some other kind (named by `kind`, for messages) that a
// caller expecting a text must treat as an error.
class StoredValue final {
 public:
  static StoredValue text(std::string value) { return StoredValue(true, std::move(value), "text"); }
  static StoredValue other(std::string kind) { return StoredValue(false, {}, std::move(kind)); }

  bool isText() const { return _isText; }
  // The text; empty for a value that is not a text.
  const std::string& asText() const { return _text; }
  const std::string& kind() const { return _kind; }

  bool operator==(const StoredValue&) const = default;

 private:
  StoredValue(bool isText, std::string text, std::string kind)
      : _isText(isText), _text(std::move(text)), _kind(std::move(kind)) {}

  bool _isText;
  std::string _text;
  std::string _kind;
};

// The preferences could not be read, or a value is too large to be read; the message says which
// file and what is wrong with it.
class PreferenceStoreError final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user's key-value preferences, loaded once when the program starts.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  // What is stored under `key`, from the copy loaded at start-up; nothing when the key is absent.
  // Throws PreferenceStoreError when the preferences could not be read.
  virtual std::optional<StoredValue> get(const std::string& key) const = 0;

  // Stores `value` under `key`; completes with true once it has reached the disk, false when it
  // could not be written.
  virtual QCoro::Task<bool> setString(const std::string& key, std::string value) = 0;
};

}  // namespace kestrow::platform
