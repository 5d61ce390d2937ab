#pragma once
// Keeps a window's painting out of the way of the line: a repaint that would still be running
// when a reply is due waits until just after it has left. (A repaint of the whole window takes
// milliseconds; the reply must leave on its moment.)
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

// Work of about `room` started at `now` would still run when the line needs the event loop at
// `due`: how long to put it off (until just after that moment); nothing when it may run now. A
// moment already past by less than `room` counts too (the loop is late for it).
std::optional<std::chrono::milliseconds> HoldOff(std::optional<std::chrono::steady_clock::time_point> due,
                                                 std::chrono::steady_clock::duration room,
                                                 std::chrono::steady_clock::time_point now);

class TPaintGuard : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    // What a repaint of the window may take.
    static constexpr std::chrono::milliseconds PaintRoom{10};

    // Watches `window` (a top-level widget) for as long as both live.
    TPaintGuard(QWidget* window, std::function<std::optional<Clock::time_point>()> nextDeadline);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<std::optional<Clock::time_point>()> nextDeadline_;
    QTimer retry_;
};
