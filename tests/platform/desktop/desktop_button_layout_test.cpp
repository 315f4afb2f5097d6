/*
 * Runs DesktopButtonLayout against its two sources: a settings portal played by FakeSettingsPortal
 * on a private bus, and kwinrc files in temporary folders. In the portal tests the fake and the
 * reader have separate connections, so the Read call, its answer and the change signals all cross
 * the bus while the test waits. The fake has to be in place before start(), which sets off the
 * Read. The KDE test has no bus and checks the layout as soon as start() returns.
 */
#include "platform/desktop/desktop_button_layout.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <optional>
#include <vector>

#include "support/private_bus.h"

namespace kestrow::platform {
namespace {

using testing::PrivateBus;

constexpr auto minimize = WindowButton::minimize;
constexpr auto maximize = WindowButton::maximize;
constexpr auto close = WindowButton::close;

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The settings portal as xdg-desktop-portal serves it: Read answers the one setting it holds
// (wrapped in a second variant, as the portal's Read does, unless told otherwise) or NotFound.
class FakeSettingsPortal : public QDBusVirtualObject {
 public:
  // The object is registered before the service name, so whoever finds the name also finds
  // something to answer at the path. An empty buttonLayout stands for a setting that is not there.
  FakeSettingsPortal(QDBusConnection bus, std::optional<QVariant> buttonLayout, bool wrapTwice = true)
      : _bus(std::move(bus)), _value(std::move(buttonLayout)), _wrapTwice(wrapTwice) {
    _bus.registerVirtualObject(portalPath, this);
    _bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
  }

  QString introspect(const QString&) const override { return {}; }

  // Returning false leaves a message unhandled, and Qt then answers it with an error. The count
  // goes up before the arguments are checked, so a Read of some other setting would also show in
  // `reads`.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != settingsInterface || message.member() != QStringLiteral("Read")) return false;
    ++reads;
    const auto arguments = message.arguments();
    const bool ours = arguments.size() == 2 &&
                      arguments[0] == QStringLiteral("org.gnome.desktop.wm.preferences") &&
                      arguments[1] == QStringLiteral("button-layout");
    if (!ours || !_value) {
      connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                               QStringLiteral("Requested setting not found")));
      return true;
    }
    // A stored string leaves as a variant holding the string when wrapped once, and as a variant
    // holding a variant holding the string when wrapped twice. The reader has to unpack both
    // forms.
    const QVariant inner = QVariant::fromValue(QDBusVariant(*_value));
    connection.send(message.createReply(_wrapTwice ? QVariant::fromValue(QDBusVariant(inner)) : inner));
    return true;
  }

  // SettingChanged, as the portal says it, or as any other peer on the bus could.
  static void announce(QDBusConnection from, const QString& group, const QString& key,
                       const QVariant& value) {
    // Path, interface and member are the same whoever calls this, so the sending connection is all
    // that tells the portal's signal from a stranger's.
    auto signal = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    from.send(signal);
  }

  // Counts calls as they arrive, before the answer is sent. Seeing 1 here shows that the reader
  // has asked, not that it has its answer.
  int reads = 0;

 private:
  QDBusConnection _bus;
  std::optional<QVariant> _value;
  bool _wrapTwice;
};

// The folder does not exist and the list of system folders is empty, so no kwinrc can supply a
// layout in the portal tests.
DesktopButtonLayout::Environment gnome() {
  return {QStringLiteral("GNOME"), QStringLiteral("/nonexistent"), {}};
}

TEST(DesktopButtonLayout, ThePortalsButtonLayoutIsTakenWhenItReadsAsOne) {
  struct Case {
    const char* name;
    std::optional<QVariant> stored;
    bool wrapTwice;
    ButtonLayout layout;
  };
  // The rows that expect the default cover answers that must be refused. The long one is 20000
  // times "close," plus a colon, 120001 characters: it has the form of a layout with close at the
  // left, so getting the default shows that its length ruled it out.
  const Case cases[] = {
      {"all at the left",
       QVariant(QStringLiteral("close,minimize,maximize:")),
       true,
       {{close, minimize, maximize}, {}}},
      {"close alone, wrapped once", QVariant(QStringLiteral("appmenu:close")), false, {{}, {close}}},
      {"not a layout", QVariant(QStringLiteral("close")), true, defaultButtonLayout()},
      {"not text", QVariant(5), true, defaultButtonLayout()},
      {"far too long", QVariant(QStringLiteral("close,").repeated(20000) + u':'), true,
       defaultButtonLayout()},
      {"not set", std::nullopt, true, defaultButtonLayout()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bus for each row leaves the portal's name free for the next fake.
    PrivateBus bus;
    auto portalBus = bus.connect();
    FakeSettingsPortal portal(portalBus, c.stored, c.wrapTwice);
    DesktopButtonLayout reader(bus.connect(), gnome());
    QSignalSpy changes(&reader, &DesktopButtonLayout::changed);
    reader.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.reads == 1; }, 10000)) << "the portal is asked";
    // The portal's next word comes after its answer, so once it is heard the answer was too.
    FakeSettingsPortal::announce(portalBus, QStringLiteral("org.gnome.desktop.interface"),
                                 QStringLiteral("color-scheme"), QVariant(1u));
    // The reader signals a change only when the layout differs from the default it begins with.
    // Rows that end at the default therefore have no signal to wait for.
    const bool moved = c.layout != defaultButtonLayout();
    if (moved) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.isEmpty(); }, 10000));
    } else {
      // The absence of a signal can't be awaited, so a fixed pause gives a wrong one time to
      // arrive.
      QTest::qWait(200);
    }
    EXPECT_EQ(reader.layout(), c.layout);
    EXPECT_EQ(changes.count(), moved ? 1 : 0);
  }
}

