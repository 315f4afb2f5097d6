#include <gtest/gtest.h>

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "features/timer/presentation/remote/timer_remote.h"
#include "platform/instance/single_instance.h"
#include "remote/bus_address.h"
#include "remote/timer_bus_object.h"
#include "support/await_task.h"
#include "support/frame_fixture.h"
#include "support/private_bus.h"

// What the running program offers on the bus, as another program finds it by introspection,
// against what docs/dbus.md promises: a member added, removed or changed on either side without
// the other fails here.
namespace kestrow {
namespace {

// Interface name to its members, each written as one line ("method Open(in as uris, ...)",
// "property status s read"), sorted: the order the members are listed in carries no meaning.
using Interfaces = std::map<std::string, std::vector<std::string>>;

// The members of every interface in `xml`, D-Bus introspection data, except the standard
// org.freedesktop.DBus.* ones every object has. Annotations are left out but for the standard ones
// on a property (org.freedesktop.DBus.Property.*), which tell clients what to expect of it; any other
// element inside an interface is kept, so that nothing either side adds goes unnoticed.
Interfaces membersOf(const QString& xml) {
  Interfaces interfaces;
  QXmlStreamReader reader(xml);
  std::vector<std::string>* members = nullptr;  // of the interface being read, unless it is skipped
  QString kind;                                 // "method" or "signal" while its arguments are read
  QString member;
  QStringList arguments;
  bool inProperty = false;
  while (!reader.atEnd()) {
    reader.readNext();
    const auto attribute = [&reader](const char* name) {
      return reader.attributes().value(QLatin1String(name)).toString();
    };
    const QString element = reader.name().toString();
    if (reader.isStartElement()) {
      if (element == QLatin1String("interface")) {
        const QString name = attribute("name");
        members = name.startsWith(QLatin1String("org.freedesktop.DBus.")) ? nullptr
                                                                          : &interfaces[name.toStdString()];
      } else if (members == nullptr) {
        continue;
      } else if (element == QLatin1String("annotation")) {
        const QString name = attribute("name");
        if (inProperty && name.startsWith(QLatin1String("org.freedesktop.DBus.Property."))) {
          members->back() += QStringLiteral(" %1=%2").arg(name, attribute("value")).toStdString();
        }
      } else if (element == QLatin1String("method") || element == QLatin1String("signal")) {
        kind = element;
        member = attribute("name");
        arguments.clear();
      } else if (element == QLatin1String("arg")) {
        // A method's argument is an input unless it says otherwise; a signal's are all outputs.
        QString direction = attribute("direction");
        if (kind == QLatin1String("method") && direction.isEmpty()) direction = QStringLiteral("in");
        if (kind == QLatin1String("signal")) direction.clear();
        arguments << QStringList{direction, attribute("type"), attribute("name")}.join(u' ').trimmed();
      } else if (element == QLatin1String("property")) {
        inProperty = true;
        members->push_back(QStringLiteral("property %1 %2 %3")
                               .arg(attribute("name"), attribute("type"), attribute("access"))
                               .toStdString());
      } else {
        members->push_back("element " + element.toStdString());
      }
    } else if (reader.isEndElement()) {
      if (element == QLatin1String("interface")) {
        members = nullptr;
      } else if (element == QLatin1String("property")) {
        inProperty = false;
      } else if (members != nullptr &&
                 (element == QLatin1String("method") || element == QLatin1String("signal"))) {
        members->push_back(
            QStringLiteral("%1 %2(%3)").arg(kind, member, arguments.join(QLatin1String(", "))).toStdString());
        kind.clear();
      }
    }
  }
  if (reader.hasError()) {
    throw std::runtime_error("unreadable introspection data: " + reader.errorString().toStdString());
  }
  for (auto& [name, list] : interfaces) std::sort(list.begin(), list.end());
  return interfaces;
}

QString fileText(const char* path) {
  QFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("cannot read ") + path);
  return QString::fromUtf8(file.readAll());
}

// The XML block under the "Introspection" heading of docs/dbus.md, its interfaces given one root.
QString documentedXml() {
  const QString text = fileText(KESTROW_DBUS_DOC);
  const qsizetype heading = text.indexOf(QLatin1String("\n## Introspection\n"));
  const QString opening = QStringLiteral("```xml\n");
  const qsizetype start = heading < 0 ? -1 : text.indexOf(opening, heading);
  const qsizetype end = start < 0 ? -1 : text.indexOf(QLatin1String("\n```"), start + opening.size());
  if (end < 0) throw std::runtime_error(KESTROW_DBUS_DOC " has no XML block under \"## Introspection\"");
  const qsizetype from = start + opening.size();
  return QStringLiteral("<node>%1</node>").arg(text.mid(from, end - from));
}

QCoro::Task<QDBusMessage> introspect(QDBusConnection peer, QString service, QString path) {
  co_return co_await peer.asyncCall(QDBusMessage::createMethodCall(
      service, path, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")));
}

// What the program's object offers, as another program on the bus finds it by introspection:
// the instance holding the application's name, and the timer's adaptor on it once the frame runs.
void offeredByTheProgram(Interfaces* offered) {
  testing::PrivateBus bus;
  testing::FrameFixture frame;
  platform::SingleInstance instance(bus.connect(), bus::service);
  ASSERT_EQ(testing::awaitTask(instance.claim()), platform::SingleInstance::Role::primary);
  ASSERT_EQ(instance.objectPath(), QStringLiteral("/io/github/kestrow/Kestrow"));
  new TimerBusObject(std::make_shared<TimerRemote>(frame.timer, frame.settings), instance);

  const QDBusMessage reply =
      testing::awaitTask(introspect(bus.connect(), bus::service, instance.objectPath()));
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  *offered = membersOf(reply.arguments().value(0).toString());
}

TEST(BusIntrospection, TheProgramsObjectOffersExactlyWhatTheDocumentationDescribes) {
  const Interfaces documented = membersOf(documentedXml());
  // Both interfaces are read from the document, so an empty or misread block cannot pass.
  for (const char* name : {"org.freedesktop.Application", "io.github.kestrow.Kestrow.Timer"}) {
    ASSERT_TRUE(documented.contains(name) && !documented.at(name).empty())
        << KESTROW_DBUS_DOC " describes no members of " << name;
  }

  Interfaces offered;
  ASSERT_NO_FATAL_FAILURE(offeredByTheProgram(&offered));

  // Interface by interface, so that a failure shows the members that differ; one missing on either
  // side shows as no members there.
  std::set<std::string> names;
  for (const Interfaces* side : std::initializer_list<const Interfaces*>{&offered, &documented}) {
    for (const auto& [name, members] : *side) names.insert(name);
  }
  const auto membersIn = [](const Interfaces& side, const std::string& name) {
    const auto found = side.find(name);
    return found == side.end() ? std::vector<std::string>() : found->second;
  };
  for (const std::string& name : names) {
    EXPECT_EQ(membersIn(offered, name), membersIn(documented, name))
        << "interface " << name << ": offered on the bus (first) against " KESTROW_DBUS_DOC " (second)";
  }
}

// The timer's interface is written once, in the XML file the adaptor and the proxy are generated
// from: the running object offers that file's interface and docs/dbus.md shows it, member for
// member.
TEST(BusIntrospection, TheTimerInterfaceIsItsXmlFileOnTheBusAndInTheDocumentation) {
  const std::string timer = "io.github.kestrow.Kestrow.Timer";
  const Interfaces written = membersOf(fileText(KESTROW_TIMER_INTERFACE_XML));
  ASSERT_EQ(written.size(), 1u) << KESTROW_TIMER_INTERFACE_XML " holds one interface";
  ASSERT_TRUE(written.contains(timer) && !written.at(timer).empty())
      << KESTROW_TIMER_INTERFACE_XML " describes no members of " << timer;

  Interfaces offered;
  ASSERT_NO_FATAL_FAILURE(offeredByTheProgram(&offered));
  const struct {
    const char* where;
    Interfaces interfaces;
  } sides[] = {{"offered on the bus", offered}, {KESTROW_DBUS_DOC, membersOf(documentedXml())}};
  for (const auto& side : sides) {
    const auto found = side.interfaces.find(timer);
    EXPECT_EQ(found == side.interfaces.end() ? std::vector<std::string>() : found->second, written.at(timer))
        << side.where << " (first) against " KESTROW_TIMER_INTERFACE_XML " (second)";
  }
}

}  // namespace
}  // namespace kestrow
