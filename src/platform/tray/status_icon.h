#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace kestrow::platform {

// One entry of a status icon's menu.
struct StatusMenuEntry {
  // From 1; the menu reports clicks by it.
  int id = 0;
  QString label;
  bool enabled = true;
  bool visible = true;
  bool separator = false;

  bool operator==(const StatusMenuEntry&) const = default;
};

// A small icon the desktop shows in its panel for the program, with a title, a tool tip and a
// menu. Setting what it already shows costs nothing; hosts hear only of changes.
class StatusIcon {
 public:
  virtual ~StatusIcon() = default;

  // Shows or removes the icon.
  virtual void setShown(bool shown) = 0;
  // The title, which is also the tool tip.
  virtual void setTitle(const QString& title) = 0;
  // The picture, the same at several sizes for the host to pick from, drawn by `draw` when a host
  // first needs it: a picture no panel shows is never drawn.
  virtual void setIcon(std::function<QList<QImage>()> draw) = 0;
  virtual void setMenu(const QList<StatusMenuEntry>& entries) = 0;

  // `onActivate` for a click on the icon itself, `onMenuEntry` with the id of a clicked entry.
  virtual void setHandlers(std::function<void()> onActivate, std::function<void(int)> onMenuEntry) = 0;
};

}  // namespace kestrow::platform
