#include "platform/ui/file_chooser_portal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

namespace kestrow::platform {

// One pattern of a filter, (us): 0 for a glob such as "*.csv", 1 for a MIME type.
struct PortalFilePattern {
  uint kind = 0;
  QString pattern;
};

// One filter, (sa(us)): its name as the dialog shows it and its patterns.
struct PortalFileFilter {
  QString name;
  QList<PortalFilePattern> patterns;
};

}  // namespace kestrow::platform

Q_DECLARE_METATYPE(kestrow::platform::PortalFilePattern)
Q_DECLARE_METATYPE(kestrow::platform::PortalFileFilter)

namespace kestrow::platform {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilePattern& pattern) {
  argument.beginStructure();
  argument << pattern.kind << pattern.pattern;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilePattern& pattern) {
  argument.beginStructure();
  argument >> pattern.kind >> pattern.pattern;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalFileFilter& filter) {
  argument.beginStructure();
  argument << filter.name << filter.patterns;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFileFilter& filter) {
  argument.beginStructure();
  argument >> filter.name >> filter.patterns;
  argument.endStructure();
  return argument;
}

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString fileChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// "CSV files (*.csv)" as the portal's filter: the name before the brackets, a glob for each
// pattern inside them.
std::optional<PortalFileFilter> portalFilter(const QString& filter) {
  const auto match = QRegularExpression(QStringLiteral("^(.*\\S)\\s*\\(([^)]*)\\)\\s*$")).match(filter);
  if (!match.hasMatch()) return std::nullopt;
  PortalFileFilter made{match.captured(1), {}};
  for (const QString& glob : match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    made.patterns.push_back(PortalFilePattern{0, glob});
  }
  if (made.patterns.isEmpty()) return std::nullopt;
  return made;
}

// Waits for the one Response of a portal request, or for the portal to leave the bus.
class ResponseWaiter final : public QObject {
  Q_OBJECT

 public:
  explicit ResponseWaiter(QEventLoop& loop) : _loop(loop) {}

  bool answered = false;
  uint response = 2;
  QVariantMap results;

 public Q_SLOTS:
  void onResponse(uint code, const QVariantMap& values) {
    answered = true;
    response = code;
    results = values;
    _loop.quit();
  }

 private:
  QEventLoop& _loop;
};

PortalAnswer unavailable(QString why) { return PortalAnswer{PortalAnswer::Kind::unavailable, {}, std::move(why)}; }

}  // namespace

