#include <gtest/gtest.h>

#include <QApplication>

#include "support/private_home.h"

// Widget tests render offscreen, so they run the same with or without a display.
int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const kestrow::testing::PrivateHome home;
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
