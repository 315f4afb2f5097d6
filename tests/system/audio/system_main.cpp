#include <gtest/gtest.h>

#include <QCoreApplication>

// The sound tests need an event loop for the player, and no display.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
