/*
 * Parses INI bytes into the positions of their top-level entries, and converts single values
 * between raw bytes and text. The constructor walks the text with readLine and records byte ranges
 * of _bytes; rawValue and withValue work from those ranges, so lines that gave no entry are still
 * copied through on a write. withValue returns a new text and leaves its object as it was, so a
 * caller that wants to look up the new value builds another IniText from the result. rawValue
 * hands out encoded bytes for decodeIniValue, while withValue calls encodeIniValue itself.
 */
#include "platform/prefs/ini_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstdint>
#include <utility>

namespace kestrow::platform {
namespace {

constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");

bool isBlank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}
bool isHexDigit(char16_t ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}
int hexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return ch - 'A' + 10;
}

// One logical line: where it starts (past leading blanks) and ends, and where its '=' is. A quoted
// part may span line breaks and a backslash joins the next line, as in QSettings; a ';' outside
// quotes ends the line, and a line that starts with one is a comment.
struct Line {
  qsizetype start = 0;
  qsizetype end = 0;
  qsizetype equals = -1;
};

// Reads the line at `position` and moves `position` past it. Returns false at the end of the text.
bool readLine(QByteArrayView data, qsizetype& position, Line& line) {
  const qsizetype size = data.size();
  for (;;) {
    qsizetype start = position;
    while (start < size && isBlank(data[start])) ++start;
    if (start >= size) {
      position = size;
      return false;
    }
    if (data[start] == ';') {  // a comment, to the end of the line
      qsizetype i = start;
      while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
      position = i;
      continue;
    }
    bool inQuotes = false;
    qsizetype equals = -1;
    qsizetype i = start;
    while (i < size) {
      const char ch = data[i];
      if (ch == '=') {
        // Only the first '=' splits key from value: in a=b=c the value is b=c.
        if (!inQuotes && equals < 0) equals = i;
      } else if (ch == '\n' || ch == '\r') {
        // An open quote carries the line over the break, so a quote that is never closed takes in
        // all the text after it.
        if (!inQuotes) break;
      } else if (ch == '\\') {
        // The escaped character belongs to the line, even a line break.
        if (i + 1 < size) {
          // Stepping over the escaped byte keeps \" from toggling the quotes; an escaped \r\n or
          // \n\r pair is stepped over as one break.
          ++i;
          const char escaped = data[i];
          if (i + 1 < size &&
              ((escaped == '\n' && data[i + 1] == '\r') || (escaped == '\r' && data[i + 1] == '\n')))
            ++i;
        }
      } else if (ch == '"') {
        inQuotes = !inQuotes;
      } else if (ch == ';' && !inQuotes) {
        break;
      }
      ++i;
    }
    // This is the line break or the ';' that ended the line; at a ';' the next call finds a
    // comment and skips it.
    position = i;
    line = {start, i, equals};
    return true;
  }
}

// Past the line break (if any) that follows `position`, and past the rest of a ';' comment.
qsizetype pastLineBreak(QByteArrayView data, qsizetype position) {
  qsizetype i = position;
  while (i < data.size() && data[i] != '\n' && data[i] != '\r') ++i;
  if (i < data.size()) {
    const char first = data[i++];
    // A differing second character makes a \r\n or \n\r pair, taken as one break; in \n\n the
    // second one ends an empty line and stays.
    if (i < data.size() && (data[i] == '\n' || data[i] == '\r') && data[i] != first) ++i;
  }
  return i;
}

QByteArrayView trimmed(QByteArrayView text) {
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && isBlank(text[from])) ++from;
  while (to > from && isBlank(text[to - 1])) --to;
  return text.sliced(from, to - from);
}

void chopTrailingBlanks(QString& text, qsizetype limit) {
  qsizetype size = text.size();
  while (size > limit && (text[size - 1] == u' ' || text[size - 1] == u'\t')) --size;
  text.truncate(size);
}

}  // namespace

