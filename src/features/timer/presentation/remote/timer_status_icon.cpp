#include "features/timer/presentation/remote/timer_status_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "core/services/audio_service.h"
#include "core/utils/time_formatter.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "features/timer/presentation/remote/timer_remote.h"
#include "features/timer/presentation/steering/session_steering.h"
#include "features/timer/presentation/widgets/circular_progress_timer.h"
#include "platform/ui/pool_painting.h"

namespace kestrow {

namespace {

// The ring in the panel keeps the window's colours: the track's dark grey and the phase colour.
// Neither reads on every panel (the track vanishes on a dark one, the light phase colours on a
// light one), so each is edged in what sets it off where it would vanish: the track in a light
// grey, the phase colour's marks in the track's dark grey. On a panel of any shade, the stroke or
// its edge then stands at least 3:1 against it.
constexpr QRgb trackEdgeColour = 0xFFC4C6CF;
constexpr QRgb markEdgeColour = CircularProgressTimer::trackColour;

}  // namespace

TimerStatusIcon::TimerStatusIcon(std::shared_ptr<TimerBloc> timer, std::shared_ptr<TimerRemote> remote,
                                 platform::StatusIcon& icon, std::function<void()> showWindow,
                                 std::function<void()> quit)
    : _timer(std::move(timer)),
      _remote(std::move(remote)),
      _icon(icon),
      _showWindow(std::move(showWindow)),
      _quit(std::move(quit)) {
  _icon.setHandlers(
      [this] {
        if (_showWindow) _showWindow();
      },
      [this](int id) {
        switch (id) {
          case TimerStatusIcon::showWindow:
            if (_showWindow) _showWindow();
            break;
          // The menu offers each entry only where it applies; one chosen just as the session changed
          // is refused by the remote and changes nothing, which needs no word.
          case pauseOrResume:
            if (_timer->state().status == TimerStatus::paused) {
              _remote->resume();
            } else {
              _remote->pause();
            }
            break;
          case stopAlarm:
            _remote->stopAlarm();
            break;
          case stopSession:
            _remote->stop();
            break;
          case skipPhase:
          case extendPhase:
          case startNext:
            if (const auto& steering = _timer->steering()) {
              if (id == skipPhase) steering->skip();
              if (id == extendPhase) steering->extend(longExtensionMinutes);
              if (id == startNext) steering->startNext();
            }
            break;
          case TimerStatusIcon::quit:
            if (_quit) _quit();
            break;
          default:
            break;
        }
      });
  _states = _timer->subscribe([this](const TimerState& state) { _show(state); });
  if (const auto& audio = _timer->audioService()) {
    _ringing = audio->isRinging();
    _bell = audio->watchRinging([this](bool ringing) {
      _ringing = ringing;
      _show(_timer->state());
    });
  }
  _show(_timer->state());
}

// The icon is borrowed and its handlers hold this; emptying them keeps a later click from reaching
// a destroyed object.
TimerStatusIcon::~TimerStatusIcon() { _icon.setHandlers({}, {}); }

QString TimerStatusIcon::titleOf(const TimerState& state, bool waiting) {
  const bool onBreak = state.currentPhaseType() == SessionPhaseType::breakTime;
  const QString phase = state.currentPhaseIsLongBreak() ? QStringLiteral("long break")
                        : onBreak                       ? QStringLiteral("break")
                                                        : QStringLiteral("focus");
  if (waiting && state.hasActivePhase()) return QStringLiteral("Waiting for you, %1 next").arg(phase);
  if (state.status == TimerStatus::paused && state.awayPause) return QStringLiteral("Focus paused while you were away");
  switch (state.status) {
    case TimerStatus::initial:
      return {};
    case TimerStatus::completed:
      return QStringLiteral("Session complete");
    case TimerStatus::paused:
      return QStringLiteral("Paused, %1, %2 left")
          .arg(phase, QString::fromStdString(formatMinutesSeconds(state.remainingSeconds)));
    case TimerStatus::running:
      break;
  }
  // As the ring reads it: whole minutes from ten minutes on, minutes and seconds below.
  const QString shown = QString::fromStdString(formatSecondsDynamic(state.remainingSeconds));
  return QStringLiteral("%1, %2 left")
      .arg(phase.left(1).toUpper() + phase.mid(1),
           shown.contains(QLatin1Char(':')) ? shown : shown + QStringLiteral(" min"));
}

TimerStatusIcon::Look TimerStatusIcon::lookOf(const TimerState& state) {
  Look look;
  // At rest and on completion the phase keeps its default, focus, so a finished session looks the
  // same whichever phase came last.
  look.status = state.status;
  if (state.status == TimerStatus::running || state.status == TimerStatus::paused) {
    look.phase = state.currentPhaseType() == SessionPhaseType::breakTime ? SessionPhaseType::breakTime
                                                                        : SessionPhaseType::focus;
    // Nothing is drawn with this painter; it is asked for its segment count so that the icon and
    // the window's ring agree. With 60 segments, a phase of 1500 seconds changes the look about
    // every 25 seconds.
    const SegmentedCircularProgressPainter ring{
        CircularProgressTimer::progressOf(state.remainingSeconds, state.currentPhaseTotalSeconds), {}, {}, 0};
    look.filledSegments = ring.filledSegments();
  } else if (state.status == TimerStatus::completed) {
    look.filledSegments = SegmentedCircularProgressPainter::segmentCount;
  }
  return look;
}

QImage TimerStatusIcon::paint(const Look& look, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double side = size;
  const double stroke = std::max(2.0, side * 0.15);
  // The edge on either side of every stroke: a whole pixel at the smallest size, so that it is
  // drawn solid rather than smeared.
  const double edge = std::max(1.0, side * 0.05);
  const double inset = edge + stroke / 2;
  const QRectF ring(inset, inset, side - 2 * inset, side - 2 * inset);
  const QColor colour = CircularProgressTimer::phaseColourOf(look.phase);
  const QColor trackEdge = QColor::fromRgba(trackEdgeColour);
  const QColor markEdge = QColor::fromRgba(markEdgeColour);
  // Each stroke goes twice: first wider in its edge colour, then itself on top.
  const auto edged = [&](const QColor& itsEdge, const QColor& itself, double width, Qt::PenCapStyle cap,
                         const auto& draw) {
    painter.setPen(QPen(itsEdge, width + 2 * edge, Qt::SolidLine, cap, Qt::RoundJoin));
    draw();
    painter.setPen(QPen(itself, width, Qt::SolidLine, cap, Qt::RoundJoin));
    draw();
  };

  edged(trackEdge, QColor::fromRgba(CircularProgressTimer::trackColour), stroke, Qt::FlatCap,
        [&] { painter.drawEllipse(ring); });
  const int filled = std::clamp(look.filledSegments, 0, SegmentedCircularProgressPainter::segmentCount);
  if (filled == SegmentedCircularProgressPainter::segmentCount) {
    edged(markEdge, colour, stroke, Qt::FlatCap, [&] { painter.drawEllipse(ring); });
  } else if (filled > 0) {
    // Clockwise from twelve o'clock, as the window's ring fills.
    const int span = -static_cast<int>(std::lround(360.0 * 16 * filled / SegmentedCircularProgressPainter::segmentCount));
    edged(markEdge, colour, stroke, Qt::RoundCap, [&] { painter.drawArc(ring, 90 * 16, span); });
  }

  const QPointF centre(side / 2, side / 2);
  if (look.status == TimerStatus::paused) {
    // The pause mark: two bars inside the ring, on one edge of the dark grey.
    const double barWidth = std::max(1.5, side * 0.12);
    const double barHeight = side * 0.36;
    const double gap = std::max(1.0, side * 0.08);
    const QRectF left(centre.x() - gap / 2 - barWidth, centre.y() - barHeight / 2, barWidth, barHeight);
    const QRectF right(centre.x() + gap / 2, centre.y() - barHeight / 2, barWidth, barHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(markEdge);
    painter.drawRect(left.united(right).adjusted(-edge, -edge, edge, edge));
    painter.setBrush(colour);
    painter.drawRect(left);
    painter.drawRect(right);
  } else if (look.status == TimerStatus::completed) {
    QPainterPath tick;
    tick.moveTo(side * 0.33, side * 0.51);
    tick.lineTo(side * 0.45, side * 0.63);
    tick.lineTo(side * 0.68, side * 0.38);
    painter.setBrush(Qt::NoBrush);
    edged(markEdge, colour, std::max(1.5, side * 0.1), Qt::RoundCap, [&] { painter.drawPath(tick); });
  }
  return image;
}

QList<QImage> TimerStatusIcon::paintAllSizes(const Look& look) {
  // Repainted at every filled segment; as one pool task the seven sizes wake Qt's pool once
  // instead of some fifty times.
  QList<QImage> sizes;
  // The task fills sizes by reference, so it has to be finished when this call returns.
  platform::paintAsOnePoolTask([&] {
    for (const int size : iconSizes) sizes.append(paint(look, size));
  });
  return sizes;
}

QList<platform::StatusMenuEntry> TimerStatusIcon::menuOf(TimerStatus status, bool ringing, StatusMenuSteering steering) {
  const bool active = status == TimerStatus::running || status == TimerStatus::paused;
  const bool waiting = active && steering.offered && steering.waiting;
  QList<platform::StatusMenuEntry> entries{
      {showWindow, QStringLiteral("Show Kestrow")},
      {pauseOrResume, status == TimerStatus::paused ? QStringLiteral("Resume session") : QStringLiteral("Pause session"),
       true, active && !waiting},
  };
  // Kept in the menu whenever the timer can be steered, shown where they apply: a host hears of a
  // change of what shows, never of a menu of another shape.
  if (steering.offered) {
    entries.append({startNext, startNextLabel(steering.phase), true, waiting});
    entries.append({skipPhase, skipPhaseLabel, true, active && !waiting});
    entries.append({extendPhase, extendPhaseLabel, true, active && !waiting});
  }
  entries.append({
      {stopAlarm, QStringLiteral("Stop alarm"), true, ringing},
      {firstSeparator, {}, true, true, true},
      {stopSession, QStringLiteral("Stop session"), status != TimerStatus::initial},
      {secondSeparator, {}, true, true, true},
      {quit, QStringLiteral("Quit")},
  });
  return entries;
}

void TimerStatusIcon::_show(const TimerState& state) {
  if (state.status == TimerStatus::initial) {
    _icon.setShown(false);
    return;
  }
  const bool waiting = waitsForPerson(state);
  _icon.setTitle(titleOf(state, waiting));
  const Look look = lookOf(state);
  if (look != _drawn) {
    _drawn = look;
    _icon.setIcon([look] { return paintAllSizes(look); });
  }
  _icon.setMenu(menuOf(state.status, _ringing,
                       {.offered = _timer->steering() != nullptr, .waiting = waiting, .phase = state.currentPhaseType()}));
  _icon.setShown(true);
}

}  // namespace kestrow
