#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "platform/window/main_window.h"
#include "platform/window/window_buttons.h"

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

TEST(WindowButtons, MinimiseZoomAndCloseActOnTheirWindow) {
  MainWindow window;
  auto* content = new QWidget;
  new WindowButtons(content);
  window.setContent(content);
  window.resize(980, 660);
  window.show();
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
