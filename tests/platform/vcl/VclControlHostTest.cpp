// A control of ours inside a plain Qt dialog: Qt's focus and ours follow each other, keys the
// control leaves go back to Qt, and the dialog's activation is the host form's.
#include "VclTestSupport.h"
#include "platform/vcl/ControlHost.h"
#include "platform/vcl/Dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class ControlHostTest : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override
    {
        dialog = new QDialog;
        auto* layout = new QVBoxLayout(dialog);
        before = new QLineEdit(dialog);
        host = new vcl::TControlHost(dialog);
        after = new QCheckBox(QStringLiteral("after"), dialog);
        ok = new QPushButton(QStringLiteral("ok"), dialog);
        ok->setDefault(true);
        layout->addWidget(before);
        layout->addWidget(host, 1);
        layout->addWidget(after);
        layout->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
        control = new ProbeControl(host->Form(), "control");
        // As the toolkit's controls do: a press focuses the control.
        control->OnMessage = [this](TMessage& m) {
            if (m.Msg == WM_LBUTTONDOWN)
                control->SetFocus();
        };
        host->SetControl(control);
        dialog->resize(200, 200);
        dialog->show();
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(SpinUntil([this] { return dialog->isActiveWindow(); }));
        ASSERT_TRUE(SpinUntil([this] { return host->Form()->Active(); }));
        before->setFocus();
        Settle();
        TheRecorder().Take();
    }
    void TearDown() override { delete dialog; }

    static void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        testkeys::Key(Qt::Key(key), mods);
        Settle();
    }
    bool LayerFocused() const { return ::GetFocus() == control->Handle(); }
    bool QtFocusInHost() const { return host->isAncestorOf(QApplication::focusWidget()); }

    QDialog* dialog = nullptr;
    QLineEdit* before = nullptr;
    vcl::TControlHost* host = nullptr;
    QCheckBox* after = nullptr;
    QPushButton* ok = nullptr;
    ProbeControl* control = nullptr;
    class FreedByTheFocusAPressGives;
};

std::vector<Recorded> FocusNotices(std::vector<Recorded> log)
{
    std::erase_if(log, [](const Recorded& r) {
        return r.msg != WM_SETFOCUS && r.msg != WM_KILLFOCUS && r.msg != CM_ENTER && r.msg != CM_EXIT;
    });
    return log;
}

TEST_F(ControlHostTest, TabEntersAndLeavesThroughQtsChain)
{
    EXPECT_FALSE(LayerFocused());
    Key(Qt::Key_Tab);
    EXPECT_TRUE(LayerFocused());
    EXPECT_TRUE(QtFocusInHost());
    EXPECT_EQ(FocusNotices(TheRecorder().Take()),
              (std::vector<Recorded>{{"control", WM_SETFOCUS}, {"control", CM_ENTER}}));

    // The control does not want Tab: Qt's chain goes on after the host.
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(::GetFocus(), nullptr);
    EXPECT_EQ(FocusNotices(TheRecorder().Take()),
              (std::vector<Recorded>{{"control", WM_KILLFOCUS}, {"control", CM_EXIT}}));

    // Backwards: into the control, then past the host to the widget before it.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(LayerFocused());
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_FALSE(LayerFocused());
}

