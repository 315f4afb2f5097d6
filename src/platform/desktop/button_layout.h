#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace kestrow::platform {

enum class WindowButton { minimize, maximize, close };

// Which window buttons sit at the left and at the right of the title area, in order from left to
// right, as the desktop's window manager lays out its own title bars.
struct ButtonLayout {
  std::vector<WindowButton> left;
  std::vector<WindowButton> right;

  bool operator==(const ButtonLayout&) const = default;
};

// Minimise, maximise and close at the top right, as most Linux desktops place them.
ButtonLayout defaultButtonLayout();

// GNOME's `button-layout` (org.gnome.desktop.wm.preferences), e.g. "appmenu:minimize,maximize,close":
// the names before the colon go left, those after it right; names of other buttons ("appmenu",
// "icon", "spacer") and repeats are skipped. Nothing when the text has no colon (not a layout).
std::optional<ButtonLayout> parseGnomeButtonLayout(QStringView text);

// KDE's ButtonsOnLeft and ButtonsOnRight (kwinrc, [org.kde.kdecoration2]): one letter per button,
// "I" minimise, "A" maximise, "X" close; other letters (menu, on all desktops, help, ...) are
// skipped, and so are repeats.
ButtonLayout parseKdeButtons(QStringView left, QStringView right);

// The value of `key` in `group` of a KDE configuration file (kwinrc and the like): the last
// "key=value" line under a "[group]" line, white space around both trimmed; "key[$i]=value" (an
// entry the administrator locked) counts too. Nothing when the file does not set it.
std::optional<QString> kdeConfigValue(QByteArrayView text, QByteArrayView group, QByteArrayView key);

}  // namespace kestrow::platform
