/*
 * Checks when an app bar offers a way back. A real Navigator builds a page with a bar for each
 * route, and the tests look at the button's visibility as pages are pushed and popped. A bar
 * outside a navigator is checked as well.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/app_bar.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/navigator.h"
#include "ui_kit_test_theme.h"

namespace kestrow::platform {
namespace {

// Every page is a bar titled with the route's name.
Route pageWithBar(const RouteSettings& settings) {
  // The builder keeps its own copy of the name, because it may run after the `settings` reference
  // has ended. A route without a name is titled "?".
  return Route{settings, [name = settings.name.value_or("?")] {
                 auto* page = new QWidget;
                 auto* layout = new QVBoxLayout(page);
                 auto* bar = new AppBar(name);
                 bar->setObjectName("appBar");
                 layout->addWidget(bar);
                 layout->addStretch(1);
                 return page;
               }};
}

using AppBarTest = UiKitTest;

TEST_F(AppBarTest, TheBackControlShowsOnlyWhenThereIsAPageToGoBackTo) {
  Navigator navigator(&pageWithBar, "/");
  navigator.resize(600, 400);
  navigator.show();
  // Searched anew on each call: every page has its own bar, so a stored pointer would still mean
  // the earlier page's button.
  const auto backOnTop = [&] { return navigator.currentPage()->findChild<IconButton*>("backButton"); };
  ASSERT_NE(backOnTop(), nullptr);
  EXPECT_FALSE(backOnTop()->isVisible());

  navigator.pushNamed(QStringLiteral("/settings"));
  EXPECT_TRUE(backOnTop()->isVisible());
  EXPECT_EQ(backOnTop()->accessibleName(), "Back");

  QTest::mouseClick(backOnTop(), Qt::LeftButton);
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_FALSE(backOnTop()->isVisible());
}

TEST_F(AppBarTest, ABarOutsideANavigatorHasNoBackControl) {
  AppBar bar("Settings");
  bar.show();
  // The button exists even here and is merely hidden, so it can be asked directly.
  EXPECT_FALSE(bar.backButton()->isVisible());
}

}  // namespace
}  // namespace kestrow::platform
