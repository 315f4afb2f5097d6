#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "platform/window/main_window.h"
#include "platform/window/window_buttons.h"
#include "platform/ui/ui_kit_test_theme.h"
#include "support/accessibility_recorder.h"

namespace kestrow::platform {
namespace {

TEST(MainWindow, EdgesAndCornersResizeTheInsideDoesNot) {
  const QSize size(980, 660);
  struct Case {
    QPoint at;
    Qt::Edges edges;
  };
  const Case cases[] = {
      {{490, 330}, {}},
      {{6, 6}, {}},
      {{0, 330}, Qt::LeftEdge},
      {{979, 330}, Qt::RightEdge},
      {{974, 330}, Qt::RightEdge},
      {{973, 330}, {}},
      {{490, 0}, Qt::TopEdge},
      {{490, 659}, Qt::BottomEdge},
      {{2, 2}, Qt::TopEdge | Qt::LeftEdge},
      {{978, 658}, Qt::BottomEdge | Qt::RightEdge},
      {{978, 1}, Qt::TopEdge | Qt::RightEdge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.at.x()).arg(c.at.y()).toStdString());
    EXPECT_EQ(MainWindow::edgesAt(c.at, size), c.edges);
  }
}

TEST(MainWindow, NewContentReplacesAndDeletesTheOld) {
  MainWindow window;
  QPointer<QWidget> first = new QLabel("first");
  window.setContent(first);
  EXPECT_EQ(first->parentWidget(), &window);
  auto* second = new QLabel("second");
  window.setContent(second);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(window.content(), second);
}

// A shown main window whose content carries the window buttons, as the frame's does.
struct WindowWithButtons {
  MainWindow window;
  WindowWithButtons() {
    auto* content = new QWidget;
    new WindowButtons(content);
    window.setContent(content);
    window.resize(980, 660);
    window.show();
  }
};

TEST(WindowButtons, MinimiseZoomAndCloseActOnTheirWindow) {
  WindowWithButtons shown;
  MainWindow& window = shown.window;
  auto button = [&](const char* name) { return window.findChild<QAbstractButton*>(name); };
  ASSERT_TRUE(button("zoomWindowButton") && button("minimizeWindowButton") && button("closeWindowButton"));

  QTest::mouseClick(button("zoomWindowButton"), Qt::LeftButton);
  EXPECT_TRUE(window.isMaximized());
  QTest::mouseClick(button("zoomWindowButton"), Qt::LeftButton);
  EXPECT_FALSE(window.isMaximized());

  QTest::mouseClick(button("minimizeWindowButton"), Qt::LeftButton);
  EXPECT_TRUE(window.isMinimized());
  window.showNormal();

  QTest::mouseClick(button("closeWindowButton"), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
}

using WindowButtonsFocus = UiKitTest;

TEST_F(WindowButtonsFocus, TabShowsTheFocusOnEachButton) {
  WindowButtons buttons;
  ASSERT_TRUE(shownActive(buttons));
  for (const char* name : {"minimizeWindowButton", "zoomWindowButton", "closeWindowButton"}) {
    SCOPED_TRACE(name);
    auto* button = buttons.findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << "Tab reaches it";
    EXPECT_GE(pixelsChangedByFocus(buttons, *button, Qt::TabFocusReason), 60);
  }
}

TEST(WindowButtons, ScreenReadersHearWhatEachButtonWillDo) {
  WindowWithButtons shown;
  MainWindow& window = shown.window;
  const auto accessible = [&](const char* name) {
    return QAccessible::queryAccessibleInterface(window.findChild<QAbstractButton*>(name));
  };
  for (const auto& [object, name] :
       {std::pair{"minimizeWindowButton", "Minimize"}, std::pair{"zoomWindowButton", "Maximize"},
        std::pair{"closeWindowButton", "Close"}}) {
    SCOPED_TRACE(object);
    ASSERT_NE(accessible(object), nullptr);
    EXPECT_EQ(accessible(object)->role(), QAccessible::Button);
    EXPECT_EQ(accessible(object)->text(QAccessible::Name), name);
  }

  testing::AccessibilityRecorder events;
  auto* zoom = window.findChild<QAbstractButton*>("zoomWindowButton");
  QTest::mouseClick(zoom, Qt::LeftButton);
  ASSERT_TRUE(window.isMaximized());
  EXPECT_EQ(accessible("zoomWindowButton")->text(QAccessible::Name), "Restore");
  EXPECT_EQ(zoom->toolTip(), "Restore");
  const auto renamed = events.about(zoom, QAccessible::NameChanged);
  ASSERT_FALSE(renamed.empty());
  EXPECT_EQ(renamed.back().name, "Restore");

  // Pressed through the interface, as a screen reader does.
  accessible("zoomWindowButton")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized(); }));
  EXPECT_EQ(accessible("zoomWindowButton")->text(QAccessible::Name), "Maximize");
}

TEST(MainWindow, DoubleClickOnTheEmptyTopStripZooms) {
  MainWindow window;
  window.setContent(new QWidget);
  window.resize(980, 660);
  window.show();
  QTest::mouseDClick(window.content(), Qt::LeftButton, {}, QPoint(400, 20));
  EXPECT_TRUE(window.isMaximized());
  QTest::mouseDClick(window.content(), Qt::LeftButton, {}, QPoint(400, 200));  // below the strip
  EXPECT_TRUE(window.isMaximized());
}

}  // namespace
}  // namespace kestrow::platform
