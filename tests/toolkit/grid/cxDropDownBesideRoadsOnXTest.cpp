// A drop-down against the user's roads through the window system beside those of the road table
// that closes it (X with a window manager, input by the server as a person gives it), standing
// on a plain form or in a cell of the vertical grid. Closed by: a right click beside it on its
// form, a click on its form's title bar (the window manager's frame: no press reaches the
// program), a click on a window of another program. Left standing by: the pointer moved over it
// and the wheel turned over its list, which only scroll and light what is under the pointer.
#include "tests/toolkit/grid/InplaceKindsTestSupport.h"

#include "tests/common/Waits.h"
#include "tests/common/XSession.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/editors/cxDropDownEdit.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace drop_down_beside_roads_on_x {

using namespace vgtest;
using namespace kindtest;

constexpr std::uint32_t kF4 = 0xFFC1, kEscape = 0xFF1B;

class DropDownBesideRoadsTest : public VGridTest {
protected:
    DropDownBesideRoadsTest() : VGridTest(INPLACE_KIND_UNITS) {}
    void SetUp() override
    {
        VGridTest::SetUp();
        grid->Free();
        grid = nullptr;
        form->SetBounds(300, 120, 360, 320);
        field = new TEdit(form);
        field->SetParent(form);
        field->SetBounds(10, 280, 120, 24);
    }
    void TearDown() override
    {
        if (cell && cell->GetIsEditing())
            cell->CancelEdit();
        Turn();
        VGridTest::TearDown();
    }
    struct DropKind {
        const char* name;
        std::function<TcxCustomDropDownEdit*(TWinControl*)> make;
        std::function<TcxEditorRow*(TcxCustomVerticalGrid*)> row;
    };
    static std::vector<DropKind> Kinds()
    {
        std::vector<std::string> many;
        for (int i = 0; i < 40; ++i)
            many.push_back("第" + std::to_string(i) + "项");
        return {
            {"combo",
             [many](TWinControl* o) {
                 auto* e = new TcxComboBox(o);
                 e->Properties()->SetItems(many);
                 return e;
             },
             [many](TcxCustomVerticalGrid* g) {
                 auto* row = AddKindRow<TcxComboBoxProperties>(g, "combo");
                 PropertiesOf<TcxComboBoxProperties>(row)->SetItems(many);
                 return row;
             }},
            {"date", [](TWinControl* o) { return new TcxDateEdit(o); },
             [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxDateEditProperties>(g, "date"); }},
            {"calc", [](TWinControl* o) { return new TcxCalcEdit(o); },
             [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxCalcEditProperties>(g, "calc"); }},
            {"blob", [](TWinControl* o) { return new TcxBlobEdit(o); },
             [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxBlobEditProperties>(g, "blob"); }},
        };
    }
    // The kind's editor dropped by F4 from the server, on the form or in the grid's cell (opened by
    // F2); null when it would not drop.
    TcxCustomDropDownEdit* Drop(const DropKind& k, bool inCell)
    {
        if (cell) {
            if (cell->GetIsEditing())
                cell->CancelEdit();
            cell->Free();
            cell = nullptr;
        }
        if (edit) {
            edit->Free();
            edit = nullptr;
        }
        Turn();
        TXSession x;
        TcxCustomDropDownEdit* e = nullptr;
        if (inCell) {
            cell = NewGridHost(form, GridHost::OneRecord);
            k.row(cell);
            cell->SetBounds(0, 0, 250, 200);
            cell->SetParent(form);
            if (!Activate(form))
                return nullptr;
            cell->SetFocus();
            cell->FocusRow(cell->Rows()->GetRow(0), 0);
            Turn();
            x.KeyToOurFocus(0xFFBF);  // F2
            if (!testwait::SpinAtMost([&] { return cell->GetIsEditing(); }, testwait::kBound))
                return nullptr;
            e = dynamic_cast<TcxCustomDropDownEdit*>(cell->GetInplaceEditor());
        } else {
            edit = k.make(form);
            edit->SetParent(form);
            edit->SetBounds(10, 10, 160, 24);
            if (!Activate(form))
                return nullptr;
            edit->SetFocus();
            Turn();
            e = edit;
        }
        if (!e)
            return nullptr;
        if (!e->DroppedDown())
            x.KeyToOurFocus(kF4);
        if (!testwait::SpinAtMost([&] { return e->DroppedDown() && cxPopupWindowCount() > 0; }, testwait::kBound))
            return nullptr;
        // On the screen, where the user sees it: a press before that is not one beside it.
        QWidget* shown = PopupOf(e);
        if (!shown || !Exposed(shown))
            return nullptr;
        return e;
    }
    static bool Gone(TcxCustomDropDownEdit* e)
    {
        return testwait::SpinAtMost([&] { return !e->DroppedDown() && cxPopupWindowCount() == 0; }, std::chrono::seconds(10));
    }
    // The drop-down's window, where the user sees it.
    static QWidget* PopupOf(TcxCustomDropDownEdit* e)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && (w->windowFlags() & Qt::Popup) == Qt::Popup)
                return w;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != e->Peer()->window())
                return w;
        return nullptr;
    }
    TcxCustomVerticalGrid* cell = nullptr;
    TcxCustomDropDownEdit* edit = nullptr;
    TEdit* field = nullptr;

