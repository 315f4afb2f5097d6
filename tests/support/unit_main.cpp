#include <gtest/gtest.h>

#include <QCoreApplication>

// Unit tests need an event loop (queued events, timers, coroutines) but never a display.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
