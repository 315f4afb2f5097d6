/*
 * Plays the desktop's side of a tray icon against the real item on a private bus, and checks what
 * a panel, a watcher and a menu host would see. One connection carries the item and a second
 * carries the watcher and the panel's calls, and the events of both are handled on the test's own
 * thread. A call is therefore sent without blocking, and the event loop runs until its answer is
 * in. The tests show the item and wait for its bus name or its registration before they ask it
 * anything. Where silence is expected there is nothing to wait for, so they let a fixed time pass
 * and then look at what was recorded.
 */
#include "platform/tray/dbus_status_notifier_item.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/private_bus.h"
#include "support/resident_memory.h"

namespace kestrow::platform {
namespace {

using testing::PrivateBus;

const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// The desktop's watcher: keeps the services that register.
class FakeWatcher : public QDBusVirtualObject {
 public:
  // The object goes on the bus before the name does: a program that reacts to the name's
  // appearance may call at once and has to find the object there.
  explicit FakeWatcher(QDBusConnection bus) : _bus(std::move(bus)) {
    _bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), this);
    _bus.registerService(QString::fromLatin1(DBusStatusNotifierItem::watcherService));
  }
  ~FakeWatcher() override { leave(); }
  // Takes away whatever holds this name and path on the connection, not just this object's own
  // registration. An older watcher must leave before a newer one is made on the same connection,
  // or both would claim the one path.
  void leave() {
    _bus.unregisterService(QString::fromLatin1(DBusStatusNotifierItem::watcherService));
    _bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
  }

  QString introspect(const QString&) const override { return {}; }
  // A virtual object gets the raw message, so the empty reply has to be sent by hand. Returning
  // false leaves any other method unhandled, and the caller then gets an error.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QStringLiteral("RegisterStatusNotifierItem")) return false;
    // Recorded before the reply goes out, so a test can see the registration while the item is
    // still waiting for its answer.
    registered.push_back(message.arguments().value(0).toString());
    connection.send(message.createReply());
    return true;
  }

  // In order of arrival with repeats kept, so comparing with a list of one name also proves that
  // the item registered just once.
  std::vector<QString> registered;

 private:
  QDBusConnection _bus;
};

// Counts one signal of the item, as a panel hears it.
class SignalCounter : public QObject {
  Q_OBJECT
 public:
  int count = 0;
 public Q_SLOTS:
  // Takes no arguments, which lets it be connected to a signal whatever that signal carries.
  void heard() { ++count; }
};

// Every signal of one name from the item, as a panel receives them.
class SignalRecorder : public QObject {
  Q_OBJECT
 public:
  std::vector<QDBusMessage> heard;
 public Q_SLOTS:
  // A slot that takes the message itself gets the signal whole, so the tests can check its
  // signature as well as its arguments.
  void hear(const QDBusMessage& message) { heard.push_back(message); }
};

// Members are built from top to bottom and destroyed in reverse: the bus outlives both
// connections, and the watcher is already there when the item is made. Keep this order when adding
// members.
struct ItemFixture {
  PrivateBus bus;
  QDBusConnection programBus = bus.connect();
  QDBusConnection panelBus = bus.connect();
  FakeWatcher watcher{panelBus};
  DBusStatusNotifierItem item{programBus, QStringLiteral("org.example.App")};