public:
    TForm* Form() { return form; }
    friend void PlayClosingRoads(DropDownBesideRoadsTest& t, const std::function<bool(const std::string&)>& take);
};

// The roads below, each case named "<kind> <host>, <road>", played where `take` says.
class DropDownBesideRoadsTest;
void PlayClosingRoads(DropDownBesideRoadsTest& t, const std::function<bool(const std::string&)>& take);

TEST_F(DropDownBesideRoadsTest, TheUsersRoadsBesideItCloseIt)
{
    if (QGuiApplication::platformName() == "offscreen") {
        RunTestOnX("DropDownBesideRoadsTest.TheUsersRoadsBesideItCloseIt", true);
        return;
    }
    PlayClosingRoads(*this, [](const std::string& name) {
        return name.find("title bar") == std::string::npos &&
               (name.find("another program") == std::string::npos || name.starts_with("combo"));
    });
}

// A click on the form's title bar (the press goes to the window manager, nothing of it reaches the
// program without the drop-down's pointer grab) or on another program's window closes every kind,
// the lists that never take the activation and the drop-downs that do, on a form and in a cell.
TEST_F(DropDownBesideRoadsTest, ATitleBarClickOrAnotherProgramsWindowClosesIt)
{
    if (QGuiApplication::platformName() == "offscreen") {
        RunTestOnX("DropDownBesideRoadsTest.ATitleBarClickOrAnotherProgramsWindowClosesIt", true);
        return;
    }
    PlayClosingRoads(*this, [](const std::string& name) {
        return name.find("title bar") != std::string::npos ||
               (name.find("another program") != std::string::npos && !name.starts_with("combo"));
    });
}

void PlayClosingRoads(DropDownBesideRoadsTest& t, const std::function<bool(const std::string&)>& take)
{
    // A window of another program, beside the form.
    QProcess other;
    const QString xmessage = QStandardPaths::findExecutable(QStringLiteral("xmessage"));
    if (!xmessage.isEmpty()) {
        TXSession x;
        std::vector<xcb_window_t> before;
        for (const auto& [w, title] : x.Stacking())
            before.push_back(w);
        other.start(xmessage, {QStringLiteral("-geometry"), QStringLiteral("+800+500"), QStringLiteral("另一个程序")});
        // On the screen before the first drop: the window manager gives a new window the
        // activation, which would take it from the form the first drop stands on.
        ASSERT_TRUE(SpinUntil([&] {
            for (const auto& [w, title] : x.Stacking())
                if (std::find(before.begin(), before.end(), w) == before.end() && x.Viewable(w))
                    return true;
            return false;
        })) << "the other program's window never showed";
        Settle();
    }
    struct Road {
        const char* name;
        std::function<void(TXSession&)> act;
    };
    TForm* form = t.Form();
    const Road roads[] = {
        {"a right click beside it on its form",
         [form](TXSession& x) {
             const QPoint at = form->Peer()->mapToGlobal(QPoint(200, 250));
             x.Click(at.x(), at.y(), 3);
         }},
        {"a click on its form's title bar",
         [form](TXSession& x) {
             const auto g = x.Geometry(static_cast<xcb_window_t>(form->Peer()->winId()));
             x.Click(g.X + g.Width / 2, g.Y - 8);
         }},
        {"its form dragged by the title bar",
         [form](TXSession& x) {
             const auto g = x.Geometry(static_cast<xcb_window_t>(form->Peer()->winId()));
             x.Move(g.X + g.Width / 2, g.Y - 8);
             x.Press();
             for (int step = 1; step <= 4; ++step)
                 x.Move(g.X + g.Width / 2 + 20 * step, g.Y - 8 + 10 * step);
             x.Release();
         }},
        {"a click on another program's window", [](TXSession& x) { x.Click(830, 515); }},
    };
    for (bool inCell : {false, true})
        for (const DropDownBesideRoadsTest::DropKind& k : DropDownBesideRoadsTest::Kinds())
            for (const Road& road : roads) {
                const std::string name = std::string(k.name) + (inCell ? " in a cell, " : " on a form, ") + road.name;
                if (!take(name) || (xmessage.isEmpty() && name.find("another program") != std::string::npos))
                    continue;
                SCOPED_TRACE(name);
                form->SetBounds(300, 120, 360, 320);
                TcxCustomDropDownEdit* e = t.Drop(k, inCell);
                ASSERT_NE(e, nullptr) << "not dropped";
                TXSession x;
                road.act(x);
                EXPECT_TRUE(DropDownBesideRoadsTest::Gone(e)) << "left down";
                if (e->DroppedDown())
                    e->SetDroppedDown(false);
                Turn();
            }
    if (other.state() != QProcess::NotRunning) {
        other.kill();
        other.waitForFinished(5000);
    }
}

