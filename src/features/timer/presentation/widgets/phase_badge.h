#pragma once

#include <QColor>
#include <QString>

#include "features/timer/domain/entities/session_phase.h"

class QPainter;

namespace kestrow {

struct RingLayout;

// "BREAK Phase" for a break ("LONG BREAK Phase" for a long one), "FOCUS Session" for anything else.
QString phaseBadgeLabel(SessionPhaseType phaseType, bool longBreak = false);

// The badge naming the phase where `layout` puts it: a pale pill in the phase colour holding an
// icon (a coffee cup for a break, a dot in a focus frame otherwise) and the label. In two parts:
// the shapes, which may be drawn on any thread, and the label over them, which uses the fonts of
// the window's thread.
void paintPhaseBadgeShapes(QPainter& painter, const RingLayout& layout, SessionPhaseType phaseType,
                           const QColor& colour);
void paintPhaseBadgeText(QPainter& painter, const RingLayout& layout, const QColor& colour);

}  // namespace kestrow