  // A call from the panel, answered while the test waits.
  QDBusMessage call(const QString& path, const QString& interface, const QString& method, QVariantList arguments) {
    // Addressed to the item's own bus name, so a call gets through only while the item holds it;
    // the tests wait for that after showing the item.
    auto message = QDBusMessage::createMethodCall(item.serviceName(), path, interface, method);
    message.setArguments(arguments);
    // A blocking call would hold up the thread that has to answer it. If five seconds pass without
    // an answer, the reply below is an invalid message, which is neither a reply nor an error, and
    // the type checks in the tests fail.
    QDBusPendingCall pending = panelBus.asyncCall(message);
    (void)QTest::qWaitFor([&] { return pending.isFinished(); }, 5000);
    return pending.reply();
  }
  QVariant property(const QString& path, const QString& interface, const QString& name) {
    const auto reply = call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                            {interface, name});
    // Get wraps its answer in a variant, which is unwrapped here. An error reply has no variant in
    // it and ends as an invalid QVariant, so the comparison in the test fails instead of the
    // program.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  }
  bool nameHeld() {
    // Asks the bus daemon, not the item, so the answer also holds when the item is hidden and
    // could not reply.
    QDBusPendingCall pending = panelBus.interface()->asyncCall(QStringLiteral("NameHasOwner"), item.serviceName());
    (void)QTest::qWaitFor([&] { return pending.isFinished(); }, 5000);
    return pending.reply().arguments().value(0).toBool();
  }
  // For what must not happen, and for messages still under way: it runs the event loop for 100 ms,
  // so anything already sent has time to arrive.
  void settle() { QTest::qWait(100); }
};

// Offered under its own name only while shown, registered with the watcher each time it is shown
// and each time a watcher comes; what it shows reaches the panel, and a title change is said once.
TEST(DBusStatusNotifierItem, IsOfferedWhileShownAndSaysWhatChanged) {
  ItemFixture f;
  SignalCounter titles;
  // The empty service name accepts the signal from any sender, so the panel can listen before the
  // item has taken its name.
  ASSERT_TRUE(f.panelBus.connect(QString(), QStringLiteral("/StatusNotifierItem"), itemInterface,
                                 QStringLiteral("NewTitle"), &titles, SLOT(heard())));
  f.settle();
  EXPECT_TRUE(f.watcher.registered.empty());
  EXPECT_FALSE(f.nameHeld());

  f.item.setTitle(QStringLiteral("Focus, 12 min left"));
  f.item.setTitle(QStringLiteral("Focus, 12 min left"));
  QImage pixel(1, 1, QImage::Format_ARGB32);
  // Four different channel values make a wrong byte order show. The pixel has red 1, green 2, blue
  // 3 and alpha 4 and must arrive as 4, 1, 2, 3; on a little-endian machine it lies in memory as
  // 3, 2, 1, 4, so a plain copy would fail.
  pixel.setPixel(0, 0, qRgba(1, 2, 3, 4));
  // Counts the calls of the drawing function: none after showing the item, one after the first
  // question for the picture.
  int drawn = 0;
  f.item.setIcon([&] {
    ++drawn;
    return QList<QImage>{pixel};
  });
  f.item.setShown(true);
  (void)QTest::qWaitFor([&] { return !f.watcher.registered.empty(); }, 5000);
  EXPECT_EQ(f.watcher.registered, std::vector<QString>{f.item.serviceName()});
  EXPECT_TRUE(f.nameHeld());
  EXPECT_EQ(drawn, 0) << "nobody has asked for the picture yet";
  EXPECT_EQ(f.property("/StatusNotifierItem", itemInterface, "Title").toString(), "Focus, 12 min left");
  EXPECT_EQ(f.property("/StatusNotifierItem", itemInterface, "Id").toString(), "org.example.App");
  // Qt D-Bus hands over a structure it has not decoded as a QDBusArgument; the cast reads it into
  // the item's own type.
  const auto pixmaps = qdbus_cast<StatusIconPixmaps>(
      f.property("/StatusNotifierItem", itemInterface, "IconPixmap").value<QDBusArgument>());
  ASSERT_EQ(pixmaps.size(), 1);
  EXPECT_EQ(drawn, 1) << "drawn when a host first asked, and once";
  EXPECT_EQ(pixmaps[0].width, 1);
  EXPECT_EQ(pixmaps[0].data, QByteArray("\x04\x01\x02\x03", 4)) << "A, R, G, B";
  const auto toolTip = qdbus_cast<StatusToolTip>(
      f.property("/StatusNotifierItem", itemInterface, "ToolTip").value<QDBusArgument>());
  EXPECT_EQ(toolTip.title, "Focus, 12 min left");
  EXPECT_TRUE(toolTip.pixmaps.isEmpty())
      << "the host shows the item's icon; the tool tip changes every second";
  // Of the four titles set so far, two came before the item was shown and this one repeats the
  // last. Only the step from 12 to 11 minutes may be heard, hence the count of 1.
  f.item.setTitle(QStringLiteral("Focus, 12 min left"));
  f.item.setTitle(QStringLiteral("Focus, 11 min left"));
  f.settle();
  EXPECT_EQ(titles.count, 1) << "only a change, and only once a watcher has the item";

  // A click on the icon shows the window, with the panel's token for the compositor.
  int activations = 0;
  f.item.setHandlers([&] { ++activations; }, {});
  // Cleared first, so that the value read after the click can only have come from the item.
  qunsetenv("XDG_ACTIVATION_TOKEN");
  // The token goes ahead of the click, so it is already in the environment when the handler runs
  // and a window opened there could use it.
  f.call("/StatusNotifierItem", itemInterface, "ProvideXdgActivationToken", {QStringLiteral("token-1")});
  f.call("/StatusNotifierItem", itemInterface, "Activate", {0, 0});
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), "token-1");
  // The environment belongs to the whole process, and a token left in it would reach the tests
  // that run later.
  qunsetenv("XDG_ACTIVATION_TOKEN");

  f.item.setShown(false);
  (void)QTest::qWaitFor([&] { return !f.nameHeld(); }, 5000);
  EXPECT_FALSE(f.nameHeld());
  // A watcher that comes while the icon is hidden hears nothing; one that comes back while it
  // shows hears it again.
  f.watcher.leave();
  // Gives the item time to hear that the watcher's name is gone before the title changes.
  f.settle();
  f.item.setTitle(QStringLiteral("Focus, 10 min left"));
  FakeWatcher second(f.panelBus);
  f.settle();
  EXPECT_EQ(titles.count, 1) << "no change is announced while no watcher has the item";
  EXPECT_TRUE(second.registered.empty());
  f.item.setShown(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return second.registered.size() == 1; }, 5000));
  // The watcher records a registration before its answer is back at the item. This wait lets the
  // answer land, so that the next title change counts as made while a watcher has the item.
  f.settle();
  f.item.setTitle(QStringLiteral("Focus, 09:59 left"));
  f.settle();
  // One more than before: the change to 10 minutes, made while the item was hidden, is not
  // announced afterwards.
  EXPECT_EQ(titles.count, 2);
  // The item stays shown from here on, so the registration with the third watcher can only come
  // from the item noticing the watcher itself.
  second.leave();
  FakeWatcher third(f.panelBus);
  (void)QTest::qWaitFor([&] { return !third.registered.empty(); }, 5000);
  EXPECT_EQ(third.registered, std::vector<QString>{f.item.serviceName()});
}

