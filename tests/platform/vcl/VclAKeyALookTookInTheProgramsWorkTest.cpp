// The program's own work looks into the queue (a long step that looks for Escape) from a timer of
// its own or from a call a worker handed the main thread, while the user types; after its last
// look the same work runs a loop: a menu of Qt's, a dialog of Qt's, a box of ours. Or a loop of
// Qt's runs inside the look itself, from an event the look let Qt deliver. The key the look took
// belongs to the loop that looked: it is handled once, after the work, and never inside it. The
// program's own ProcessMessages after the last look is that loop going on, as asked: it handles
// the key there, once.
#include "VclTestSupport.h"

#include "platform/rtl/Threads.h"
#include "platform/vcl/ExtCtrls.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace akeyalooktook {

class Handing : public rtl::TThread {
public:
    explicit Handing(std::function<void()> call) : rtl::TThread(true), call_(std::move(call)) {}

protected:
    void Execute() override { Synchronize(call_); }

private:
    std::function<void()> call_;
};

class AKeyALookTookInTheProgramsWork : public ::testing::Test, public VclFixture {};

enum class From { ATimer, AHandedCall, AClick };
enum class Then { ProcessMessages, AQtMenu, AQtDialog, ABoxOfOurs, AQtMenuInsideTheLook, AQtDialogInsideTheLook };

struct Scene {
    TForm* form = nullptr;
    TCustomControl* field = nullptr;
    int keys = 0;
    bool inTheWork = false;
    int keysInTheWork = 0;

    Scene()
    {
        form = new TForm(nullptr);
        form->SetBounds(40, 40, 320, 240);
        field = new TCustomControl(form);
        field->SetParent(form);
        field->SetBounds(0, 0, 320, 200);
        field->TabStop = true;
        field->OnKeyDown = [this](rtl::TObject*, std::uint16_t&, TShiftState) {
            ++keys;
            if (inTheWork)
                ++keysInTheWork;
        };
    }
    // The user types a key; the work's look finds it.
    bool TypeAndLook(const std::function<void()>& duringTheLook = {})
    {
        QWidget* focused = field->Peer();
        QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"));
        if (duringTheLook)
            QMetaObject::invokeMethod(QCoreApplication::instance(), duringTheLook, Qt::QueuedConnection);
        MSG m;
        bool found = false;
        for (int i = 0; i < 2000; ++i)
            found = vcl::PeekMessage(m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) || found;
        return found;
    }
    ~Scene()
    {
        form->Free();
        Settle();
    }
};

void RunAQtMenu()
{
    QMenu menu;
    menu.addAction(QStringLiteral("复制"));
    QTimer::singleShot(0, &menu, &QMenu::close);
    menu.exec(QPoint(60, 60));
}

void RunABoxOfOurs()
{
    auto* box = new TForm(nullptr);
    box->SetBounds(80, 80, 100, 60);
    QTimer::singleShot(0, QCoreApplication::instance(), [box] { box->SetModalResult(mrCancel); });
    box->ShowModal();
    box->Free();
}

void RunAQtDialog()
{
    QDialog dialog;
    dialog.resize(120, 60);
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    dialog.exec();
}

// One row: the work from `from`, then `then`.
void Row(From from, const char* fromName, Then then, const char* thenName)
{
    SCOPED_TRACE(std::string(fromName) + ", " + thenName);
    Scene s;
    ASSERT_TRUE(Activate(s.form));
    s.field->SetFocus();
    Settle();
    bool found = false, done = false;
    const auto work = [&] {
        s.inTheWork = true;
        found = s.TypeAndLook(then == Then::AQtMenuInsideTheLook     ? std::function<void()>(RunAQtMenu)
                              : then == Then::AQtDialogInsideTheLook ? std::function<void()>(RunAQtDialog)
                                                                     : std::function<void()>());
        switch (then) {
        case Then::ProcessMessages: Application->ProcessMessages(); break;
        case Then::AQtMenu: RunAQtMenu(); break;
        case Then::AQtDialog: RunAQtDialog(); break;
        case Then::ABoxOfOurs: RunABoxOfOurs(); break;
        case Then::AQtMenuInsideTheLook:
        case Then::AQtDialogInsideTheLook: break;
        }
        s.inTheWork = false;
        done = true;
    };
    if (from == From::ATimer) {
        auto* timer = new TTimer(s.form);
        timer->SetInterval(1);
        timer->SetOnTimer([timer, work](rtl::TObject*) {
            timer->SetEnabled(false);
            work();
        });
        ASSERT_TRUE(SpinUntil([&] { return done; })) << "the timer never ticked";
    } else if (from == From::AClick) {
        s.field->OnMouseDown = [work](rtl::TObject*, TMouseButton, TShiftState, int, int) { work(); };
        QTest::mouseClick(s.field->Peer(), Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_TRUE(done) << "the click never reached the field";
    } else {
        Handing worker(work);
        worker.Start();
        ASSERT_TRUE(SpinUntil([&] { return done; })) << "the handed call never ran";
        worker.WaitFor();
    }
    EXPECT_TRUE(found) << "the look never found the key";
    if (then == Then::ProcessMessages) {
        EXPECT_EQ(s.keysInTheWork, 1) << "the program's ProcessMessages did not handle the key it found";
    } else {
        EXPECT_EQ(s.keysInTheWork, 0) << "the key the look took was handled inside the work that looked";
    }
    EXPECT_TRUE(SpinUntil([&] { return s.keys >= 1; })) << "the key was never handled";
    Settle();
    EXPECT_EQ(s.keys, 1);
}

const std::pair<From, const char*> kFrom[] = {
    {From::ATimer, "from a timer"}, {From::AHandedCall, "from a handed call"}, {From::AClick, "from the user's click"}};

// A menu or a dialog of Qt's that an event the look let Qt deliver opens: its loop leaves the key
// alone.
TEST_F(AKeyALookTookInTheProgramsWork, AQtLoopInsideTheLookLeavesItForTheWork)
{
    for (const auto& [from, name] : kFrom) {
        Row(from, name, Then::AQtMenuInsideTheLook, "a menu of Qt's inside the look");
        Row(from, name, Then::AQtDialogInsideTheLook, "a dialog of Qt's inside the look");
    }
}

// The program's ProcessMessages after the work's last look is a turn of the loop that looked: the
// program asked for what is queued, and the key goes to the field there, once, not again after.
TEST_F(AKeyALookTookInTheProgramsWork, ProcessMessagesAfterTheLookHandlesItThere)
{
    for (const auto& [from, name] : kFrom)
        Row(from, name, Then::ProcessMessages, "then ProcessMessages");
}

// A loop begun after the work's last look (a menu or a dialog of Qt's, a box of ours) leaves the
// key: a box's first turn begins at the level of the loop that looked, and drained there the key
// would go to the form the box blocks, never handled. Once the work is over the loop that looked
// handles it with nothing else queued to wake it (SpinUntil's bound fails by name otherwise).
TEST_F(AKeyALookTookInTheProgramsWork, ALoopAfterTheLookLeavesItForTheLoopThatHandlesItAfter)
{
    for (const auto& [from, name] : kFrom)
        for (const auto& [then, thenName] : {std::pair{Then::AQtMenu, "then a menu of Qt's"},
                                             std::pair{Then::AQtDialog, "then a dialog of Qt's"},
                                             std::pair{Then::ABoxOfOurs, "then a box of ours"}})
            Row(from, name, then, thenName);
}

} // namespace akeyalooktook
