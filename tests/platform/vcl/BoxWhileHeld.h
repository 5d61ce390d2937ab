#pragma once
// A warning box opened while a mouse button is held, ours or Qt's, that answers itself once it
// stands: the tables of presses and drags that a box interrupts.
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Peer.h"
#include "tests/common/ModalAnswer.h"

#include <QMessageBox>
#include <QTest>
#include <QWindow>

// Shows the box over `form` and answers it once it stands; `release` is handed the box's window
// first, so that a test can let go of a held button on the box itself.
template <typename Release>
void ShowBoxReleasingOnIt(TForm* form, bool qtBox, const Release& release)
{
    if (qtBox) {
        QMessageBox box(QMessageBox::Warning, "电表", "串口已断开", QMessageBox::Ok, form->Peer());
        const testmodal::TModalAnswer answer("Qt's box", [&] {
            release(box.windowHandle());
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        box.exec();
        return;
    }
    TForm* box = CreateMessageDialog("串口已断开", mtWarning, TMsgDlgButtons{mbOK});
    const testmodal::TModalAnswer answer("our box", [&, box] {
        release(box->Peer()->windowHandle());
        box->SetModalResult(mrOk);
    });
    ShowMessageDialog(box);
}