// Every token a panel hands over takes the place of the last, in the one place the environment
// holds (20,000 tokens of 4 KiB grew the program by 73 MB when each was set anew); one over 4 KiB is
// refused and the last one kept.
TEST(DBusStatusNotifierItem, KeepsOneActivationTokenOfASaneSize) {
  ItemFixture f;
  f.item.setShown(true);
  (void)QTest::qWaitFor([&] { return f.nameHeld(); }, 5000);
  // Makes distinct tokens of an exact length: the number, a dash and as many x as are missing. For
  // 20000 and 4096 that is 6 characters and 4090 x. All are ASCII, so characters and bytes count
  // the same.
  const auto token = [](int n, int size) {
    QString text = QStringLiteral("%1-").arg(n);
    text.append(QString(size - text.size(), u'x'));
    return text;
  };
  const auto provide = [&](const QString& value) {
    f.call("/StatusNotifierItem", itemInterface, "ProvideXdgActivationToken", {value});
  };
  provide(token(0, 4096));
  // Keeps the address, not only the text. The checks after the flood depend on it: the same
  // address means the item overwrote its one place, and reading through it must show the newest
  // token.
  const char* kept = std::getenv("XDG_ACTIVATION_TOKEN");
  ASSERT_NE(kept, nullptr);
  const auto before = testing::residentKiBInUse();
  constexpr int count = 20'000;
  // The inner loop advances the counter: 200 rounds of 100 calls make the 20,000. A round ends
  // only when all its answers are in, so no more than 100 are ever waiting.
  for (int sent = 1; sent <= count;) {
    // Many at once, as a flood would come (as many as the bus lets one connection wait for), and
    // then all their answers.
    std::vector<QDBusPendingCall> calls;
    for (int batch = 0; batch < 100 && sent <= count; ++batch, ++sent) {
      auto message = QDBusMessage::createMethodCall(f.item.serviceName(), QStringLiteral("/StatusNotifierItem"),
                                                    itemInterface, QStringLiteral("ProvideXdgActivationToken"));
      message << token(sent, 4096);
      calls.push_back(f.panelBus.asyncCall(message));
    }
    // The item answers on this thread: the events are run until every answer is in.
    const auto answered = [&] {
      return std::all_of(calls.begin(), calls.end(), [](const auto& call) { return call.isFinished(); });
    };
    // The limit on turns leads on to the assertion below when an answer is missing, instead of
    // looping without end.
    for (int turn = 0; turn < 100'000 && !answered(); ++turn) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(answered());
    // Each token has to be accepted; if some were turned away, the unchanged address below would
    // prove little.
    for (const auto& call : calls) ASSERT_FALSE(call.isError()) << call.error().message().toStdString();
  }
  const auto after = testing::residentKiB();
  // Printed for the reader only; the test is decided by the address and the text below. Keeping a
  // copy of each token would add about 80,000 KiB.
  std::printf("resident memory: %lld KiB before %d distinct 4 KiB tokens, %lld KiB after (%lld KiB in use)\n",
              static_cast<long long>(before), count, static_cast<long long>(after),
              static_cast<long long>(testing::residentKiBInUse()));
  EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), kept) << "the same one place, never a new copy";
  EXPECT_EQ(QString::fromUtf8(kept), token(count, 4096));

  // One byte over the limit, and 1 MiB. Both start with 1 where the kept token starts with 20000,
  // so an accepted one could not be mistaken for it.
  for (const int size : {4097, 1 << 20}) {
    SCOPED_TRACE(size);
    provide(token(1, size));
    // Looked up afresh, because a token wrongly accepted could have been put at another address
    // than the one kept above.
    EXPECT_EQ(QString::fromUtf8(std::getenv("XDG_ACTIVATION_TOKEN")), token(count, 4096)) << "refused";
  }
  qunsetenv("XDG_ACTIVATION_TOKEN");
}