TEST_F(DropDownBesideRoadsTest, ThePointerAndTheWheelOverItLeaveItStanding)
{
    if (QGuiApplication::platformName() == "offscreen") {
        RunTestOnX("DropDownBesideRoadsTest.ThePointerAndTheWheelOverItLeaveItStanding", true);
        return;
    }
    for (bool inCell : {false, true})
        for (const DropKind& k : Kinds()) {
            SCOPED_TRACE(testing::Message() << k.name << (inCell ? " in a cell" : " on a form"));
            TcxCustomDropDownEdit* e = Drop(k, inCell);
            ASSERT_NE(e, nullptr) << "not dropped";
            QWidget* popup = PopupOf(e);
            ASSERT_NE(popup, nullptr);
            TXSession x;
            const QPoint inside = popup->mapToGlobal(QPoint(popup->width() / 2, popup->height() / 2));
            x.Move(inside.x(), inside.y());
            EXPECT_TRUE(testwait::SpinAtMost([&] { return QCursor::pos() == inside; }, testwait::kBound));
            for (int button : {5, 5, 4})
                x.Click(inside.x(), inside.y(), button);
            x.Move(inside.x() + 3, inside.y() + 3);
            EXPECT_TRUE(testwait::SpinAtMost([&] { return QCursor::pos() == inside + QPoint(3, 3); }, testwait::kBound));
            Settle();
            Turn();
            Settle();
            EXPECT_TRUE(e->DroppedDown()) << "closed by the pointer or the wheel over it";
            x.KeyToOurFocus(kEscape);
            EXPECT_TRUE(Gone(e)) << "Esc left it down";
            Turn();
        }
}

} // namespace drop_down_beside_roads_on_x

namespace drop_down_beside_roads_on_x {

// A calendar, calculator or note dropped on a form or in a cell: a press inside it is its own (the
// calculator and the note stay down), and whatever closes it (Esc, a click on its form, the
// program's CloseUp, a click inside and Esc) leaves the pointer to the user: nothing of the
// program holds it, and the next click on a field of the form focuses it.
TEST_F(DropDownBesideRoadsTest, APressInsideItIsItsOwnAndEveryCloseLetsThePointerGo)
{
    if (QGuiApplication::platformName() == "offscreen") {
        RunTestOnX("DropDownBesideRoadsTest.APressInsideItIsItsOwnAndEveryCloseLetsThePointerGo", true);
        return;
    }
    struct Road {
        const char* name;
        std::function<void(TXSession&, TcxCustomDropDownEdit*, QWidget*)> act;
    };
    const Road roads[] = {
        {"Esc", [](TXSession& x, TcxCustomDropDownEdit*, QWidget*) { x.KeyToOurFocus(kEscape); }},
        {"a click on its form",
         [this](TXSession& x, TcxCustomDropDownEdit*, QWidget*) {
             const QPoint at = form->Peer()->mapToGlobal(QPoint(200, 250));
             x.Click(at.x(), at.y());
         }},
        {"the program's CloseUp", [](TXSession&, TcxCustomDropDownEdit* e, QWidget*) { e->SetDroppedDown(false); }},
        {"a click inside it, then Esc",
         [](TXSession& x, TcxCustomDropDownEdit* e, QWidget* popup) {
             const QPoint inside = popup->mapToGlobal(QPoint(popup->width() / 2, popup->height() / 2));
             x.Click(inside.x(), inside.y());
             Settle();
             Turn();
             if (!dynamic_cast<TcxDateEdit*>(e)) {
                 EXPECT_TRUE(e->DroppedDown()) << "a press inside it closed it";
             }
             if (e->DroppedDown())
                 x.KeyToOurFocus(kEscape);
         }},
    };
    for (bool inCell : {false, true})
        for (const DropKind& k : Kinds()) {
            if (std::string(k.name) == "combo")
                continue;
            for (const Road& road : roads) {
                SCOPED_TRACE(testing::Message() << k.name << (inCell ? " in a cell, " : " on a form, ") << road.name);
                TcxCustomDropDownEdit* e = Drop(k, inCell);
                ASSERT_NE(e, nullptr) << "not dropped";
                QWidget* popup = PopupOf(e);
                ASSERT_NE(popup, nullptr);
                TXSession x;
                road.act(x, e, popup);
                EXPECT_TRUE(Gone(e)) << "left down";
                EXPECT_TRUE(testwait::SpinAtMost([&] { return x.PointerFree(); }, std::chrono::seconds(10)))
                    << "the pointer stays held after the drop-down closed";
                const QPoint at = field->Peer()->mapToGlobal(QPoint(10, field->Height() / 2));
                x.Click(at.x(), at.y());
                EXPECT_TRUE(testwait::SpinAtMost([&] { return field->Focused(); }, std::chrono::seconds(10)))
                    << "a click on the form's field did not focus it";
                Turn();
            }
        }
}

} // namespace drop_down_beside_roads_on_x