TEST_F(ControlHostTest, AClickFocusesTheControlAndAClickOutsideLeavesIt)
{
    QTest::mouseClick(control->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    Settle();
    EXPECT_TRUE(LayerFocused());
    EXPECT_TRUE(QtFocusInHost());
    TheRecorder().Take();

    QTest::mouseClick(before, Qt::LeftButton);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_EQ(FocusNotices(TheRecorder().Take()),
              (std::vector<Recorded>{{"control", WM_KILLFOCUS}, {"control", CM_EXIT}}));
}

TEST_F(ControlHostTest, EnterAndEscapeTheControlLeavesReachTheDialog)
{
    Key(Qt::Key_Tab);
    ASSERT_TRUE(LayerFocused());
    Key(Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    dialog->setResult(0);
    dialog->show();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(SpinUntil([this] { return host->Form()->Active(); }));
    control->SetFocus();
    Key(Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ControlHostTest, TheDialogsActivationIsTheForms)
{
    EXPECT_TRUE(host->Form()->Active());
    control->SetFocus();
    TheRecorder().Take();
    // Another window taking the focus deactivates the form: the focus goes, no exit notices.
    QLineEdit other;
    other.show();
    QApplication::setActiveWindow(&other);
    other.setFocus();
    ASSERT_TRUE(SpinUntil([this] { return !host->Form()->Active(); }));
    EXPECT_EQ(FocusNotices(TheRecorder().Take()), (std::vector<Recorded>{{"control", WM_KILLFOCUS}}));
    EXPECT_FALSE(LayerFocused());

    // (A window manager focuses the window it maps in its own time: its answer comes first.)
    if (QGuiApplication::platformName() != "offscreen")
        testwait::SpinAtMost([&other] { return QGuiApplication::focusWindow() == other.windowHandle(); },
                             testwait::kWindowManagerAnswer);

    // Coming back with Qt's focus on a widget outside the host leaves it there.
    before->setFocus();
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(SpinUntil([this] { return host->Form()->Active(); }));
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_FALSE(LayerFocused());
}

// A form of ours activated by the window system brings the dialog back inside its OnActivate (the
// window system's answer comes in the loop it runs): Qt tells the dialog's activation in full
// before the rest of the form's, and the dialog is the active window in the end. Its form is the
// screen's active form again, and the keys go to the hosted control that had the focus.
TEST_F(ControlHostTest, TheDialogBroughtBackInsideAnotherFormsActivationKeepsTheFocus)
{
    QTest::mouseClick(control->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(SpinUntil([this] { return LayerFocused(); }));
    Settle();
    auto* form = new TForm(nullptr);
    form->SetBounds(400, 100, 160, 100);
    form->Show();
    Settle();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(SpinUntil([this] { return host->Form()->Active() && LayerFocused(); }));
    bool once = true;
    form->OnActivate = [&](rtl::TObject*) {
        if (std::exchange(once, false)) {
            dialog->activateWindow();
            Application->ProcessMessages();
        }
    };
    form->Peer()->windowHandle()->requestActivate();
    Settle();
    EXPECT_EQ(QApplication::activeWindow(), dialog);
    EXPECT_TRUE(host->Form()->Active());
    EXPECT_FALSE(form->Active());
    EXPECT_EQ(Screen->ActiveForm(), host->Form());
    EXPECT_TRUE(LayerFocused());
    TheRecorder().Take();
    if (QWidget* w = testkeys::Target())
        QTest::keyClick(w, Qt::Key_A);
    const auto keys = TheRecorder().Take();
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [](const Recorded& r) { return r.who == "control" && r.msg == WM_KEYDOWN; }));
    form->OnActivate = nullptr;
    form->Free();
}

TEST_F(ControlHostTest, TheControlFillsTheHostAndDiesWithIt)
{
    EXPECT_EQ(control->Width(), host->width());
    EXPECT_EQ(control->Height(), host->height());
    host->resize(150, 90);
    EXPECT_EQ(control->Width(), 150);
    EXPECT_EQ(control->Height(), 90);

    const vcl::Alive alive(control);
    control->SetFocus();
    delete host;
    host = nullptr;
    EXPECT_TRUE(!alive);
    EXPECT_EQ(::GetFocus(), nullptr);
}

// A handler of the hosted control may free the form it stands on (its parent form): the host
// forgets it whether the form goes at once or when the dispatch ends, stands empty, and the
// dialog's focus moves, resizes and showing touch nothing that went.
TEST_F(ControlHostTest, AFormFreedByAHandlerLeavesTheHostEmpty)
{
    for (const bool inHandler : {true, false}) {
        SCOPED_TRACE(inHandler ? "freed by a click's handler" : "freed outside any handler");
        if (!inHandler) {
            TearDown();
            SetUp();
        }
        const vcl::Alive alive(control);
        if (inHandler) {
            control->OnMessage = [this](TMessage& m) {
                if (m.Msg == WM_LBUTTONDOWN) {
                    control->SetFocus();
                    GetParentForm(control)->Free();
                }
            };
            QTest::mouseClick(control->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        } else {
            control->SetFocus();
            host->Form()->Free();
        }
        Settle();
        EXPECT_FALSE(alive);
        EXPECT_EQ(host->Form(), nullptr);
        EXPECT_EQ(host->Control(), nullptr);

        before->setFocus();
        host->resize(120, 60);
        host->hide();
        host->show();
        host->setFocus();
        Key(Qt::Key_Tab);
        Settle();
        EXPECT_EQ(::GetFocus(), nullptr);
        before->setFocus();
        QTest::keyClicks(before, QStringLiteral("ok"));
        EXPECT_EQ(before->text(), QStringLiteral("ok"));
    }
}

// A press on the hosted control gives it Qt's focus before Qt hands the press to the control's
// window: the focus opens a box (ours or Qt's), and the box's answer frees the control or the form
// it stands on. Qt then delivers the press and its release: the widgets of what went must still be
// there to take them, and go once the event loop has them back.
class ControlHostTest::FreedByTheFocusAPressGives : public QObject {
public:
    enum class Frees { TheControl, ItsForm };

    explicit FreedByTheFocusAPressGives(ControlHostTest& test) : t_(test) {}

    void Play(Frees frees, bool qtBox)
    {
        SCOPED_TRACE(std::string(frees == Frees::TheControl ? "the control freed" : "its form freed") +
                     (qtBox ? ", Qt's box" : ", our box"));
        Arm(frees, qtBox);
        if (::testing::Test::HasFatalFailure())
            return;
        PressAndRelease();
        ExpectNoInputReachedAWidgetThatWent();
        ExpectTheWidgetsGoAtTheLoopsTurn();
        ExpectTheDialogWorksOn();
    }

protected:
    // Sees every press and release before anything else does, and notes one addressed to a widget
    // that went (compared by address: the widget itself is not read).
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)
            for (const auto& [address, widget] : watched_)
                if (o == address && !widget)
                    ++reachedAWidgetThatWent_;
        return false;
    }

private:
    void Arm(Frees frees, bool qtBox)
    {
        frees_ = frees;
        alive_ = vcl::Alive(t_.control);
        for (QWidget* w : {static_cast<QWidget*>(t_.control->Peer()), static_cast<QWidget*>(t_.host->Form()->Peer())})
            watched_.emplace_back(w, QPointer<QWidget>(w));
        t_.control->OnMessage = [this, frees, qtBox](TMessage& m) {
            if (m.Msg == WM_SETFOCUS && !boxShown_) {
                boxShown_ = true;
                ShowBoxThatFrees(frees, qtBox);
            }
        };
        ASSERT_EQ(QApplication::focusWidget(), t_.before);
        qApp->installEventFilter(this);
    }
    void ShowBoxThatFrees(Frees frees, bool qtBox)
    {
        const auto free = [this, frees] {
            if (frees == Frees::TheControl)
                t_.control->Free();
            else
                t_.host->Form()->Free();
        };
        if (qtBox) {
            QMessageBox box(QMessageBox::Warning, "电表", "数值超出范围", QMessageBox::Ok, t_.dialog);
            testmodal::TModalAnswer answer("Qt's box the focus opens");
            answer.Then(free).Then([&box] { box.reject(); });
            box.exec();
            return;
        }
        TForm* box = CreateMessageDialog("数值超出范围", mtWarning, TMsgDlgButtons{mbOK});
        testmodal::TModalAnswer answer("our box the focus opens");
        answer.Then(free).Then([box] { box->SetModalResult(mrOk); });
        ShowMessageDialog(box);
    }
    void PressAndRelease()
    {
        QWindow* window = t_.dialog->windowHandle();
        const QPoint at = t_.host->mapTo(t_.dialog, QPoint(5, 5));
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        qApp->removeEventFilter(this);
        EXPECT_TRUE(boxShown_) << "the press gave the control no focus";
    }
    void ExpectNoInputReachedAWidgetThatWent()
    {
        EXPECT_EQ(reachedAWidgetThatWent_, 0) << "Qt handed the press to a widget deleted under it";
        EXPECT_FALSE(alive_);
    }
    // The control's window, and the form's when it went too, are deleted once the loop has them.
    void ExpectTheWidgetsGoAtTheLoopsTurn()
    {
        const std::size_t went = frees_ == Frees::TheControl ? 1 : 2;
        EXPECT_TRUE(SpinUntil([this, went] {
            return std::none_of(watched_.begin(), watched_.begin() + std::ptrdiff_t(went),
                                [](const auto& w) { return bool(w.second); });
        })) << "a window of what went is kept after the press";
    }
    // A click where the control stood and the keys of the dialog's own field touch nothing that went.
    void ExpectTheDialogWorksOn()
    {
        QTest::mouseClick(t_.dialog->windowHandle(), Qt::LeftButton, {}, t_.host->mapTo(t_.dialog, QPoint(5, 5)));
        Settle();
        t_.before->setFocus();
        QTest::keyClicks(t_.before, QStringLiteral("ok"));
        EXPECT_EQ(t_.before->text(), QStringLiteral("ok"));
    }

    ControlHostTest& t_;
    Frees frees_ = Frees::TheControl;
    vcl::Alive alive_;
    std::vector<std::pair<const QObject*, QPointer<QWidget>>> watched_;
    bool boxShown_ = false;
    int reachedAWidgetThatWent_ = 0;
};

TEST_F(ControlHostTest, AControlFreedByTheFocusAPressGivesStaysWholeUntilThePressIsOver)
{
    using Frees = FreedByTheFocusAPressGives::Frees;
    bool first = true;
    for (const Frees frees : {Frees::TheControl, Frees::ItsForm})
        for (const bool qtBox : {false, true}) {
            if (!std::exchange(first, false)) {
                TearDown();
                SetUp();
            }
            FreedByTheFocusAPressGives(*this).Play(frees, qtBox);
            if (HasFatalFailure())
                return;
        }
}

} // namespace
