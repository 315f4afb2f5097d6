#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/private_home.h"

// Unit tests need an event loop (queued events, timers, coroutines) but never a display.
int main(int argc, char* argv[]) {
  const kestrow::testing::PrivateHome home;
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
