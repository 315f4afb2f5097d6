#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

#include "platform/prefs/preference_store.h"

namespace kestrow::platform {

// The INI text of a preference file, in the format QSettings reads and writes, so that files
// written by either read the same in both. Only top-level keys (before any section, or in
// [General]) are looked up or written; every other byte of the file is kept as it is.
class IniText final {
 public:
  explicit IniText(QByteArray bytes);

  // The raw value text of the top-level `key` (the last one, as QSettings reads it), still encoded;
  // nothing when the key is absent.
  std::optional<QByteArrayView> rawValue(const QString& key) const;

  // The whole text with the top-level `key` set to `value`: its line is replaced in place (other
  // lines for the same key are dropped), or added at the top of [General], which is created when
  // missing.
  QByteArray withValue(const QString& key, const QString& value) const;

  const QByteArray& bytes() const { return _bytes; }

 private:
  struct Entry {
    QString key;
    qsizetype lineStart;   // the first byte of the line
    qsizetype lineEnd;     // one past its line break (or the end of the text)
    qsizetype valueStart;  // the value, from just after the '=' to the end of the line
    qsizetype valueEnd;
  };

  QByteArray _bytes;
  qsizetype _textStart = 0;               // past a byte-order mark
  std::optional<qsizetype> _generalBody;  // just past the [General] line, when there is one
  std::vector<Entry> _entries;            // top-level entries, in file order
};

// Decodes one raw INI value as QSettings does: quotes, backslash escapes, lists (an unquoted comma)
// and the @-forms of other kinds. A text comes back as a text; anything else as its kind.
StoredValue decodeIniValue(QByteArrayView raw);

// Encodes a text as QSettings writes it, so that both read it back unchanged.
QByteArray encodeIniValue(const QString& text);

// Whether `key` can be written as it is: letters, digits, '_', '-' and '.'.
bool isPlainIniKey(const QString& key);

}  // namespace kestrow::platform