// The menu as dbusmenu lays it out, and only clicks on entries that can be chosen reach the program.
TEST(DBusStatusNotifierItem, MenuIsLaidOutAndPassesOnlyChoosableClicks) {
  ItemFixture f;
  std::vector<int> chosen;
  f.item.setHandlers({}, [&](int id) { chosen.push_back(id); });
  // After the id and the label come enabled, visible and separator. The four entries are thus a
  // plain one, a disabled one, a hidden one and a separator, and only the first can be chosen.
  f.item.setMenu({{1, "One"}, {2, "Two", false}, {3, "Three", true, false}, {4, {}, true, true, true}});
  f.item.setShown(true);
  (void)QTest::qWaitFor([&] { return f.nameHeld(); }, 5000);

  // Asks from the root, 0, to any depth, -1; the empty list of names asks for all properties.
  const auto reply = f.call(DBusStatusNotifierItem::menuPath, menuInterface, QStringLiteral("GetLayout"),
                            {0, -1, QStringList()});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  // Checked before decoding, so that a wrong shape fails here with its signature shown and not as
  // odd values further down.
  ASSERT_EQ(reply.signature(), "u(ia{sv}av)");
  const auto layout = qdbus_cast<DBusMenuLayout>(reply.arguments().value(1).value<QDBusArgument>());
  EXPECT_EQ(layout.id, 0);
  ASSERT_EQ(layout.children.size(), 4);
  // Whole maps are compared, so a property at its default must be left out: the plain entry
  // carries its label and no word of being enabled or visible.
  EXPECT_EQ(layout.children[0].properties, (QVariantMap{{"label", "One"}}));
  EXPECT_EQ(layout.children[1].properties, (QVariantMap{{"label", "Two"}, {"enabled", false}}));
  EXPECT_EQ(layout.children[2].properties, (QVariantMap{{"label", "Three"}, {"visible", false}}));
  EXPECT_EQ(layout.children[3].properties, (QVariantMap{{"type", "separator"}}));

  // The last argument, the time, has to be unsigned: the method takes isvu, and a plain 0 would be
  // sent as i.
  const auto event = [&](int id, const char* what) {
    f.call(DBusStatusNotifierItem::menuPath, menuInterface, QStringLiteral("Event"),
           {id, QString::fromLatin1(what), QVariant::fromValue(QDBusVariant(0)), 0U});
  };
  // Entry 1 alone may get through: 2 is disabled, 3 hidden, 4 a separator, 0 the root and 99
  // unknown. The hover that follows is on entry 1, but is no click and adds nothing.
  for (const int id : {1, 2, 3, 4, 0, 99}) event(id, "clicked");
  event(1, "hovered");
  EXPECT_EQ(chosen, std::vector<int>{1});

  // GetProperty answers every question at once: what an item sets, dbusmenu's default for what
  // it does not, and an error for an item or a property there is not.
  const struct {
    int id;
    const char* name;
    const char* signature;  // of the value; nothing for an error
    // Left empty for the shortcut, whose answer is checked below for being an empty list of lists
    // instead.
    QVariant value;
  } asked[] = {
      {1, "label", "s", QStringLiteral("One")},
      {2, "enabled", "b", false},
      {1, "enabled", "b", true},
      {1, "visible", "b", true},
      {1, "type", "s", QStringLiteral("standard")},
      {4, "type", "s", QStringLiteral("separator")},
      {4, "label", "s", QString()},
      {1, "toggle-type", "s", QString()},
      {1, "toggle-state", "i", -1},
      {1, "icon-name", "s", QString()},
      {1, "icon-data", "ay", QByteArray()},
      {1, "shortcut", "aas", {}},
      {1, "disposition", "s", QStringLiteral("normal")},
      {0, "children-display", "s", QStringLiteral("submenu")},
      {99, "label", nullptr, {}},
      {1, "frobnicate", nullptr, {}},
  };
  for (const auto& question : asked) {
    SCOPED_TRACE(std::to_string(question.id) + " " + question.name);
    const auto answer = f.call(DBusStatusNotifierItem::menuPath, menuInterface, QStringLiteral("GetProperty"),
                               {question.id, QString::fromLatin1(question.name)});
    if (question.signature == nullptr) {
      EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage);
      EXPECT_EQ(answer.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
      continue;
    }
    ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    const QVariant value = answer.arguments().value(0).value<QDBusVariant>().variant();
    // Simple types arrive decoded, but a list of string lists stays a QDBusArgument, so its
    // signature is read from the argument itself.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
      EXPECT_EQ(value.value<QDBusArgument>().currentSignature(), question.signature);
      EXPECT_TRUE(qdbus_cast<QList<QStringList>>(value.value<QDBusArgument>()).isEmpty());
    } else {
      // The type is checked apart from the value, because QVariant can find numbers of different
      // types equal.
      EXPECT_STREQ(QDBusMetaType::typeToSignature(value.metaType()), question.signature);
      EXPECT_EQ(value, question.value);
    }
  }

  // Depth 0 leaves the children out; only the revision, the first value of the answer, is of
  // interest here.
  const auto before = f.call(DBusStatusNotifierItem::menuPath, menuInterface, QStringLiteral("GetLayout"),
                             {0, 0, QStringList()});
  f.item.setMenu({{1, "One"}});
  const auto after = f.call(DBusStatusNotifierItem::menuPath, menuInterface, QStringLiteral("GetLayout"),
                            {0, 0, QStringList()});
  EXPECT_GT(after.arguments().value(0).toUInt(), before.arguments().value(0).toUInt()) << "a new revision";
}


