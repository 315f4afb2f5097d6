#include "app/window_start.h"

#include <QtGlobal>

#include <unistd.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace kestrow {
namespace {

struct HeldMessage {
  QtMsgType type;
  QString category;
  QString file;
  int line;
  QString function;
  QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> held;

// What the platform's own messages say went wrong ("could not connect to display :999", "Could
// not find the Qt platform plugin "nope""), else the first line of the fatal message.
QString reasonFor(const QString& fatal) {
  for (const auto& message : held) {
    if (!message.category.startsWith(QLatin1String("qt.qpa")) || message.type == QtDebugMsg) continue;
    QString reason = message.text.section(u'\n', 0, 0).trimmed();
    if (reason.endsWith(QLatin1String(" in \"\""))) reason.chop(6);
    if (!reason.isEmpty()) return reason;
  }
  return fatal.section(u'\n', 0, 0).trimmed();
}

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    held.push_back({type, QString::fromUtf8(context.category), QString::fromUtf8(context.file), context.line,
                    QString::fromUtf8(context.function), text});
    return;
  }
  std::fprintf(stderr, "kestrow: cannot open a window: %s\n", qUtf8Printable(reasonFor(text).left(300)));
  std::fflush(stderr);
  // Nothing of the half-made application is run down: there is nothing of the user's to keep yet.
  _exit(1);
}

}  // namespace

std::optional<QString> noWindowReason(const QStringList& words, const QProcessEnvironment& environment) {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"}) {
    if (!environment.value(QString::fromLatin1(variable)).isEmpty()) return std::nullopt;
  }
  // Qt takes its options with one dash or two.
  for (const QString& word : words) {
    for (const char* option : {"-platform", "-display"}) {
      if (word == QLatin1String(option) || word == QLatin1String("-") + QLatin1String(option)) return std::nullopt;
    }
  }
  return QStringLiteral("no display found (set DISPLAY or WAYLAND_DISPLAY to run Kestrow)");
}

QtStartGuard::QtStartGuard() {
  held.clear();
  previousHandler = qInstallMessageHandler(holdOrEnd);
}

QtStartGuard::~QtStartGuard() {
  qInstallMessageHandler(previousHandler);
  for (const auto& message : std::exchange(held, {})) {
    const QByteArray category = message.category.toUtf8();
    const QByteArray file = message.file.toUtf8();
    const QByteArray function = message.function.toUtf8();
    const QMessageLogContext context(file.isEmpty() ? nullptr : file.constData(), message.line,
                                     function.isEmpty() ? nullptr : function.constData(),
                                     category.isEmpty() ? nullptr : category.constData());
    qt_message_output(message.type, context, message.text);
  }
}

}  // namespace kestrow
