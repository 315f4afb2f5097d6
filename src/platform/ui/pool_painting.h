#pragma once

#include <functional>

namespace kestrow::platform {

// Runs `paint`, which draws into images only (no widgets, pixmaps or text), as one task of Qt's
// global thread pool and waits for it. Qt's raster engine hands each fill of more than about a
// hundred spans to that pool in pieces, unless the painting thread is one of the pool's own: a
// ring of sixty segments drawn on the window's thread wakes the pool for each large fill, drawn
// here it wakes it once. Called on a pool thread, it paints there and then.
void paintAsOnePoolTask(const std::function<void()>& paint);

}  // namespace kestrow::platform
