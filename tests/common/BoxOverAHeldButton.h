#pragma once
// A warning box a handler shows while the user may still hold the left button (on a spin button,
// on a drop-down's button): the user lets go over the box, then answers it with Return.
#include "platform/vcl/Dialogs.h"
#include "tests/common/ModalAnswer.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <string>

namespace testmodal {

// Shows the warning "串口已断开" modally and plays the user's answer over it; what MessageDlg
// answers. `what` names the box in a failure, which stands at the caller's line.
inline int WarningAnsweredOverAHeldButton(std::string what, const char* file = __builtin_FILE(),
                                          int line = __builtin_LINE())
{
    TModalAnswer answer(std::move(what), file, line);
    answer.Then([](QWidget* box) {
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(box->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    });
    answer.Then([](QWidget* box) { KeyInBox(box, Qt::Key_Return); });
    return MessageDlg("串口已断开", mtWarning, TMsgDlgButtons{mbOK}, 0);
}

} // namespace testmodal
