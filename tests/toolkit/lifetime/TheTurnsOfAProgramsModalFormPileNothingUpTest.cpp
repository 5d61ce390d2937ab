// A program's own form shown modally from a click, holding a control the user works turn after
// turn: a filter builder whose conditions are added and removed, a vertical grid whose rows are
// edited, a grid whose customization form is shown and hidden. What the turns make and drop is
// destroyed between the turns, not kept until the form closes: the objects waiting stay bounded.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"
#include "tests/common/ModalAnswer.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/grid/cxFilterControl.h"
#include "toolkit/grid/cxVGridCustomizing.h"

#include <QTest>

#include <functional>
#include <string>
#include <vector>

using namespace lifetime;

namespace {

class ModalFormTurns : public LifetimeTest {
protected:
    // Shows `dialog` modally from a click on a button of the program's form and plays `turn`
    // `turns` times inside its loop; the objects waiting to be destroyed before each turn.
    std::vector<int> Play(TForm* dialog, int turns, const std::function<void(int)>& turn)
    {
        std::vector<int> waiting;
        auto* button = new TButton(form);
        button->SetParent(form);
        button->SetBounds(320, 320, 80, 24);
        button->OnClick = [dialog](TObject*) { dialog->ShowModal(); };
        {
            testmodal::TModalAnswer answer("the program's modal form");
            for (int i = 0; i < turns; ++i)
                answer.Then([&waiting, &turn, i] {
                    waiting.push_back(rtl::PendingFreeCount());
                    turn(i);
                    Spin();
                });
            answer.Then([dialog] { dialog->SetModalResult(mrOk); });
            Spin();
            Click(button, {40, 12});
        }
        button->Free();
        dialog->Free();
        Spin();
        return waiting;
    }
    TForm* Dialog()
    {
        auto* dialog = new TForm(form);
        dialog->SetBounds(130, 130, 400, 300);
        return dialog;
    }
    // A vertical grid of three text rows on the form not shown yet.
    static TcxVerticalGrid* GridOn(TForm* dialog)
    {
        auto* grid = new TcxVerticalGrid(dialog);
        grid->SetBounds(0, 0, 300, 200);
        grid->SetParent(dialog);
        for (int i = 0; i < 3; ++i) {
            auto* row = grid->Add<TcxEditorRow>();
            const std::string name(1, char('a' + i));
            row->Properties()->SetCaption(name);
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
            row->Properties()->SetValue(Variant(name));
        }
        return grid;
    }
    static void ExpectBounded(const std::vector<int>& waiting, int turns)
    {
        ASSERT_EQ(int(waiting.size()), turns) << "not every turn was played";
        const int settled = waiting[4];
        EXPECT_LE(waiting.back(), settled + 2)
            << "from " << settled << " waiting after four turns to " << waiting.back() << " after " << turns;
    }
};

constexpr int kTurns = 40;

TEST_F(ModalFormTurns, AFilterBuildersConditionsAddedAndRemoved)
{
    TForm* dialog = Dialog();
    auto* builder = new TcxFilterControl(dialog);
    builder->SetParent(dialog);
    builder->SetBounds(10, 10, 380, 200);
    auto* host = new fbtest::HostGrid(form);
    for (const char* caption : {"表号", "读数"}) {
        auto* row = host->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        row->Properties()->DataBinding()->SetValueType("String");
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
    }
    builder->SetLinkComponent(host);
    const auto waiting = Play(dialog, kTurns, [builder](int) {
        builder->SetFocus();
        Spin();
        QTest::keyClick(builder->Peer(), Qt::Key_Insert);
        QTest::keyClick(builder->Peer(), Qt::Key_Insert);
        vcl::DrainPostedMessages();
        QTest::keyClick(builder->Peer(), Qt::Key_Delete, Qt::ControlModifier);
        vcl::DrainPostedMessages();
    });
    ExpectBounded(waiting, kTurns);
}

TEST_F(ModalFormTurns, AGridsRowsEdited)
{
    TForm* dialog = Dialog();
    TcxVerticalGrid* grid = GridOn(dialog);
    const auto waiting = Play(dialog, kTurns, [this, grid](int i) {
        grid->SetFocus();
        Spin();
        ClickValue(grid, Row(grid, i % 3));
        if (!grid->GetIsEditing())
            KeyToFocus(Qt::Key_F2);
        TypeToFocus(QString::number(i));
        KeyToFocus(Qt::Key_Return);
        KeyToFocus(Qt::Key_Down);
    });
    ExpectBounded(waiting, kTurns);
}

TEST_F(ModalFormTurns, AGridsCustomizationShownAndHidden)
{
    TForm* dialog = Dialog();
    TcxVerticalGrid* grid = GridOn(dialog);
    const auto waiting = Play(dialog, kTurns, [grid](int) {
        grid->Customizing()->SetVisible(true);
        Spin();
        grid->Customizing()->SetVisible(false);
    });
    ExpectBounded(waiting, kTurns);
}

} // namespace
