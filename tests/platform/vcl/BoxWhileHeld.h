#pragma once
// A warning box opened while a mouse button is held, ours or Qt's, that answers itself once it
// stands: the tables of presses and drags that a box interrupts.
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Peer.h"
#include "tests/common/ModalAnswer.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <functional>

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

// The box opened mid-press as the tables open it: Show puts it over the form, lets go of the held
// button (on the box, unless `LetGo` says otherwise) and notes who held the mouse at that moment.
struct TBoxWhileHeld {
    explicit TBoxWhileHeld(TForm* form) : form(form) {}

    void Show(bool qtBox)
    {
        shown = true;
        ShowBoxReleasingOnIt(form, qtBox, [this](QWindow* box) {
            heldWhileShown = GetCapture();
            LetGo(box);
        });
    }
    // Before the next press.
    void Reset()
    {
        shown = false;
        heldWhileShown = nullptr;
    }
    // It was shown and is gone again: no modal loop, ours or Qt's, still stands.
    bool OpenedAndClosed() const { return shown && !QApplication::activeModalWidget() && Application->ModalLevel() == 0; }

    TForm* form;
    std::function<void(QWindow* box)> LetGo = [](QWindow* box) { QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(5, 5)); };
    bool shown = false;
    HWND heldWhileShown = nullptr;
};