// The menu's interface as a host reads it from the introspection: every method and signal of
// dbusmenu with its arguments' types and the answers' names (Qt D-Bus leaves out, with a warning
// in the log alone, whatever has an argument of a type it cannot name).
TEST(DBusStatusNotifierItem, MenuOffersTheWholeDBusMenuInterface) {
  ItemFixture f;
  f.item.setShown(true);
  (void)QTest::qWaitFor([&] { return f.nameHeld(); }, 5000);
  const auto reply = f.call(DBusStatusNotifierItem::menuPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                            QStringLiteral("Introspect"), {});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  // "method Name: in types -> out type name, ..." and "signal Name: types", in the order given.
  std::map<std::string, std::string> offered;
  QXmlStreamReader xml(reply.arguments().value(0).toString());
  // Set anew at each interface element, so the members of the other interfaces in the same XML are
  // passed over.
  bool inMenu = false;
  // The method or signal read last; the arg elements that follow it are added to its text.
  std::string member;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    const auto attribute = [&](const char* name) { return xml.attributes().value(QLatin1String(name)).toString().toStdString(); };
    if (xml.name() == QLatin1String("interface")) {
      inMenu = attribute("name") == menuInterface.toStdString();
    } else if (inMenu && (xml.name() == QLatin1String("method") || xml.name() == QLatin1String("signal"))) {
      member = xml.name().toString().toStdString() + " " + attribute("name");
      // Entered even before any argument is read, so a member without arguments would still show
      // up in the comparison.
      offered[member] = "";
    } else if (inMenu && xml.name() == QLatin1String("arg")) {
      auto& text = offered[member];
      // Only methods have an out part. A signal's arguments may be marked out as well, and their
      // types are simply joined.
      if (attribute("direction") == "out" && member.starts_with("method")) {
        // The first answer brings the arrow and later ones a comma. AboutToShowGroup grows from
        // "ai" to "ai -> ai updatesNeeded" and then to "ai -> ai updatesNeeded, ai idErrors".
        text += (text.find("->") == std::string::npos ? " ->" : ",") + (" " + attribute("type") + " " + attribute("name"));
      } else {
        text += attribute("type");
      }
    }
  }
  const std::map<std::string, std::string> expected{
      {"method GetLayout", "iias -> u revision, (ia{sv}av) layout"},
      {"method GetGroupProperties", "aias -> a(ia{sv}) properties"},
      {"method GetProperty", "is -> v value"},
      {"method Event", "isvu"},
      {"method EventGroup", "a(isvu) -> ai idErrors"},
      {"method AboutToShow", "i -> b needUpdate"},
      {"method AboutToShowGroup", "ai -> ai updatesNeeded, ai idErrors"},
      {"signal ItemsPropertiesUpdated", "a(ia{sv})a(ias)"},
      {"signal LayoutUpdated", "ui"},
      {"signal ItemActivationRequested", "iu"},
  };
  // The maps must match in full, so a member too many fails as much as a missing one. The order of
  // the members in the XML does not matter, that of the arguments does.
  EXPECT_EQ(offered, expected);
}

