// Objects that are not controls freed by a handler while the code that fired it still runs: a
// grid's row, a popup menu, a timer. And a control freed while a handler of its own waits in a
// modal box. Each case is what a user does; nothing freed is touched and the form takes keys.
#include "tests/toolkit/lifetime/EveryEvent.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Menus.h"
#include "toolkit/editors/cxEditRepositoryItems.h"

#include <QTimer>

#include <functional>
#include <string>

using namespace lifetime;

namespace {

template <class E>
void OnEvent(E& event, const std::function<void()>& body)
{
    Chainer<E>::Set(event, body);
}

class PartsFreedWhileInUse : public EveryEvent {
public:
    using LifetimeTest::ClickValue;
    using LifetimeTest::EditRow;
    using LifetimeTest::Place;
    using LifetimeTest::Row;
    using LifetimeTest::ShowGrid;
    using LifetimeTest::TypeInto;

    void SetUp() override
    {
        EveryEvent::SetUp();
        NewForm();
    }
    // A new form; the user's actions go on while its other field lives.
    void Fresh()
    {
        NewForm();
        Arm(Other(), 0);
    }
    // Frees `object` once, on the first call.
    static std::function<void()> FreeOnce(rtl::TObject*& object)
    {
        return [&object] {
            if (rtl::TObject* o = std::exchange(object, nullptr))
                o->Free();
        };
    }
};

TEST_F(PartsFreedWhileInUse, AGridRowFreedByTheGridsEventsAboutIt)
{
    struct Case {
        const char* how;
        // Hooks `body` on the grid and acts; the row freed is the second.
        std::function<void(PartsFreedWhileInUse&, TcxVerticalGrid*, std::function<void()>)> act;
    };
    const Case cases[] = {
        {"Enter posting its editor, OnEdited", [](PartsFreedWhileInUse& t, TcxVerticalGrid* grid, auto body) {
             t.EditRow(grid, t.Row(grid, 1), QStringLiteral("x"));
             OnEvent(grid->OnEdited, body);
             t.Key(Qt::Key_Return);
         }},
        {"Down leaving it, OnItemChanged", [](PartsFreedWhileInUse& t, TcxVerticalGrid* grid, auto body) {
             t.ClickValue(grid, t.Row(grid, 1));
             OnEvent(grid->OnItemChanged, body);
             t.Key(Qt::Key_Down);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Fresh();
        TcxVerticalGrid* grid = ShowGrid(3, form);
        rtl::TObject* row = Row(grid, 1);
        c.act(*this, grid, FreeOnce(row));
        Spin();
        EXPECT_EQ(row, nullptr);
        EXPECT_EQ(grid->Rows()->GetCount(), 2);
        ExpectTheFormWorks();
    }
}

TEST_F(PartsFreedWhileInUse, APopupMenuFreedByItsOwnHandlers)
{
    struct Case {
        const char* how;
        bool clicked;   // the item's OnClick runs
        std::function<void(TPopupMenu*, TMenuItem*, std::function<void()>)> hook;
        bool whileShown = false;   // freed while the menu is up, before the item is chosen
    };
    const Case cases[] = {
        {"its OnPopup", false, [](TPopupMenu* menu, TMenuItem*, auto body) { OnEvent(menu->OnPopup, body); }},
        {"its item's OnClick", true, [](TPopupMenu*, TMenuItem* item, auto body) { OnEvent(item->OnClick, body); }},
        {"a timer while it is shown", false, [](TPopupMenu*, TMenuItem*, auto) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Fresh();
        auto* panel = new TPanel(form);
        panel->SetBounds(10, 10, 150, 100);
        panel->SetParent(form);
        auto* menu = new TPopupMenu(form);
        auto* item = new TMenuItem(menu);
        item->Caption = "甲";
        menu->Items()->Add(item);
        panel->SetPopupMenu(menu);
        rtl::TObject* freed = menu;
        int clicks = 0;
        OnEvent(item->OnClick, [&clicks] { ++clicks; });
        c.hook(menu, item, FreeOnce(freed));
        const bool whileShown = c.whileShown;
        ChooseFromMenus([&freed, whileShown](TPopupMenu* m) {
            TMenuItem* chosen = m->Items()->Items(0);
            if (whileShown)
                FreeOnce(freed)();
            return chosen;
        });
        ClickAt(panel, {40, 40}, Qt::RightButton);
        Spin();
        EXPECT_EQ(freed, nullptr);
        EXPECT_EQ(clicks, c.clicked ? 1 : 0);
        EXPECT_EQ(panel->PopupMenu(), nullptr);
        ExpectTheFormWorks();
    }
}

TEST_F(PartsFreedWhileInUse, ATimerFreeingItselfOrItsForm)
{
    for (bool theForm : {false, true}) {
        SCOPED_TRACE(theForm ? "its form" : "itself");
        Fresh();
        auto* timer = new TTimer(form);
        timer->SetInterval(10);
        int ticks = 0;
        rtl::TObject* freed = theForm ? static_cast<rtl::TObject*>(form) : timer;
        auto free = FreeOnce(freed);
        timer->SetOnTimer(TNotifyEvent([&ticks, free](rtl::TObject*) {
            ++ticks;
            free();
        }));
        timer->SetEnabled(true);
        WaitFor([&] { return freed == nullptr; }, 1000);
        const int after = ticks;
        QTest::qWait(60);
        EXPECT_EQ(freed, nullptr);
        EXPECT_EQ(ticks, after);
        if (theForm)
            form = nullptr;
        Fresh();
        ExpectTheFormWorks();
    }
}

TEST_F(PartsFreedWhileInUse, AControlFreedWhileItsHandlerWaitsInAModalBox)
{
    auto* e = Place(new TcxTextEdit(form), 10);
    TypeInto(e, QString());
    Arm(e, 0);
    int pendingInside = -1;
    OnEvent(e->Properties()->OnChange, [&] {
        auto* box = new TForm(nullptr);
        box->SetBounds(150, 150, 200, 100);
        auto* timer = new TTimer(box);
        timer->SetInterval(20);
        int ticks = 0;
        timer->SetOnTimer(TNotifyEvent([&](rtl::TObject*) {
            if (++ticks == 1) {
                e->Free();
                return;
            }
            pendingInside = rtl::PendingFreeCount();
            box->SetModalResult(mrOk);
        }));
        timer->SetEnabled(true);
        box->ShowModal();
        box->Free();
        // The handler's own control is still whole memory here.
        e->Properties()->OnChange = {};
    });
    Type(QStringLiteral("x"));
    Spin();
    EXPECT_TRUE(Gone());
    EXPECT_GE(pendingInside, 1);
    EXPECT_EQ(rtl::PendingFreeCount(), 0);
    ExpectTheFormWorks();
}

TEST_F(PartsFreedWhileInUse, ARowsEditorPropertiesReplacedWhileItsEditorRuns)
{
    struct Case {
        const char* how;
        std::function<void(PartsFreedWhileInUse&, TcxVerticalGrid*, std::function<void()>)> act;
    };
    const Case cases[] = {
        {"Enter posting, OnEdited", [](PartsFreedWhileInUse& t, TcxVerticalGrid* grid, auto body) {
             t.EditRow(grid, t.Row(grid, 1), QStringLiteral("x"));
             OnEvent(grid->OnEdited, body);
             t.Key(Qt::Key_Return);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Fresh();
        TcxVerticalGrid* grid = ShowGrid(3, form);
        TcxEditorRow* row = Row(grid, 1);
        int calls = 0;
        c.act(*this, grid, [row, &calls] {
            if (++calls == 1)
                row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxSpinEditProperties>());
        });
        Spin();
        EXPECT_GE(calls, 1);
        ExpectTheFormWorks();
    }
}

TEST_F(PartsFreedWhileInUse, ARepositoryItemFreedByTheChangeOfAnEditorUsingIt)
{
    struct Case {
        const char* how;
        // Builds the editor over the item, focuses its field; gives the field's editor.
        std::function<void(PartsFreedWhileInUse&, TcxEditRepositoryItem*)> build;
    };
    const Case cases[] = {
        {"a text editor on the form", [](PartsFreedWhileInUse& t, TcxEditRepositoryItem* item) {
             auto* e = t.Place(new TcxTextEdit(t.Form()), 10);
             e->SetRepositoryItem(item);
             t.TypeInto(e, QString());
         }},
        {"a grid row's editor in place", [](PartsFreedWhileInUse& t, TcxEditRepositoryItem* item) {
             TcxVerticalGrid* grid = t.ShowGrid(3, t.Form());
             t.Row(grid, 1)->Properties()->SetRepositoryItem(item);
             t.EditRow(grid, t.Row(grid, 1), QString());
         }},
    };
    const char* roads[] = {"typed", "Ctrl+V"};
    for (const Case& c : cases)
        for (const char* road : roads) {
            SCOPED_TRACE(std::string(c.how) + ", " + road);
            Fresh();
            auto* item = new TcxEditRepositoryTextItem(form);
            c.build(*this, item);
            rtl::TObject* freed = item;
            OnEvent(item->Properties()->OnChange, FreeOnce(freed));
            if (std::string(road) == "typed") {
                Type(QStringLiteral("x"));
            } else {
                Clipboard()->SetAsText("粘贴");
                Key(Qt::Key_V, Qt::ControlModifier);
            }
            Spin();
            EXPECT_EQ(freed, nullptr);
            ExpectTheFormWorks();
        }
}

} // namespace