IniText::IniText(QByteArray bytes) : _bytes(std::move(bytes)) {
  const QByteArrayView data(_bytes);
  // Parsing starts after the mark, which would otherwise stick to the first key or hide a leading
  // '['.
  if (data.startsWith(byteOrderMark)) _textStart = byteOrderMark.size();
  bool topLevel = true;
  qsizetype position = _textStart;
  Line line;
  while (readLine(data, position, line)) {
    const QByteArrayView text = data.sliced(line.start, line.end - line.start);
    const qsizetype lineEnd = pastLineBreak(data, line.end);
    if (text.startsWith('[')) {
      const qsizetype close = text.indexOf(']');
      // Without a ']' the name runs to the end of the line. For [General], close is 8 and the
      // slice takes the 7 bytes after the '['.
      const QByteArrayView section = trimmed(text.sliced(1, (close < 0 ? text.size() : close) - 1));
      topLevel = section.compare("general", Qt::CaseInsensitive) == 0;
      if (topLevel && !_generalBody) _generalBody = lineEnd;
      continue;
    }
    if (!topLevel || line.equals < 0) continue;
    // The key is kept as the file spells it, with no unescaping, and lookups are case-sensitive.
    const QByteArrayView key = trimmed(data.sliced(line.start, line.equals - line.start));
    // Blanks around the value are the decoder's to drop: inside an unclosed quote they belong to it.
    _entries.push_back({QString::fromUtf8(key), line.start, lineEnd, line.equals + 1, line.end});
  }
}

// Searches from the back, so the last of several lines wins. The view points into _bytes and must
// not outlive this object or an assignment to it.
std::optional<QByteArrayView> IniText::rawValue(const QString& key) const {
  for (auto entry = _entries.rbegin(); entry != _entries.rend(); ++entry) {
    if (entry->key == key)
      return QByteArrayView(_bytes).sliced(entry->valueStart, entry->valueEnd - entry->valueStart);
  }
  return std::nullopt;
}

// Writes the key without escaping it, so the caller has to check it with isPlainIniKey first. The
// new line ends in \n whatever break the old one had, and a comment after the old value goes with
// the old line, since lineEnd lies past it.
QByteArray IniText::withValue(const QString& key, const QString& value) const {
  const QByteArray line = key.toUtf8() + '=' + encodeIniValue(value) + '\n';
  std::vector<const Entry*> matches;
  for (const auto& entry : _entries) {
    if (entry.key == key) matches.push_back(&entry);
  }
  QByteArray result;
  result.reserve(_bytes.size() + line.size() + 16);
  if (matches.empty()) {
    if (_generalBody) {
      result.append(QByteArrayView(_bytes).first(*_generalBody));
      // A [General] line that ends the file without a break would otherwise run into the new
      // entry.
      if (!result.endsWith('\n') && !result.endsWith('\r')) result.append('\n');
      result.append(line);
      result.append(QByteArrayView(_bytes).sliced(*_generalBody));
    } else {
      result.append(QByteArrayView(_bytes).first(_textStart));
      // The header goes in front: entries that stood before any section now fall under [General],
      // which keeps them top-level.
      result.append("[General]\n");
      result.append(line);
      const QByteArrayView rest = QByteArrayView(_bytes).sliced(_textStart);
      if (!trimmed(rest).isEmpty()) {
        result.append('\n');
        result.append(rest);
      }
    }
    return result;
  }
  // The line QSettings reads (the last) takes the new value; earlier ones for the key go.
  qsizetype copied = 0;
  // Relies on the matches being in file order. Setting a to 4 in the lines a=1, b=2, a=3 (four
  // bytes each) copies nothing before the first match, moves on to byte 4, copies b=2, writes a=4
  // and moves on to 12, which leaves b=2, a=4.
  for (const Entry* entry : matches) {
    result.append(QByteArrayView(_bytes).sliced(copied, entry->lineStart - copied));
    if (entry == matches.back()) result.append(line);
    copied = entry->lineEnd;
  }
  result.append(QByteArrayView(_bytes).sliced(copied));
  return result;
}