// What GTK hosts send: clicks come as groups of events, and a menu about to open asks by group
// whether anything needs fetching first. Unknown items are named back; a group of nothing else is
// refused; only the clicks on choosable entries reach the program.
TEST(DBusStatusNotifierItem, MenuTakesEventsAndQuestionsByGroup) {
  ItemFixture f;
  std::vector<int> chosen;
  f.item.setHandlers({}, [&](int id) { chosen.push_back(id); });
  f.item.setMenu({{1, "One"}, {2, "Two", false}, {3, "Three", true, false}, {4, {}, true, true, true}});
  f.item.setShown(true);
  (void)QTest::qWaitFor([&] { return f.nameHeld(); }, 5000);

  const auto events = [](std::initializer_list<std::pair<int, const char*>> list) {
    DBusMenuEvents group;
    for (const auto& [id, what] : list) group.append({id, QString::fromLatin1(what), QDBusVariant(0), 0});
    return QVariant::fromValue(group);
  };
  const struct {
    const char* what;
    const char* method;
    QVariant argument;
    // An answer holding an empty list is still an answer: a group with no events gets a reply that
    // names no unknown entries, while a group of 99 and 98 alone gets the error.
    QVariantList answer;  // empty: refused
    std::vector<int> chosen;
  } cases[] = {
      {"one click", "EventGroup", events({{1, "clicked"}}), {QVariant::fromValue(QList<int>())}, {1}},
      {"a click among others, on a disabled, a hidden, a separator and an unknown entry", "EventGroup",
       events({{1, "hovered"}, {2, "clicked"}, {3, "clicked"}, {4, "clicked"}, {99, "clicked"}, {1, "clicked"}}),
       {QVariant::fromValue(QList<int>{99})}, {1}},
      {"only unknown entries", "EventGroup", events({{99, "clicked"}, {98, "clicked"}}), {}, {}},
      {"no events", "EventGroup", events({}), {QVariant::fromValue(QList<int>())}, {}},
      {"the root and an entry about to show", "AboutToShowGroup", QVariant::fromValue(QList<int>{0, 1}),
       {QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>())}, {}},
      {"one unknown of two", "AboutToShowGroup", QVariant::fromValue(QList<int>{0, 99}),
       {QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>{99})}, {}},
      {"only unknown ones", "AboutToShowGroup", QVariant::fromValue(QList<int>{99}), {}, {}},
      {"the root alone", "AboutToShow", 0, {false}, {}},
  };
  for (const auto& question : cases) {
    SCOPED_TRACE(question.what);
    // The handler adds to this one vector in every case, so clicks of the case before must go
    // first.
    chosen.clear();
    const auto answer = f.call(DBusStatusNotifierItem::menuPath, menuInterface, QString::fromLatin1(question.method),
                               {question.argument});
    if (question.answer.isEmpty()) {
      EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage);
      EXPECT_EQ(answer.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    } else {
      ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
      QVariantList got;
      for (const auto& value : answer.arguments()) {
        // Lists of ids come undecoded and are turned into the type the table uses; the plain bool
        // of AboutToShow is kept as it is.
        got.append(value.canConvert<QDBusArgument>() ? QVariant::fromValue(qdbus_cast<QList<int>>(value.value<QDBusArgument>()))
                                                      : value);
      }
      EXPECT_EQ(got, question.answer);
    }
    // Checked for refused groups too. In the mixed group of six events, only the last click on
    // entry 1 counts: its hover and the clicks on 2, 3 and 4 pass nothing on, and 99 is named in
    // the answer.
    EXPECT_EQ(chosen, question.chosen);
  }
}

