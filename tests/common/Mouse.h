#pragma once
// Mouse gestures as a user makes them. Qt's test library keeps the buttons it pressed in a state
// of its own, and every move it sends while one is held is a drag: a gesture that ends with a
// button still held there turns the next test's hovering into dragging.
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <functional>

namespace testmouse {

// A double click: press, release, the second press (which the test library sends as the double
// click itself) and its release. QTest::mouseDClick alone leaves the button held. When the widget
// is gone after the second press (a double click that closes what it was made in), the release
// has no widget to go to and only the button's state is let go. `goOn`, when given, says after
// the first click whether the second comes (a test whose subject the first click freed).
inline void DoubleClick(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers mods = Qt::NoModifier, const std::function<bool()>& goOn = {})
{
    const QPointer<QWidget> alive = w;
    QTest::mouseClick(w, button, mods, at);
    if (alive && goOn && !goOn())
        return;
    if (alive)
        QTest::mouseDClick(alive, button, mods, at);
    if (alive)
        QTest::mouseRelease(alive, button, mods, at);
    else
        QTestPrivate::qtestMouseButtons.setFlag(button, false);
}

}  // namespace testmouse
