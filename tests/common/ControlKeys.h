#pragma once
// Keys given to a control's own window, whichever widget has the focus: for the tests of what a
// control does with a key it is sent.
#include "platform/vcl/Controls.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Peer.h"

#include <QString>
#include <QTest>

// A key pressed and released at the control's own window, and the messages it posted handled.
inline void KeyToControl(TWinControl* c, Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(c->Peer(), key, m);
    vcl::DrainPostedMessages();
}

// A text (UTF-8) typed at the control's own window, a key a character, and the messages it
// posted handled.
inline void TypeToControl(TWinControl* c, const char* text)
{
    QTest::keyClicks(c->Peer(), QString::fromUtf8(text));
    vcl::DrainPostedMessages();
}
