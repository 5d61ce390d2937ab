// A click on a button of a navigator, at the middle of where the navigator draws it, as a user's.
#pragma once

#include "platform/vcl/MessageQueue.h"
#include "toolkit/editors/cxNavigator.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vgtest {

// The button of the index (0 first, 1 page back, 2 prior, 3 next, 4 page on, 5 last, 6 insert,
// 7 append, 8 delete, 10 post, 11 cancel).
inline void ClickNavigatorButton(cx::TcxNavigator* navigator, int index)
{
    cx::TcxNavigatorViewInfo* vi = navigator->ViewInfo();
    vi->Calculate();
    for (int i = 0; i < vi->Count(); ++i)
        if (vi->ButtonViewInfos(i)->NavButton->ButtonIndex() == index) {
            const TRect b = vi->ButtonViewInfos(i)->ButtonBounds;
            QTest::mouseClick(navigator->Peer(), Qt::LeftButton, Qt::NoModifier,
                              QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
            vcl::DrainPostedMessages();
            return;
        }
    ADD_FAILURE() << "no navigator button " << index;
}

} // namespace vgtest
