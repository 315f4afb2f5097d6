#include "platform/ui/pool_painting.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <stdexcept>

namespace kestrow::platform {
namespace {

bool onAPoolThread() { return QThreadPool::globalInstance()->contains(QThread::currentThread()); }

// The drawing happens on one of the pool's threads, is finished when the call returns, and is the
// same as drawn on the calling thread; called from a pool thread, it is not queued behind itself.
TEST(PoolPainting, PaintsOnAPoolThreadAndIsDoneOnReturn) {
  ASSERT_FALSE(onAPoolThread());
  const auto draw = [](QImage& image) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::blue, 30));
    painter.drawEllipse(QRectF(20, 20, 360, 360));
  };
  QImage here(400, 400, QImage::Format_ARGB32_Premultiplied);
  here.fill(Qt::transparent);
  draw(here);

  QImage pooled(400, 400, QImage::Format_ARGB32_Premultiplied);
  pooled.fill(Qt::transparent);
  bool pooledThread = false;
  bool nestedInline = false;
  paintAsOnePoolTask([&] {
    pooledThread = onAPoolThread();
    const QThread* outer = QThread::currentThread();
    paintAsOnePoolTask([&] { nestedInline = QThread::currentThread() == outer; });
    draw(pooled);
  });
  EXPECT_TRUE(pooledThread);
  EXPECT_TRUE(nestedInline);
  EXPECT_EQ(pooled, here);
}

// A failure on the pool's thread reaches the caller instead of ending the program or leaving the
// caller waiting.
TEST(PoolPainting, AFailureReachesTheCaller) {
  EXPECT_THROW(paintAsOnePoolTask([] { throw std::runtime_error("no memory for the image"); }),
               std::runtime_error);
  bool painted = false;
  paintAsOnePoolTask([&] { painted = true; });
  EXPECT_TRUE(painted) << "the pool still takes work after a failure";
}

}  // namespace
}  // namespace kestrow::platform
