/*
 * Turns GNOME's and KDE's title-bar settings into one `ButtonLayout`, and finds single values in
 * KDE configuration text. Both parsers translate each name or letter to an optional button and add
 * it through `place`, left side first, so a button named on both sides stays at the left.
 */
#include "platform/desktop/button_layout.h"

#include <QList>

#include <algorithm>

namespace kestrow::platform {
namespace {

// Adds `button` to `side` unless it is already placed on either side.
void place(ButtonLayout& layout, std::vector<WindowButton>& side, WindowButton button) {
  const auto placed = [&](const std::vector<WindowButton>& buttons) {
    return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
  };
  if (!placed(layout.left) && !placed(layout.right)) side.push_back(button);
}

std::optional<WindowButton> gnomeButton(QStringView name) {
  if (name == u"minimize") return WindowButton::minimize;
  if (name == u"maximize") return WindowButton::maximize;
  if (name == u"close") return WindowButton::close;
  return std::nullopt;
}

std::optional<WindowButton> kdeButton(QChar letter) {
  if (letter == u'I') return WindowButton::minimize;
  if (letter == u'A') return WindowButton::maximize;
  if (letter == u'X') return WindowButton::close;
  return std::nullopt;
}

}  // namespace

ButtonLayout defaultButtonLayout() {
  return {{}, {WindowButton::minimize, WindowButton::maximize, WindowButton::close}};
}

std::optional<ButtonLayout> parseGnomeButtonLayout(QStringView text) {
  const auto colon = text.indexOf(u':');
  if (colon < 0) return std::nullopt;
  ButtonLayout layout;
  const auto fill = [&](QStringView names, std::vector<WindowButton>& side) {
    // An empty side splits into one empty name, which is no button; ":" alone thus gives a layout
    // without buttons, not nothing.
    for (const auto name : names.split(u',')) {
      if (const auto button = gnomeButton(name.trimmed())) place(layout, side, *button);
    }
  };
  fill(text.first(colon), layout.left);
  fill(text.sliced(colon + 1), layout.right);
  return layout;
}

std::optional<QString> kdeConfigValue(QByteArrayView text, QByteArrayView group, QByteArrayView key) {
  std::optional<QString> value;
  bool inGroup = false;
  while (!text.isEmpty()) {
    const auto end = text.indexOf('\n');
    const QByteArrayView line = (end < 0 ? text : text.first(end)).trimmed();
    text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
    if (line.startsWith('[')) {
      // The length is compared first, so that `sliced` stays within the line: for group "ab" only
      // the four characters "[ab]" pass, and "[ab][c]" ends the group.
      inGroup =
          line.size() == group.size() + 2 && line.sliced(1, group.size()) == group && line.endsWith(']');
      continue;
    }
    if (!inGroup || line.startsWith('#')) continue;
    const auto equals = line.indexOf('=');
    if (equals < 0) continue;
    QByteArrayView name = line.first(equals).trimmed();
    // Chops the four characters of the marker, so "ButtonsOnLeft[$i]" compares as "ButtonsOnLeft".
    if (name.endsWith("[$i]")) name.chop(4);
    // The scan goes on after a match, so a later line replaces the value. "key=" gives an empty
    // string, which still counts as set.
    if (name == key) value = QString::fromUtf8(line.sliced(equals + 1).trimmed());
  }
  return value;
}

// With "XI" and "IAX", the left gets close and minimise, and the right only maximise.
ButtonLayout parseKdeButtons(QStringView left, QStringView right) {
  ButtonLayout layout;
  for (const QChar letter : left) {
    if (const auto button = kdeButton(letter)) place(layout, layout.left, *button);
  }
  for (const QChar letter : right) {
    if (const auto button = kdeButton(letter)) place(layout, layout.right, *button);
  }
  return layout;
}

}  // namespace kestrow::platform