// Makes one pass over the raw bytes, gathering an item in current, and looks for the @-forms only
// once quotes and escapes are resolved. An empty value is an empty text, not an absent one. The
// items of a list are scanned but not kept, since only the kind is reported.
StoredValue decodeIniValue(QByteArrayView raw) {
  static constexpr std::array<std::pair<char, char16_t>, 11> escapes{{{'a', u'\a'},
                                                                      {'b', u'\b'},
                                                                      {'f', u'\f'},
                                                                      {'n', u'\n'},
                                                                      {'r', u'\r'},
                                                                      {'t', u'\t'},
                                                                      {'v', u'\v'},
                                                                      {'"', u'"'},
                                                                      {'?', u'?'},
                                                                      {'\'', u'\''},
                                                                      {'\\', u'\\'}}};
  QString current;
  bool isList = false;
  bool inQuotes = false;
  bool currentIsQuoted = false;
  // Length of current up to which trailing blanks are content. A numeric escape moves it forward:
  // a\x20 followed by a plain space gives "a" and two spaces with the limit at 2, so only the last
  // space is chopped.
  qsizetype chopLimit = 0;
  qsizetype i = 0;
  const qsizetype size = raw.size();
  const auto skipBlanks = [&] {
    while (i < size && (raw[i] == ' ' || raw[i] == '\t')) ++i;
    chopLimit = current.size();
  };
  skipBlanks();
  while (i < size) {
    const char ch = raw[i];
    if (ch == '\\') {
      ++i;
      if (i >= size) break;
      const char code = raw[i++];
      bool simple = false;
      for (const auto& [letter, value] : escapes) {
        if (code == letter) {
          current += QChar(value);
          simple = true;
          break;
        }
      }
      if (simple) continue;
      if (code == 'x' || (code >= '0' && code <= '7')) {
        // As many digits as follow, wrapping at 16 bits as QSettings' reader does.
        const bool hex = code == 'x';
        std::uint16_t value = hex ? 0 : static_cast<std::uint16_t>(code - '0');
        if (hex && (i >= size || !isHexDigit(static_cast<char16_t>(raw[i])))) continue;
        while (i < size &&
               (hex ? isHexDigit(static_cast<char16_t>(raw[i])) : raw[i] >= '0' && raw[i] <= '7')) {
          // The cast drops the upper bits: \x10041 ends as 0x0041, the letter A.
          value = static_cast<std::uint16_t>(hex ? (value << 4) + hexValue(raw[i])
                                                 : (value << 3) + (raw[i] - '0'));
          ++i;
        }
        current += QChar(value);
      } else if (code == '\n' || code == '\r') {
        // A joined line: the break itself is dropped.
        if (i < size && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != code) ++i;
      }
      // Any other escaped character is dropped with its backslash.
      chopLimit = current.size();
      continue;
    }
    if (ch == '"') {
      ++i;
      currentIsQuoted = true;
      inQuotes = !inQuotes;
      if (!inQuotes) skipBlanks();
      continue;
    }
    if (ch == ',' && !inQuotes) {
      if (!currentIsQuoted) chopTrailingBlanks(current, chopLimit);
      isList = true;
      current.clear();
      currentIsQuoted = false;
      ++i;
      skipBlanks();
      continue;
    }
    // Starts past i so that a comma inside quotes is taken as text and the loop moves on. The stop
    // characters are ASCII, so a run never splits a UTF-8 character.
    qsizetype j = i + 1;
    while (j < size && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',') ++j;
    current += QString::fromUtf8(raw.sliced(i, j - i));
    i = j;
  }
  if (isList) return StoredValue::other("QStringList");
  if (!currentIsQuoted) chopTrailingBlanks(current, chopLimit);

  // A text holding a NUL character is written inside @String(...).
  if (current.startsWith(u"@String(") && current.endsWith(u')')) {
    // The prefix has 8 characters and the closing parenthesis makes 9: from @String(ab), 11 long,
    // this takes 2 characters at position 8.
    return StoredValue::text(current.sliced(8, current.size() - 9).toStdString());
  }

  // The @-forms QSettings uses for values that are not texts; "@@" stands for a leading '@'.
  if (current.startsWith(u'@')) {
    if (current.startsWith(u"@@")) return StoredValue::text(current.mid(1).toStdString());
    static const std::array<std::pair<const char16_t*, const char*>, 7> kinds{{{u"@ByteArray(", "QByteArray"},
                                                                               {u"@Variant(", "QVariant"},
                                                                               {u"@DateTime(", "QDateTime"},
                                                                               {u"@Rect(", "QRect"},
                                                                               {u"@Size(", "QSize"},
                                                                               {u"@Point(", "QPoint"},
                                                                               {u"@Invalid(", "unknown"}}};
    // Without the closing parenthesis, or with an unknown prefix, the value stays a text, '@'
    // included.
    if (current.endsWith(u')')) {
      for (const auto& [prefix, kind] : kinds) {
        if (current.startsWith(QStringView(prefix))) return StoredValue::other(kind);
      }
    }
  }
  return StoredValue::text(current.toStdString());
}

