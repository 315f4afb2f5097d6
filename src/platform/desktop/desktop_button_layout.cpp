#include "platform/desktop/desktop_button_layout.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>

#include <variant>

#include "platform/support/small_file.h"

namespace kestrow::platform {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString gnomeGroup = QStringLiteral("org.gnome.desktop.wm.preferences");
const QString gnomeKey = QStringLiteral("button-layout");

// A layout is a short line; anything much longer is not one.
constexpr qsizetype longestLayout = 1024;

bool isKde(const QString& currentDesktop) {
  const auto names = QStringView(currentDesktop).split(u':');
  return std::any_of(names.begin(), names.end(),
                     [](QStringView name) { return name.compare(u"KDE", Qt::CaseInsensitive) == 0; });
}

// kwinrc's contents at `path`, or nothing when it is absent or cannot be read (said on stderr).
std::optional<QByteArray> readKwinrc(const QString& path) {
  auto read = readSmallFile(QFile::encodeName(path).toStdString(), DesktopButtonLayout::maximumConfigBytes,
                            "a window manager's settings");
  if (auto* contents = std::get_if<std::string>(&read)) return QByteArray::fromStdString(*contents);
  if (auto* problem = std::get_if<FileProblem>(&read)) {
    qWarning("kestrow: the window buttons keep their place: %s", problem->message.c_str());
  }
  return std::nullopt;
}

}  // namespace

DesktopButtonLayout::Environment DesktopButtonLayout::Environment::ofThisProcess() {
  Environment environment;
  environment.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
  // A relative path in these is no place to look: it would depend on where Kestrow was started.
  environment.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (environment.configHome.isEmpty() || QDir::isRelativePath(environment.configHome)) {
    environment.configHome = QDir::homePath() + QStringLiteral("/.config");
  }
  for (const QString& dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts)) {
    if (!QDir::isRelativePath(dir)) environment.configDirs.append(dir);
  }
  if (environment.configDirs.isEmpty()) environment.configDirs.append(QStringLiteral("/etc/xdg"));
  return environment;
}

DesktopButtonLayout::DesktopButtonLayout(QDBusConnection bus, Environment environment, QObject* parent)
    : QObject(parent), _bus(std::move(bus)), _environment(std::move(environment)) {}

void DesktopButtonLayout::start() {
  if (isKde(_environment.currentDesktop)) {
    _readKde();
  } else {
    _askPortal();
  }
}

void DesktopButtonLayout::_readKde() {
  // The user's file first, then the system's in their order; the first that sets a key decides it.
  QStringList files{_environment.configHome + QStringLiteral("/kwinrc")};
  for (const QString& dir : _environment.configDirs) files.append(dir + QStringLiteral("/kwinrc"));
  std::optional<QString> left;
  std::optional<QString> right;
  for (const QString& file : files) {
    const auto contents = readKwinrc(file);
    if (!contents) continue;
    if (!left) left = kdeConfigValue(*contents, "org.kde.kdecoration2", "ButtonsOnLeft");
    if (!right) right = kdeConfigValue(*contents, "org.kde.kdecoration2", "ButtonsOnRight");
  }
  // KWin's defaults: the menu and "on all desktops" at the left; help, minimise, maximise, close
  // at the right.
  _set(parseKdeButtons(left.value_or(QStringLiteral("MS")), right.value_or(QStringLiteral("HIAX"))));
}

void DesktopButtonLayout::_askPortal() {
  if (!_bus.isConnected()) return;
  if (!_listening) {
    // Only the portal's own signals: the connection is matched to the name's owner.
    _listening = _bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"),
                              this, SLOT(_portalSettingChanged(QDBusMessage)));
  }
  auto call =
      QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
  call << gnomeGroup << gnomeKey;
  auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopButtonLayout::_portalAnswered);
}

void DesktopButtonLayout::_portalAnswered(QDBusPendingCallWatcher* call) {
  call->deleteLater();
  const QDBusPendingReply<QDBusVariant> reply = *call;
  // No portal, or one that does not know the key: the layout stays as it is.
  if (reply.isError()) return;
  _takePortalValue(reply.value().variant());
}

void DesktopButtonLayout::_portalSettingChanged(const QDBusMessage& message) {
  const QList<QVariant> arguments = message.arguments();
  if (arguments.size() != 3 || arguments[0] != gnomeGroup || arguments[1] != gnomeKey) return;
  _takePortalValue(arguments[2]);
}

void DesktopButtonLayout::_takePortalValue(const QVariant& value) {
  // The portal's Read wraps the setting in a second variant; a newer one may not.
  QVariant inner = value;
  for (int depth = 0; depth < 4 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
    inner = inner.value<QDBusVariant>().variant();
  }
  if (inner.metaType() != QMetaType::fromType<QString>()) return;
  const QString text = inner.toString();
  if (text.size() > longestLayout) return;
  if (const auto layout = parseGnomeButtonLayout(text)) _set(*layout);
}

void DesktopButtonLayout::_set(const ButtonLayout& layout) {
  if (layout == _layout) return;
  _layout = layout;
  Q_EMIT changed();
}

}  // namespace kestrow::platform