// A host hears of a changed label or state as the changed values of those items alone, with the
// layout's revision kept; of added, removed, moved or retyped entries as a new layout.
TEST(DBusStatusNotifierItem, MenuSaysWhatChangedInIt) {
  ItemFixture f;
  SignalRecorder properties;
  SignalRecorder layouts;
  for (auto [name, recorder] : {std::pair{"ItemsPropertiesUpdated", &properties}, {"LayoutUpdated", &layouts}}) {
    ASSERT_TRUE(f.panelBus.connect(QString(), QString::fromLatin1(DBusStatusNotifierItem::menuPath), menuInterface,
                                   QString::fromLatin1(name), recorder, SLOT(hear(QDBusMessage))));
  }
  // Entry 3 starts hidden and entry 5 disabled, so the changes below can move them to the defaults
  // and back.
  const QList<StatusMenuEntry> running{{1, "Show"}, {2, "Pause session"}, {3, "Stop alarm", true, false},
                                       {4, {}, true, true, true}, {5, "Stop session", false}};
  f.item.setMenu(running);
  f.item.setShown(true);
  (void)QTest::qWaitFor([&] { return !f.watcher.registered.empty(); }, 5000);
  f.settle();
  const auto revision = [&] {
    return f.call(DBusStatusNotifierItem::menuPath, menuInterface, QStringLiteral("GetLayout"), {0, 0, QStringList()})
        .arguments()
        .value(0)
        .toUInt();
  };
  // Read from the item and not assumed, since setting the first menu may already have moved it.
  const uint first = revision();

  // The indexes are one less than the ids: these lines change entries 2, 3 and 5, which are the
  // ids expected in the signal.
  auto ringing = running;
  ringing[1].label = "Resume session";
  ringing[2].visible = true;
  ringing[4].enabled = true;
  const struct {
    const char* what;
    QList<StatusMenuEntry> menu;
    DBusMenuItems updated;  // nothing: a new layout
  } changes[] = {
      {"a label and two states", ringing,
       {{2, {{"label", "Resume session"}}}, {3, {{"visible", true}}}, {5, {{"enabled", true}}}}},
      {"back, to dbusmenu's defaults and away from them", running,
       {{2, {{"label", "Pause session"}}}, {3, {{"visible", false}}}, {5, {{"enabled", false}}}}},
      {"an entry more", running + QList<StatusMenuEntry>{{6, "Quit"}}, {}},
      {"an entry less", running, {}},
      {"a separator in an entry's place", {{1, "Show"}, {2, {}, true, true, true}, {3, "Stop alarm", true, false},
                                          {4, {}, true, true, true}, {5, "Stop session", false}}, {}},
  };
  // Goes up only in the branch for a new layout. Two of the five changes are told as properties
  // and three as layouts, so it ends at the first revision plus 3.
  uint expectedRevision = first;
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    // Drops what the setup or the change before caused, so each case counts its own signals alone.
    properties.heard.clear();
    layouts.heard.clear();
    f.item.setMenu(change.menu);
    // The same menu a second time must stay silent; the counts of exactly one signal below would
    // show a second.
    f.item.setMenu(change.menu);
    f.settle();
    if (change.updated.isEmpty()) {
      EXPECT_TRUE(properties.heard.empty());
      ASSERT_EQ(layouts.heard.size(), 1U);
      EXPECT_EQ(layouts.heard[0].signature(), "ui");
      // The signal carries the new revision and the parent whose children changed, here the root.
      // The expected revision is raised within the comparison, once for each new layout.
      EXPECT_EQ(layouts.heard[0].arguments(), (QVariantList{++expectedRevision, 0}));
    } else {
      EXPECT_TRUE(layouts.heard.empty());
      ASSERT_EQ(properties.heard.size(), 1U);
      const auto& signal = properties.heard[0];
      EXPECT_EQ(signal.signature(), "a(ia{sv})a(ias)");
      const auto updated = qdbus_cast<DBusMenuItems>(signal.arguments().value(0).value<QDBusArgument>());
      ASSERT_EQ(updated.size(), change.updated.size());
      for (qsizetype i = 0; i < updated.size(); ++i) {
        EXPECT_EQ(updated[i].id, change.updated[i].id);
        EXPECT_EQ(updated[i].properties, change.updated[i].properties);
      }
      // The second list would name properties taken back to their defaults. None are named, as
      // entry 3 shown again is sent as visible true, although that is the default.
      EXPECT_TRUE(qdbus_cast<DBusMenuItemKeysList>(signal.arguments().value(1).value<QDBusArgument>()).isEmpty());
    }
    // What GetLayout answers has to agree with the signals: one higher after a new layout,
    // unchanged after changed properties.
    EXPECT_EQ(revision(), expectedRevision);
  }
  EXPECT_GT(expectedRevision, first);
}

}  // namespace
}  // namespace kestrow::platform

#include "dbus_status_notifier_item_test.moc"