QString portalParentWindow(const QWidget* parent) {
  if (parent == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return {};
  const QWidget* window = parent->window();
  if (window == nullptr || !window->testAttribute(Qt::WA_WState_Created)) return {};
  return QStringLiteral("x11:") + QString::number(static_cast<qulonglong>(window->winId()), 16);
}

namespace {

// Calls the file chooser's `method` with `title` and `options` (a handle token is added), then
// waits for the Response of the request the call made, while the event loop goes on.
PortalAnswer askPortal(const QDBusConnection& bus, const QString& parentWindow, const QString& method,
                       const QString& title, QVariantMap options) {
  if (!bus.isConnected()) return unavailable(QStringLiteral("there is no session bus"));
  static const bool registered = [] {
    qDBusRegisterMetaType<PortalFilePattern>();
    qDBusRegisterMetaType<QList<PortalFilePattern>>();
    qDBusRegisterMetaType<PortalFileFilter>();
    qDBusRegisterMetaType<QList<PortalFileFilter>>();
    return true;
  }();
  (void)registered;

  // The request's object is named from our name on the bus and a token of ours; its Response is
  // listened for before the call, so that an answer that comes at once is not missed.
  const QString sender = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
  const QString token = QStringLiteral("kestrow%1").arg(QRandomGenerator::global()->generate());
  QString requestPath = QStringLiteral("%1/request/%2/%3").arg(portalPath, sender, token);

  QEventLoop loop;
  ResponseWaiter waiter(loop);
  QDBusConnection connection = bus;
  const auto listen = [&](const QString& path) {
    return connection.connect(QString(), path, requestInterface, QStringLiteral("Response"), &waiter,
                              SLOT(onResponse(uint, QVariantMap)));
  };
  if (!listen(requestPath)) return unavailable(QStringLiteral("the portal's answer cannot be listened for"));

  options.insert(QStringLiteral("handle_token"), token);
  QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, fileChooser, method);
  call << parentWindow << title << options;
  // The portal starts on the first call when it is not running yet, which may take a moment;
  // the window keeps drawing meanwhile.
  QDBusPendingCallWatcher pending(connection.asyncCall(call, 20'000));
  QObject::connect(&pending, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
  loop.exec();
  if (!pending.isFinished()) {
    // The wait was ended from outside (Kestrow is closing): nothing more is asked.
    connection.disconnect(QString(), requestPath, requestInterface, QStringLiteral("Response"), &waiter,
                          SLOT(onResponse(uint, QVariantMap)));
    return PortalAnswer{PortalAnswer::Kind::cancelled, {}, {}};
  }
  const QDBusPendingReply<QDBusObjectPath> reply = pending;
  if (reply.isError()) {
    connection.disconnect(QString(), requestPath, requestInterface, QStringLiteral("Response"), &waiter,
                          SLOT(onResponse(uint, QVariantMap)));
    return unavailable(reply.error().name() + QStringLiteral(": ") + reply.error().message());
  }
  // A portal older than handle tokens names the request itself.
  if (const QString handle = reply.value().path(); handle != requestPath && !waiter.answered) {
    connection.disconnect(QString(), requestPath, requestInterface, QStringLiteral("Response"), &waiter,
                          SLOT(onResponse(uint, QVariantMap)));
    requestPath = handle;
    listen(requestPath);
  }

  bool portalGone = false;
  if (!waiter.answered) {
    // Should the portal go away while its dialog is up, the answer never comes.
    QDBusServiceWatcher watcher(portalService, connection, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, [&] {
      portalGone = true;
      loop.quit();
    });
    loop.exec();
  }
  connection.disconnect(QString(), requestPath, requestInterface, QStringLiteral("Response"), &waiter,
                        SLOT(onResponse(uint, QVariantMap)));
  if (!waiter.answered && portalGone) return unavailable(QStringLiteral("the portal went away before it answered"));
  if (!waiter.answered) return PortalAnswer{PortalAnswer::Kind::cancelled, {}, {}};
  // 1: cancelled; 2: ended some other way, as GTK's dialog reports Escape or its window closed.
  // Either way the user has seen the desktop's dialog and left it: no second dialog follows.
  if (waiter.response != 0) return PortalAnswer{PortalAnswer::Kind::cancelled, {}, {}};
  const QStringList uris = waiter.results.value(QStringLiteral("uris")).toStringList();
  const QUrl chosen = uris.isEmpty() ? QUrl() : QUrl(uris.front());
  if (!chosen.isLocalFile()) {
    return unavailable(QStringLiteral("the portal answered with no local file (%1)").arg(uris.join(QLatin1Char(' '))));
  }
  return PortalAnswer{PortalAnswer::Kind::chosen, chosen.toLocalFile(), {}};
}

// The filter of a request in the portal's options, as the one filter offered and chosen.
void addFilter(QVariantMap& options, const QString& filter) {
  if (const auto made = portalFilter(filter)) {
    options.insert(QStringLiteral("filters"), QVariant::fromValue(QList<PortalFileFilter>{*made}));
    options.insert(QStringLiteral("current_filter"), QVariant::fromValue(*made));
  }
}

}  // namespace

PortalAnswer saveFileThroughPortal(const QDBusConnection& bus, const QString& parentWindow,
                                   const SaveFileRequest& request) {
  const QFileInfo suggested(request.suggestedPath);
  QString folder = suggested.absolutePath();
  if (!QFileInfo(folder).isDir()) folder = startFolder();
  QVariantMap options{
      {QStringLiteral("modal"), true},
      {QStringLiteral("current_name"), suggested.fileName()},
      {QStringLiteral("current_folder"), QFile::encodeName(folder).append('\0')},
  };
  addFilter(options, request.filter);
  return askPortal(bus, parentWindow, QStringLiteral("SaveFile"), request.title, std::move(options));
}

PortalAnswer openFileThroughPortal(const QDBusConnection& bus, const QString& parentWindow,
                                   const OpenFileRequest& request) {
  const QString folder = QFileInfo(request.folder).isDir() ? request.folder : startFolder();
  QVariantMap options{
      {QStringLiteral("modal"), true},
      {QStringLiteral("multiple"), false},
      {QStringLiteral("current_folder"), QFile::encodeName(folder).append('\0')},
  };
  addFilter(options, request.filter);
  return askPortal(bus, parentWindow, QStringLiteral("OpenFile"), request.title, std::move(options));
}

}  // namespace kestrow::platform

#include "file_chooser_portal.moc"
