#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include <stdexcept>
#include <vector>

namespace kestrow::testing {

// A session bus that starts nothing on demand, for one test alone: its connections stand for
// separate processes.
// The including test target defines KESTROW_TEST_BUS_CONFIG, the bus's configuration file.
class PrivateBus {
 public:
  PrivateBus() {
    _daemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=" KESTROW_TEST_BUS_CONFIG), QStringLiteral("--nofork"),
                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!_daemon.waitForStarted(10000)) throw std::runtime_error("dbus-daemon did not start");
    while (!_daemon.canReadLine() && _daemon.waitForReadyRead(10000)) {
    }
    _address = QString::fromUtf8(_daemon.readLine()).trimmed();
    if (_address.isEmpty()) throw std::runtime_error("dbus-daemon printed no address");
  }

  ~PrivateBus() {
    for (const auto& name : _connections) QDBusConnection::disconnectFromBus(name);
    _daemon.kill();
    _daemon.waitForFinished();
  }

  // A new connection, as a separate process would have.
  QDBusConnection connect() {
    // Names unique in the process, so that buses of several tests never share a connection.
    static int made = 0;
    const QString name = QStringLiteral("private-bus-test-%1").arg(++made);
    _connections.push_back(name);
    return QDBusConnection::connectToBus(_address, name);
  }

 private:
  QProcess _daemon;
  QString _address;
  std::vector<QString> _connections;
};

}  // namespace kestrow::testing
