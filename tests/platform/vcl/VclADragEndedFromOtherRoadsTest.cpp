// A drag the user holds still while the program's other roads reach it: a worker thread's call
// handed to the main thread frees the drag's object or the control it carries, and the Escape that
// ends the drag is one a shortcut or a form's key preview would also answer, or comes through an
// input method. The drag ends once, the program hears its end once, and a key that ended it is
// spent by it.
#include "DragScene.h"
#include "HandedCall.h"
#include "VclTestSupport.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace dragendedfromotherroads {

using Handing = handedcall::HandingCall;

class ADragEndedFromOtherRoads : public ::testing::Test, public VclFixture {};

// The drag held over the target, its three controls tab stops.
struct Scene : dragscene::Scene {
    Scene()
    {
        for (dragscene::Box* b : {source, other, target})
            b->TabStop = true;
    }
    // The drag's object, made at the start, shows `images`.
    void ShowImages(TDragImageList* images)
    {
        source->OnStartDrag = [this, images](rtl::TObject*, TDragObject*& object) {
            auto* o = new Imaged(source);
            o->images = images;
            made = o;
            object = o;
        };
    }

private:
    struct Imaged : TDragControlObject {
        using TDragControlObject::TDragControlObject;
        TDragImageList* images = nullptr;
        TDragImageList* GetDragImages() override { return images; }
    };
};

// A worker's call, handed to the main thread while the user holds the drag still, frees what the
// drag stands on: the program's object, or the control it carries. As with a timer of the
// program's: the drag is over at once, the source hears its end after the call and once, the
// capture and the cursor come back, and the release drops nothing.
TEST_F(ADragEndedFromOtherRoads, WhatTheDragStandsOnFreedByAWorkersHandedCall)
{
    for (const bool theObject : {true, false}) {
        SCOPED_TRACE(theObject ? "the object" : "the control it carries");
        Scene s;
        if (!theObject)
            s.carried = s.other;
        ASSERT_TRUE(s.DragOverTheTarget());
        bool draggingAfter = true;
        std::size_t endsInTheCall = 99;
        bool called = false;
        Handing worker([&] {
            if (theObject) {
                s.FreeTheObject();
            } else {
                s.other->Free();
            }
            draggingAfter = s.source->Dragging() || Mouse->IsDragging();
            endsInTheCall = s.ends.size();
            called = true;
        });
        worker.Start();
        ASSERT_TRUE(SpinUntil([&] { return called; })) << "the worker's call never ran";
        worker.WaitFor();
        EXPECT_FALSE(draggingAfter);
        EXPECT_EQ(endsInTheCall, 0u) << "the source heard its end inside the handed call";
        EXPECT_TRUE(SpinUntil([&] { return !s.ends.empty(); })) << "the drag's end never ran";
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(Screen->Cursor(), crDefault);
        QTest::mouseMove(s.form->Peer(), QPoint(230, 34));
        s.Release();
        Settle();
        EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{nullptr});
        EXPECT_TRUE(s.dropped.empty());
    }
}