// Escapes character by character and decides on the quotes last, because they depend on the whole
// result. Characters outside ASCII are written as UTF-8, not escaped.
QByteArray encodeIniValue(const QString& text) {
  QByteArray result;
  result.reserve(text.size() + 8);
  // As QSettings does: a NUL inside marks the text with @String(...), and "@@" stands for a
  // leading '@' (which would otherwise start the form of another kind).
  const QString value = text.contains(QChar::Null) ? QStringLiteral("@String(") + text + u')'
                        : text.startsWith(u'@')    ? u'@' + text
                                                   : text;
  bool needsQuotes = false;
  // Set after a numeric escape, whose reader takes as many digits as follow: U+0001 and then "a"
  // must become \x1\x61, as \x1a would be one character. It stays set through a run of hex digits,
  // since each is then written as such an escape itself.
  bool escapeNextIfHex = false;
  QStringEncoder toUtf8(QStringEncoder::Utf8);
  for (qsizetype i = 0; i < value.size(); ++i) {
    const char16_t ch = value[i].unicode();
    // Unquoted, a ';' would end the line and a ',' would turn the text into a list.
    if (ch == ';' || ch == ',' || ch == '=') needsQuotes = true;
    if (escapeNextIfHex && isHexDigit(ch)) {
      result += "\\x" + QByteArray::number(ch, 16);
      continue;
    }
    escapeNextIfHex = false;
    switch (ch) {
      case u'\0':
        result += "\\0";
        escapeNextIfHex = true;
        break;
      case u'\a':
        result += "\\a";
        break;
      case u'\b':
        result += "\\b";
        break;
      case u'\f':
        result += "\\f";
        break;
      case u'\n':
        result += "\\n";
        break;
      case u'\r':
        result += "\\r";
        break;
      case u'\t':
        result += "\\t";
        break;
      case u'\v':
        result += "\\v";
        break;
      case u'"':
      case u'\\':
        result += '\\';
        result += static_cast<char>(ch);
        break;
      default:
        if (ch <= 0x1F) {
          result += "\\x" + QByteArray::number(ch, 16);
          escapeNextIfHex = true;
        } else if (QChar::isHighSurrogate(ch) && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
          // Both halves of a surrogate pair form one character, so they are encoded together and
          // the low half is skipped.
          result += toUtf8(QStringView(value).sliced(i, 2));
          ++i;
        } else {
          result += toUtf8(QStringView(value).sliced(i, 1));
        }
    }
  }
  // The decoder drops blanks around an unquoted value, so a space at either end needs quotes. The
  // emptiness check comes first because front and back need at least one byte.
  if (needsQuotes || (!result.isEmpty() && (result.front() == ' ' || result.back() == ' '))) {
    result.prepend('"');
    result.append('"');
  }
  return result;
}

// Guards withValue, which writes keys unescaped: "a=b" would be read back as the key "a", and a
// leading '[' would start a section. Letters outside ASCII are refused too, as is an empty key.
bool isPlainIniKey(const QString& key) {
  if (key.isEmpty()) return false;
  for (const QChar ch : key) {
    const char16_t c = ch.unicode();
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-' || c == '.';
    if (!plain) return false;
  }
  return true;
}

}  // namespace kestrow::platform
