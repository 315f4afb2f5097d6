/*
 * Checks how the app is put together: which page a route name opens, what a widget inside a page
 * can find in the scope around it, what survives the teardown of the frame, and which colours and
 * text styles the theme yields. The frame tests build a KestrowApp from the state machines that a
 * FrameFixture holds, find the navigator in the widget tree by its object name and drive it from
 * there. Each test owns the root widget, while the state machines stay shared with the fixture, so
 * they can be compared by pointer and used after the root is gone.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLocale>
#include <QTest>

#include <memory>

#include "app/app_router.h"
#include "app/app_theme.h"
#include "core/navigation/routes.h"
#include "features/settings/presentation/pages/preferences_page.h"
#include "features/settings/presentation/pages/settings_page.h"
#include "features/timer/presentation/pages/focus_home_page.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scope.h"
#include "support/frame_fixture.h"

namespace kestrow {
namespace {

// Matching is exact: another case, a trailing slash or a leading space each make a different name.
// Whatever is not recognised, even no name at all, opens the home page instead of failing.
TEST(AppRouter, ExactlySettingsOpensTheSettingsPage) {
  struct Case {
    std::optional<QString> name;
    bool settings;
  };
  const Case cases[] = {
      {QStringLiteral("/settings"), true},  {QStringLiteral("/"), false},
      {QStringLiteral("/Settings"), false}, {QStringLiteral("/settings/"), false},
      {QStringLiteral(" /settings"), false}, {QStringLiteral(""), false},
      {QStringLiteral("/timer"), false},    {std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.value_or("<none>").toStdString());
    const auto route = AppRouter::onGenerateRoute({c.name});
    EXPECT_EQ(route.settings.name, c.name) << "the route keeps the settings it was asked with";
    std::unique_ptr<QWidget> page(route.buildPage());
    EXPECT_EQ(dynamic_cast<SettingsPage*>(page.get()) != nullptr, c.settings);
    // The second cast names the page expected otherwise, so a route that built some third page
    // would fail here although it passes the line above.
    EXPECT_EQ(dynamic_cast<FocusHomePage*>(page.get()) != nullptr, !c.settings);
  }
}

TEST(AppRouter, ExactlyPreferencesOpensThePreferencesPage) {
  for (const auto& [name, preferences] :
       {std::pair{QStringLiteral("/preferences"), true}, std::pair{QStringLiteral("/Preferences"), false},
        std::pair{QStringLiteral("/preferences/"), false}, std::pair{QStringLiteral("/settings"), false}}) {
    SCOPED_TRACE(name.toStdString());
    std::unique_ptr<QWidget> page(AppRouter::onGenerateRoute({name}).buildPage());
    EXPECT_EQ(dynamic_cast<PreferencesPage*>(page.get()) != nullptr, preferences);
  }
}

TEST(KestrowApp, EveryPageFindsBothStateMachinesAndNavigates) {
  // Declared before the root, and so destroyed after it, because locals go in reverse order.
  testing::FrameFixture frame;
  // The KestrowApp is a temporary that dies at the end of this statement, so the built widgets
  // must work without it.
  std::unique_ptr<QWidget> root(
      KestrowApp(frame.timer, frame.settings, frame.history, frame.preferencesBloc).build());
  auto* navigator = root->findChild<platform::Navigator*>("navigator");
  ASSERT_NE(navigator, nullptr);
  EXPECT_EQ(navigator->currentSettings().name, QStringLiteral("/"));
  ASSERT_NE(dynamic_cast<FocusHomePage*>(navigator->currentPage()), nullptr);

  // From a widget deep inside a page.
  auto* deep = navigator->currentPage()->findChild<QAbstractButton*>("openSettingsButton");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(platform::findInScope<TimerBloc>(deep), frame.timer);
  EXPECT_EQ(platform::findInScope<SettingsBloc>(deep), frame.settings);
  // The preferences in force, as the other features read them.
  EXPECT_EQ(platform::findInScope<PreferencesInForce>(deep).get(),
            static_cast<PreferencesInForce*>(frame.preferencesBloc.get()));
  EXPECT_EQ(platform::findInScope<PreferencesBloc>(deep), frame.preferencesBloc);

  QTest::mouseClick(deep, Qt::LeftButton);
  ASSERT_EQ(navigator->depth(), 2);
  auto* settingsPage = navigator->currentPage();
  ASSERT_NE(dynamic_cast<SettingsPage*>(settingsPage), nullptr);
  EXPECT_EQ(platform::findInScope<SettingsBloc>(settingsPage), frame.settings);

  // The stack is now home, settings, home. Two pops bring the depth from 3 to 1; the third returns
  // false and leaves it at 1.
  navigator->pushNamed(std::nullopt);
  EXPECT_NE(dynamic_cast<FocusHomePage*>(navigator->currentPage()), nullptr) << "no name: another home page";
  EXPECT_TRUE(navigator->pop());
  EXPECT_TRUE(navigator->pop());
  EXPECT_FALSE(navigator->pop()) << "the first page stays";
  EXPECT_EQ(navigator->depth(), 1);

  // Outside the frame nothing is found, and saying so is loud.
  QWidget stray;
  EXPECT_THROW(platform::findInScope<TimerBloc>(&stray), std::logic_error);
}

// The preferences page says which of the desk's signals work here from what the running program
// hands the frame; a frame given none says that none do, rather than leaving the page without.
TEST(KestrowApp, ThePreferencesPageFindsTheDeskSignals) {
  // Gives fixed and mixed answers: two signals work, one does not, and sleep is left empty, which
  // is a different answer from false. Its subscription is empty, as the answers never change.
  class Found final : public DeskSignalsInForce {
   public:
    DeskSignals deskSignals() const override {
      return {.idle = true, .idleFrom = "XSync", .lock = true, .sleep = std::nullopt, .doNotDisturb = false,
              .doNotDisturbFrom = {}};
    }
    platform::Subscription watchDeskSignals(std::function<void()>) override { return {}; }
  };
  testing::FrameFixture frame;
  for (const bool given : {true, false}) {
    SCOPED_TRACE(given ? "given" : "none given");
    KestrowApp app(frame.timer, frame.settings, frame.history, frame.preferencesBloc);
    const auto found = std::make_shared<Found>();
    // Handed over before build() makes the widgets. The round that skips this call checks what the
    // frame supplies by itself.
    if (given) app.setDeskSignals(found);
    std::unique_ptr<QWidget> root(app.build());
    auto* navigator = root->findChild<platform::Navigator*>("navigator");
    ASSERT_NE(navigator, nullptr);
    navigator->pushNamed(routes::preferences);
    auto* page = dynamic_cast<PreferencesPage*>(navigator->currentPage());
    ASSERT_NE(page, nullptr);
    const auto desk = platform::findInScope<DeskSignalsInForce>(page);
    if (given) {
      EXPECT_EQ(desk, found);
    } else {
      // Without signals the lookup still yields an object, and its answer equals a default
      // DeskSignals, so the page needs no special case.
      EXPECT_EQ(desk->deskSignals(), DeskSignals{}) << "nothing is known of a desk nobody watches";
    }
  }
}

TEST(KestrowApp, TearingTheFrameDownLeavesTheStateMachinesRunning) {
  testing::FrameFixture frame;
  // The second round builds on the same state machines, which a first teardown that closed them
  // would have spoiled.
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<QWidget> root(
        KestrowApp(frame.timer, frame.settings, frame.history, frame.preferencesBloc).build());
    root.reset();
  }
  frame.timer->add(TimerStarted{30, AppSettings()});
  frame.settings->add(SettingsRequested{});
  testing::FakeTime::settle();
  EXPECT_EQ(frame.timer->state().status, TimerStatus::running);
  EXPECT_TRUE(std::holds_alternative<SettingsLoaded>(frame.settings->state()));
}

TEST(AppTheme, KestrowsColoursAndTextStylesOverTheMaterialDefaults) {
  const auto theme = buildAppTheme();
  EXPECT_EQ(theme.colours, platform::darkTonalSpotScheme(0xFF2CB0FF));
  EXPECT_EQ(theme.colours.surface, 0xFF101418u);
  EXPECT_EQ(theme.colours.onSurface, 0xFFE0E3E8u);
  EXPECT_EQ(theme.scaffoldBackground, QColor(0xFF1E1F23));
  EXPECT_EQ(theme.cardColour, QColor(0xFF2D2E32));
  EXPECT_EQ(theme.dividerColour, QColor(0xFF44464D));

  struct Case {
    const char* role;
    platform::TextStyle style;
    qreal size;
    int weight;
    QColor colour;
    qreal lineHeight;
    qreal letterSpacing;
  };
  // A restyled role scales the default line height with its size: headlineMedium gets 34 * 36 /
  // 28, about 43.71, and titleLarge 30 * 28 / 22, about 38.18. The body roles use 1.35 times the
  // size, so 17 gives 22.95.
  const Case cases[] = {
      {"headlineMedium", theme.text.headlineMedium, 34, 700, QColor(0xFFF2F4F8), 34 * 36.0 / 28, 0},
      {"titleLarge", theme.text.titleLarge, 30, 700, QColor(0xFFF2F4F8), 30 * 28.0 / 22, 0},
      {"bodyLarge", theme.text.bodyLarge, 17, 400, QColor(0xFFE0E2E9), 17 * 1.35, 0.5},
      {"bodyMedium", theme.text.bodyMedium, 15, 400, QColor(0xFFBBC0CD), 15 * 1.35, 0.25},
      // Untouched roles keep the Material defaults in the scheme's text colour.
      {"headlineSmall", theme.text.headlineSmall, 24, 400, QColor(0xFFE0E3E8), 32, 0},
      {"labelLarge", theme.text.labelLarge, 14, 500, QColor(0xFFE0E3E8), 20, 0.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role);
    EXPECT_EQ(c.style.family, "Roboto");
    EXPECT_DOUBLE_EQ(c.style.size, c.size);
    EXPECT_EQ(c.style.weight, c.weight);
    EXPECT_EQ(c.style.colour, c.colour);
    // The height is a product whose last digits depend on the order of the arithmetic, hence a
    // tolerance.
    EXPECT_NEAR(c.style.lineHeight(), c.lineHeight, 1e-9);
    EXPECT_DOUBLE_EQ(c.style.letterSpacing, c.letterSpacing);
  }
}

TEST(AppTheme, TheFrameIsDarkWhateverTheDesktopPrefers) {
  // A light desktop palette for the whole application.
  const QPalette before = QApplication::palette();
  QPalette light;
  light.setColor(QPalette::Window, Qt::white);
  light.setColor(QPalette::WindowText, Qt::black);
  QApplication::setPalette(light);

  testing::FrameFixture frame;
  std::unique_ptr<QWidget> root(
      KestrowApp(frame.timer, frame.settings, frame.history, frame.preferencesBloc).build());
  root->resize(400, 300);
  const QImage image = root->grab().toImage();
  // A point ten pixels above the bottom edge, where the scaffold background shows.
  EXPECT_EQ(image.pixelColor(200, 290), QColor(0xFF1E1F23));
  EXPECT_EQ(root->findChild<QWidget*>("focusHomePage")->palette().color(QPalette::WindowText),
            QColor(0xFFE0E3E8));
  EXPECT_EQ(QLocale(), QLocale(QLocale::English, QLocale::UnitedStates)) << "the one supported locale";
  QApplication::setPalette(before);
}

}  // namespace
}  // namespace kestrow