// Escape typed while the drag runs, where the program would also answer it: the focused control's
// popup menu has an item with Escape as its shortcut, the form previews keys, the focused control
// counts its keys. The drag ends as a cancel, and the keystroke that ended it (press and release)
// reaches none of them.
TEST_F(ADragEndedFromOtherRoads, TheEscapeThatEndsADragReachesNoShortcutNorKeyHandler)
{
    Scene s;
    auto* menu = new TPopupMenu(s.form);
    auto* item = new TMenuItem(menu);
    item->ShortCut = ShortCut(VK_ESCAPE, {});
    int shortcutRan = 0, formKeys = 0, sourceKeys = 0;
    item->OnClick = [&](rtl::TObject*) { ++shortcutRan; };
    menu->Items()->Add(item);
    s.source->SetPopupMenu(menu);
    s.form->KeyPreview = true;
    s.form->OnKeyDown = [&](rtl::TObject*, std::uint16_t& key, TShiftState) { formKeys += key == VK_ESCAPE; };
    s.source->OnKeyDown = [&](rtl::TObject*, std::uint16_t& key, TShiftState) { sourceKeys += key == VK_ESCAPE; };
    ASSERT_TRUE(s.DragOverTheTarget());
    QWidget* focused = s.source->Peer();
    ASSERT_TRUE(focused->hasFocus() || QApplication::focusWidget() == focused);
    QTest::keyClick(focused, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(s.source->Dragging());
    EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{nullptr});
    EXPECT_EQ(shortcutRan, 0) << "the Escape that ended the drag ran the shortcut";
    EXPECT_EQ(formKeys, 0) << "the form's key preview heard the Escape that ended the drag";
    EXPECT_EQ(sourceKeys, 0) << "the focused control heard the Escape that ended the drag";
    // A fresh Escape after the drag is the program's again.
    QTest::keyClick(focused, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(shortcutRan + formKeys + sourceKeys > 0, true) << "a fresh Escape reached nobody";
}

// An input method works while the drag runs: a composition begun and cancelled (the Escape a user
// gives an input method goes to it, not to the window), then a committed ideograph. Neither is a
// key: the drag goes on, and its drop lands on the target once.
TEST_F(ADragEndedFromOtherRoads, AnInputMethodsWorkDuringADragEndsNothing)
{
    Scene s;
    ASSERT_TRUE(s.DragOverTheTarget());
    QWidget* focused = s.source->Peer();
    {
        QInputMethodEvent preedit("dian", {});
        QCoreApplication::sendEvent(focused, &preedit);
        QInputMethodEvent cancel;
        QCoreApplication::sendEvent(focused, &cancel);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("电"));
        QCoreApplication::sendEvent(focused, &commit);
    }
    Settle();
    EXPECT_TRUE(s.source->Dragging()) << "the input method's work ended the drag";
    QTest::mouseMove(s.form->Peer(), QPoint(230, 34));
    s.Release();
    Settle();
    EXPECT_EQ(s.dropped, std::vector<rtl::TObject*>{s.source});
    EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{s.target});
}

// A box of ours that a window timer of the program's opens while the user holds the drag over a
// target that accepts, or one a worker's handed call opens: the box takes the mouse, the drag ends
// there as a cancel (the source told once, with no target), and the release, made on the box,
// drops nothing.
TEST_F(ADragEndedFromOtherRoads, ABoxATimerOrAHandedCallOpensDuringADragEndsIt)
{
    for (const bool byATimer : {true, false}) {
        SCOPED_TRACE(byATimer ? "a window timer" : "a handed call");
        Scene s;
        ASSERT_TRUE(s.DragOverTheTarget());
        bool draggingInTheBox = true, answered = false;
        const auto openTheBox = [&] {
            TForm* box = CreateMessageDialog("电表已断开", mtInformation, TMsgDlgButtons{mbOK});
            QTimer::singleShot(0, QCoreApplication::instance(), [&, box] {
                draggingInTheBox = s.source->Dragging();
                QTest::mouseRelease(box->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
                box->SetModalResult(mrOk);
            });
            ShowMessageDialog(box);
            answered = true;
        };
        if (byATimer) {
            auto* timer = new TTimer(s.form);
            timer->SetInterval(1);
            timer->SetOnTimer([timer, openTheBox](rtl::TObject*) {
                timer->SetEnabled(false);
                openTheBox();
            });
            ASSERT_TRUE(SpinUntil([&] { return answered; })) << "the box never closed";
        } else {
            Handing worker(openTheBox);
            worker.Start();
            ASSERT_TRUE(SpinUntil([&] { return answered; })) << "the box never closed";
            worker.WaitFor();
        }
        Settle();
        EXPECT_FALSE(draggingInTheBox) << "the drag went on under the box";
        EXPECT_FALSE(s.source->Dragging());
        EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{nullptr});
        EXPECT_TRUE(s.dropped.empty());
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
}

// The program begins a drag (BeginDrag from a timer of Qt's) while a box stands over the source's
// form: a box of ours, or a modal dialog of Qt's, which blocks the form without disabling it. The
// source cannot hold the mouse: the drag ends at once as a cancel, the source told once with no
// target, and the capture is not taken.
TEST_F(ADragEndedFromOtherRoads, ADragBegunUnderAModalBoxEndsAtOnce)
{
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours ? "a box of ours" : "a dialog of Qt's");
        Scene s;
        ASSERT_TRUE(Activate(s.form));
        bool dragging = true, begun = false;
        HWND captured = nullptr;
        const auto begin = [&] {
            s.source->BeginDrag(true);
            dragging = s.source->Dragging();
            captured = GetCapture();
            begun = true;
        };
        if (ours) {
            auto* box = new TForm(nullptr);
            box->SetBounds(120, 120, 120, 60);
            QTimer::singleShot(0, QCoreApplication::instance(), [&, box] {
                begin();
                box->SetModalResult(mrCancel);
            });
            box->ShowModal();
            box->Free();
        } else {
            QDialog dialog;
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.resize(120, 60);
            QTimer::singleShot(0, &dialog, [&] {
                begin();
                dialog.reject();
            });
            dialog.exec();
        }
        ASSERT_TRUE(begun);
        Settle();
        EXPECT_FALSE(dragging) << "a drag ran under the box";
        EXPECT_EQ(captured, nullptr);
        EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{nullptr});
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
}