TEST(DesktopButtonLayout, FollowsThePortalsChangesAndNoOneElses) {
  PrivateBus bus;
  auto portalBus = bus.connect();
  // This stored layout equals the default, so the first answer changes nothing and the count below
  // comes from announcements alone.
  FakeSettingsPortal portal(portalBus, QVariant(QStringLiteral("appmenu:minimize,maximize,close")));
  DesktopButtonLayout reader(bus.connect(), gnome());
  QSignalSpy changes(&reader, &DesktopButtonLayout::changed);
  reader.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return portal.reads == 1; }, 10000)) << "the portal is asked";

  // Another program on the bus sends the same signal: not the portal, so not heard.
  auto stranger = bus.connect();
  // Both decoys carry "close:", a readable layout unlike the current one. Were the sender or the
  // key not checked, taking it would emit a change of its own and the count would pass 1.
  FakeSettingsPortal::announce(stranger, QStringLiteral("org.gnome.desktop.wm.preferences"),
                               QStringLiteral("button-layout"), QVariant(QStringLiteral("close:")));
  // Another key, then the layout itself.
  FakeSettingsPortal::announce(portalBus, QStringLiteral("org.gnome.desktop.wm.preferences"),
                               QStringLiteral("theme"), QVariant(QStringLiteral("close:")));
  FakeSettingsPortal::announce(portalBus, QStringLiteral("org.gnome.desktop.wm.preferences"),
                               QStringLiteral("button-layout"), QVariant(QStringLiteral("close,maximize:")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.isEmpty(); }, 10000));
  EXPECT_EQ(reader.layout(), (ButtonLayout{{close, maximize}, {}}));
  // The stranger's signal travels on another connection, so it has no fixed order against the
  // portal's and may come later. The pause lets it arrive before the count is checked.
  QTest::qWait(100);
  EXPECT_EQ(changes.count(), 1) << "only the portal's own change of the layout counts";
}

TEST(DesktopButtonLayout, KdeReadsKwinrcUserFirstThenSystemThenKwinsDefaults) {
  struct Case {
    const char* name;
    const char* desktop;
    std::optional<QByteArray> user;    // nothing: no file
    std::optional<QByteArray> system;  // nothing: no file
    bool userIsAPipe;
    ButtonLayout layout;
  };
  // ButtonsOnRight is present but empty, which must count as set: the right side stays bare
  // instead of taking KWin's default buttons.
  const QByteArray leftOnly = "[org.kde.kdecoration2]\nButtonsOnLeft=XIA\nButtonsOnRight=\n";
  // The search runs key by key, not file by file. In "one key from each" the user's X wins on the
  // right over the system's IAX, while the left, missing from the user's file, comes from the
  // system's IA. The desktop name may be one of several parted by colons, in any case.
  const Case cases[] = {
      {"the user's file", "KDE", leftOnly, std::nullopt, false, {{close, minimize, maximize}, {}}},
      {"one key from each",
       "KDE",
       QByteArray("[org.kde.kdecoration2]\nButtonsOnRight=X\n"),
       QByteArray("[org.kde.kdecoration2]\nButtonsOnLeft=IA\nButtonsOnRight=IAX\n"),
       false,
       {{minimize, maximize}, {close}}},
      {"no file: KWin's defaults",
       "KDE",
       std::nullopt,
       std::nullopt,
       false,
       {{}, {minimize, maximize, close}}},
      {"a pipe in place of the user's file",
       "KDE",
       std::nullopt,
       leftOnly,
       true,
       {{close, minimize, maximize}, {}}},
      {"KDE among others, in lower case",
       "ubuntu:kde",
       leftOnly,
       std::nullopt,
       false,
       {{close, minimize, maximize}, {}}},
      {"not KDE: kwinrc is not read", "GNOME", leftOnly, std::nullopt, false, defaultButtonLayout()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir home;
    QTemporaryDir system;
    // The file closes when the lambda returns, so its contents are on disk before the reader
    // starts.
    const auto write = [](const QString& path, const QByteArray& contents) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(contents);
    };
    if (c.user) write(home.filePath("kwinrc"), *c.user);
    if (c.system) write(system.filePath("kwinrc"), *c.system);
    if (c.userIsAPipe) {
      // Opening a pipe to read normally blocks until someone writes, and nobody does here. A
      // reader that opened it like a plain file would hang in start(); it has to pass over the
      // pipe and go on to the system's file.
      ASSERT_EQ(mkfifo(QFile::encodeName(home.filePath("kwinrc")).constData(), 0600), 0);
    }
    // No connection was ever made under this name, so it is a disconnected one and the layout can
    // come from the files or the defaults alone.
    DesktopButtonLayout reader(QDBusConnection(QStringLiteral("no bus")),
                               {QString::fromUtf8(c.desktop), home.path(), {system.path()}});
    reader.start();
    // Nothing runs the event loop between start() and this check, so kwinrc has to be read within
    // start().
    EXPECT_EQ(reader.layout(), c.layout);
  }
}

}  // namespace
}  // namespace kestrow::platform
