/*
 * Builds colours from ARGB, or from hue, chroma and tone via the solver, whose result is measured
 * again so the stored coordinates match it.
 */
#include "platform/ui/colour/hct.h"

#include "platform/ui/colour/cam16.h"
#include "platform/ui/colour/colour_math.h"
#include "platform/ui/colour/hct_solver.h"

namespace kestrow::platform {

Hct Hct::fromArgb(std::uint32_t argb) {
  const Cam16 cam = Cam16::fromArgb(argb);
  return Hct(cam.hue(), cam.chroma(), lstarFromArgb(argb), argb);
}

Hct Hct::from(double hue, double chroma, double tone) {
  return fromArgb(HctSolver::solveToArgb(hue, chroma, tone));
}

}  // namespace kestrow::platform