// The same drag under a dialog of Qt's, which the user then answers with a click on its button: the
// click reaches the button and the dialog closes (no drag holds the mouse under it), the source's
// drag is over, and no drop was made. A drag that ran under the dialog would hold the capture and
// take the click, and the dialog would not close.
TEST_F(ADragEndedFromOtherRoads, AQtDialogStandingOverADragBegunUnderItTakesTheUsersClick)
{
    Scene s;
    ASSERT_TRUE(Activate(s.form));
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.resize(120, 60);
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setGeometry(10, 10, 80, 30);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    bool draggingBeforeTheClick = false;
    QTimer::singleShot(0, &dialog, [&] {
        s.source->BeginDrag(true);
        draggingBeforeTheClick = s.source->Dragging();
        QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(10, 10));
        // Ends the dialog if the click did not.
        if (dialog.isVisible())
            dialog.done(7);
    });
    const int result = dialog.exec();
    Settle();
    EXPECT_EQ(result, int(QDialog::Accepted)) << "the click on the dialog's button did not reach it (drag "
                                              << (draggingBeforeTheClick ? "ran" : "did not run") << " before it)";
    EXPECT_FALSE(s.source->Dragging());
    EXPECT_TRUE(s.dropped.empty());
    EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{nullptr});
}

// A drag in progress as the user sees it: the drag image, in a window of its own that follows the
// pointer with the hot spot under it, shows the picture the source gave; the cursor says whether
// the control under the pointer takes the drop. (The scene is written to a PNG in the folder
// AMMERLIN_DRAG_PICTURE names, when it names one, to be looked at.)
TEST_F(ADragEndedFromOtherRoads, ADragInProgressShowsItsImageAndTheCursorOfWhatIsUnderIt)
{
    Scene s;
    TDragImageList images(nullptr);
    images.SetWidth(24);
    images.SetHeight(16);
    TBitmap picture;
    picture.SetSize(24, 16);
    picture.Canvas()->Brush()->SetColor(clRed);
    picture.Canvas()->FillRect({0, 0, 24, 16});
    images.Add(&picture, nullptr);
    ASSERT_TRUE(images.SetDragImage(0, 4, 4));
    s.ShowImages(&images);
    ASSERT_TRUE(s.DragOverTheTarget());
    QTest::mouseMove(s.form->Peer(), QPoint(100, 150));
    EXPECT_EQ(Screen->Cursor(), crNoDrop) << "over the form, which refuses";
    QTest::mouseMove(s.form->Peer(), QPoint(225, 30));
    EXPECT_EQ(Screen->Cursor(), crDrag) << "over the target, which accepts";
    ASSERT_NE(images.DragWindow(), nullptr) << "no drag image shows";
    QWidget* imageWindow = images.DragWindow()->Peer();
    EXPECT_TRUE(imageWindow->isVisible());
    const QImage shown = imageWindow->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red)) << "the drag image is not the picture";
    const TPoint at = s.form->ClientToScreen({225, 30});
    EXPECT_EQ(images.DragWindow()->BoundsRect(), (TRect{at.X - 4, at.Y - 4, at.X + 20, at.Y + 12}));
    if (const char* folder = std::getenv("AMMERLIN_DRAG_PICTURE")) {
        QWidget* formWidget = s.form->Peer()->window();
        QImage scene = formWidget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QPainter painter(&scene);
        const QPoint formOrigin = formWidget->mapToGlobal(QPoint(0, 0));
        // The window's pixels are opaque; their alpha bytes are not kept.
        painter.drawImage(imageWindow->mapToGlobal(QPoint(0, 0)) - formOrigin, shown.convertToFormat(QImage::Format_RGB888));
        const QCursor* cursor = QApplication::overrideCursor();
        if (cursor && !cursor->pixmap().isNull())
            painter.drawPixmap(formWidget->mapFromGlobal(QPoint(at.X, at.Y)) - cursor->hotSpot(), cursor->pixmap());
        painter.end();
        scene.save(QString::fromLocal8Bit(folder) + QStringLiteral("/drag-in-progress.png"));
    }
    s.Release();
    Settle();
    EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{s.target});
}

