#pragma once

#include <QColor>
#include <QImage>

namespace kestrow {

// The soft glow behind the countdown ring: a disc of 0.9 × the ring's size grown by 10 px, blurred
// as a shadow with a 35 px radius is, in `colour` at full opacity (the pulse sets the opacity it is
// drawn with). Everything beyond the blur is transparent.

// How far the glow reaches beyond a ring of `ringSize` on every side, in device-independent pixels.
int ringGlowMargin(double ringSize);

// The glow for a ring of `ringSize`, as a square of the ring plus its margin on every side, in
// pixels of `devicePixelRatio` (the image carries that ratio). Null when there is nothing to draw.
QImage ringGlowImage(double ringSize, const QColor& colour, double devicePixelRatio);

}  // namespace kestrow
