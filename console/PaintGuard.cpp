/*
 * Puts off a window's repaints that would overlap a moment the event loop is needed for. The event
 * filter sees the window's UpdateRequest first, asks HoldOff for a wait and, when there is one,
 * swallows the request; a timer later posts a fresh one, which passes the same check.
 */
#include "console/PaintGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

std::optional<std::chrono::milliseconds> HoldOff(std::optional<std::chrono::steady_clock::time_point> due,
                                                 std::chrono::steady_clock::duration room,
                                                 std::chrono::steady_clock::time_point now)
{
    if (!due || *due <= now - room || *due - now >= room)
        return std::nullopt;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - now);
    // With a room of 10 ms, a moment 4 ms ahead gives 4 + 2 = 6 ms; one 3 ms past gives 0 + 2 = 2
    // ms.
    return std::max(left, std::chrono::milliseconds(0)) + std::chrono::milliseconds(2);
}

TPaintGuard::TPaintGuard(QWidget* window, std::function<std::optional<Clock::time_point>()> nextDeadline)
    : QObject(window), window_(window), nextDeadline_(std::move(nextDeadline))
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] {
        QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
    window_->installEventFilter(this);
}

bool TPaintGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::UpdateRequest || !nextDeadline_)
        return false;
    const auto wait = HoldOff(nextDeadline_(), PaintRoom, Clock::now());
    if (!wait)
        return false;
    // The window keeps what is to be repainted and asks no more until it has painted: ask again
    // once the reply has left.
    if (!retry_.isActive())
        retry_.start(*wait);
    return true;
}