// The program changes the image list that shows the drag's picture while the user holds the drag
// (from a timer of its own): the images cleared, the dragged one deleted, the list resized, or
// another image made the drag image. The drag goes on over nothing freed and drops once; the
// picture window never shows more than the list now holds.
TEST_F(ADragEndedFromOtherRoads, TheDragsImageListChangedMidDrag)
{
    enum class Change { Clear, DeleteTheImage, Resize, AnotherDragImage };
    for (const auto& [change, name] : {std::pair{Change::Clear, "cleared"}, std::pair{Change::DeleteTheImage, "its image deleted"},
                                       std::pair{Change::Resize, "resized"}, std::pair{Change::AnotherDragImage, "another drag image"}}) {
        SCOPED_TRACE(name);
        Scene s;
        TDragImageList images(nullptr);
        images.SetWidth(24);
        images.SetHeight(16);
        TBitmap picture;
        picture.SetSize(24, 16);
        images.Add(&picture, nullptr);
        images.Add(&picture, nullptr);
        ASSERT_TRUE(images.SetDragImage(1, 4, 4));
        s.ShowImages(&images);
        ASSERT_TRUE(s.DragOverTheTarget());
        ASSERT_TRUE(s.OnATimerTick([&, change = change] {
            switch (change) {
            case Change::Clear: images.Clear(); break;
            case Change::DeleteTheImage: images.Delete(1); break;
            case Change::Resize:
                images.SetWidth(8);
                images.SetHeight(8);
                break;
            case Change::AnotherDragImage: images.SetDragImage(0, 1, 1); break;
            }
        }));
        QTest::mouseMove(s.form->Peer(), QPoint(230, 34));
        QTest::mouseMove(s.form->Peer(), QPoint(232, 36));
        if (TWinControl* w = images.DragWindow()) {
            const QImage shown = w->Peer()->grab().toImage();
            EXPECT_LE(shown.width(), std::max(images.GetWidth(), 24));
        }
        s.Release();
        Settle();
        EXPECT_EQ(s.dropped, std::vector<rtl::TObject*>{s.source});
        EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{s.target});
    }
}

} // namespace dragendedfromotherroads
