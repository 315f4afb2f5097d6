#pragma once

class QAbstractScrollArea;

namespace kestrow::platform {

// Draws the scroll bars of `area` in the theme's dark style: a slim rounded thumb in the outline
// colour (lighter under the pointer or while dragged) on no track, without arrow buttons. Qt's
// own bars are light grey, which a dark window would show whenever it is too small for its page.
void applyScrollBarStyle(QAbstractScrollArea* area);

}  // namespace kestrow::platform
