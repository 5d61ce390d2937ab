#pragma once
// Mouse gestures as a user makes them. Qt's test library keeps the buttons it pressed in a state
// of its own, and every move it sends while one is held is a drag: a gesture that ends with a
// button still held there turns the next test's hovering into dragging.
#include "platform/vcl/Controls.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Peer.h"
#include "platform/vcl/SystemFacade.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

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

// A click at the middle of `rect` (in the control's client coordinates: a button an editor draws),
// the fixed system's pointer put there first, as the hand holds it: that pointer does not follow
// Qt's events, and hover tracking that found it elsewhere would end the press before its release.
// What the press posts runs before the release, as between a user's press and release.
inline void ClickHeld(TWinControl* control, const TRect& rect)
{
    auto* fixed = dynamic_cast<vcl::FixedSystemFacade*>(&vcl::System());
    ASSERT_NE(fixed, nullptr) << "a held click puts the fixed system's pointer, and no fixed system is installed";
    const QPoint at(rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2);
    fixed->cursor = control->ClientToScreen(TPoint{at.x(), at.y()});
    QTest::mousePress(control->Peer(), Qt::LeftButton, Qt::NoModifier, at);
    vcl::DrainPostedMessages();
    QTest::mouseRelease(control->Peer(), Qt::LeftButton, Qt::NoModifier, at);
    vcl::DrainPostedMessages();
}

}  // namespace testmouse
