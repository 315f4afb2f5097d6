#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/desktop/button_layout.h"

class QDBusPendingCallWatcher;

namespace kestrow::platform {

// Where this desktop puts the buttons of a window's title bar, as its window manager does:
// - on KDE Plasma (XDG_CURRENT_DESKTOP names KDE), kwinrc's ButtonsOnLeft and ButtonsOnRight, the
//   user's file before the system's, and KWin's own defaults for what neither sets;
// - elsewhere, GNOME's button-layout as the settings portal (org.freedesktop.portal.Settings) tells
//   it, followed as it changes;
// - without either, defaultButtonLayout().
// What the files or the portal hold is read as untrusted text: what cannot be read, or does not
// read as a layout, leaves the layout as it was.
class DesktopButtonLayout final : public QObject {
  Q_OBJECT

 public:
  struct Environment {
    QString currentDesktop;  // as XDG_CURRENT_DESKTOP: names separated by colons
    QString configHome;      // XDG_CONFIG_HOME, or ~/.config
    QStringList configDirs;  // XDG_CONFIG_DIRS, or /etc/xdg

    static Environment ofThisProcess();
  };

  // The largest kwinrc read; a real one is a few kilobytes.
  static constexpr qint64 maximumConfigBytes = 1 << 20;

  DesktopButtonLayout(QDBusConnection bus, Environment environment, QObject* parent = nullptr);

  const ButtonLayout& layout() const { return _layout; }

  // Reads the layout: KDE's files at once, the portal's answer when it comes (changed() then says
  // so). Calling it again reads again.
  void start();

 Q_SIGNALS:
  // The layout is not what it was.
  void changed();

 private Q_SLOTS:
  // The whole message: its arguments come from another program and are checked one by one.
  void _portalSettingChanged(const QDBusMessage& message);

 private:
  void _readKde();
  void _askPortal();
  void _portalAnswered(QDBusPendingCallWatcher* call);
  void _takePortalValue(const QVariant& value);
  void _set(const ButtonLayout& layout);

  QDBusConnection _bus;
  Environment _environment;
  ButtonLayout _layout = defaultButtonLayout();
  bool _listening = false;
};

}  // namespace kestrow::platform
