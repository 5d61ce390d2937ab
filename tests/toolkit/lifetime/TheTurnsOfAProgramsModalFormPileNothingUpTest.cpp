// A program's own form shown modally from a click, holding a control the user works turn after
// turn: a filter builder whose conditions are added and removed, a vertical grid whose rows are
// edited, a grid whose customization form is shown and hidden; and a Qt dialog run by exec holding
// a grid through a control host (as the console's delay dialog does), opened from a click on a
// button of ours or on a Qt button. What the turns make and drop is
// destroyed between the turns, not kept until the form closes: the objects waiting stay bounded.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"
#include "tests/common/ModalAnswer.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ControlHost.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/grid/cxFilterControl.h"
#include "toolkit/grid/cxVGridCustomizing.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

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
    static TcxVerticalGrid* GridOn(TCustomForm* dialog)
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
    void GridInAQtDialog(bool fromOurButton);
    static void ExpectBounded(const std::vector<int>& waiting, int turns)
    {
        ASSERT_EQ(int(waiting.size()), turns) << "not every turn was played";
        const int settled = waiting[4];
        EXPECT_LE(waiting.back(), settled + 2)
            << "from " << settled << " waiting after four turns to " << waiting.back() << " after " << turns;
    }
};

constexpr int kModalTurns = 40;

TEST_F(ModalFormTurns, AFilterBuildersConditionsAddedAndRemoved)
{
    TForm* dialog = Dialog();
    auto* builder = fbtest::BuilderOnMeterRows(dialog, form);
    const auto waiting = Play(dialog, kModalTurns, [builder](int) {
        builder->SetFocus();
        Spin();
        QTest::keyClick(builder->Peer(), Qt::Key_Insert);
        QTest::keyClick(builder->Peer(), Qt::Key_Insert);
        vcl::DrainPostedMessages();
        QTest::keyClick(builder->Peer(), Qt::Key_Delete, Qt::ControlModifier);
        vcl::DrainPostedMessages();
    });
    ExpectBounded(waiting, kModalTurns);
}

// Each row edited (click, type, Enter, Down) makes and drops a part of the grid (the timer that
// shows its editor after a click).
TEST_F(ModalFormTurns, AGridsRowsEdited)
{
    TForm* dialog = Dialog();
    TcxVerticalGrid* grid = nullptr;   // made on the shown form: a grid made on a hidden one asks for the focus
    const auto waiting = Play(dialog, kModalTurns, [this, dialog, &grid](int i) {
        if (!grid)
            grid = GridOn(dialog);
        grid->SetFocus();
        Spin();
        ClickValue(grid, Row(grid, i % 3));
        if (!grid->GetIsEditing())
            KeyToFocus(Qt::Key_F2);
        TypeToFocus(QString::number(i));
        KeyToFocus(Qt::Key_Return);
        KeyToFocus(Qt::Key_Down);
    });
    ExpectBounded(waiting, kModalTurns);
}

// Each show and hide makes and drops the customization form, its lists and its buttons.
TEST_F(ModalFormTurns, AGridsCustomizationShownAndHidden)
{
    TForm* dialog = Dialog();
    TcxVerticalGrid* grid = nullptr;
    const auto waiting = Play(dialog, kModalTurns, [dialog, &grid](int) {
        if (!grid)
            grid = GridOn(dialog);
        grid->Customizing()->SetVisible(true);
        Spin();
        grid->Customizing()->SetVisible(false);
    });
    ExpectBounded(waiting, kModalTurns);
}

// The grid in a Qt dialog's run, opened from a click on our button (an event of ours is under way)
// or on a Qt button of the program's (none is).
void ModalFormTurns::GridInAQtDialog(bool fromOurButton)
{
    SCOPED_TRACE(fromOurButton ? "opened from our button" : "opened from a Qt button");
    auto* dialog = new QDialog(form->Peer()->window());
    auto* layout = new QVBoxLayout(dialog);
    auto* host = new vcl::TControlHost(dialog);
    layout->addWidget(host, 1);
    dialog->resize(320, 240);
    TcxVerticalGrid* grid = nullptr;
    std::vector<int> waiting;
    auto open = [dialog] { dialog->exec(); };
    TButton* ours = nullptr;
    QPushButton* qt = nullptr;
    if (fromOurButton) {
        ours = new TButton(form);
        ours->SetParent(form);
        ours->SetBounds(320, 320, 80, 24);
        ours->OnClick = [&open](TObject*) { open(); };
    } else {
        qt = new QPushButton(QStringLiteral("延时设置"), form->Peer());
        qt->setGeometry(320, 280, 80, 24);
        qt->show();
        QObject::connect(qt, &QPushButton::clicked, qt, [&open] { open(); });
    }
    {
        testmodal::TModalAnswer answer("the program's Qt dialog");
        for (int i = 0; i < kModalTurns; ++i)
            answer.Then([&, i] {
                waiting.push_back(rtl::PendingFreeCount());
                if (!grid) {
                    grid = GridOn(host->Form());
                    host->SetControl(grid);
                    Spin();
                }
                grid->SetFocus();
                Spin();
                ClickValue(grid, Row(grid, i % 3));
                if (!grid->GetIsEditing())
                    KeyToFocus(Qt::Key_F2);
                TypeToFocus(QString::number(i));
                KeyToFocus(Qt::Key_Return);
                KeyToFocus(Qt::Key_Down);
            });
        answer.Then([dialog] { dialog->accept(); });
        Spin();
        if (ours)
            Click(ours, {40, 12});
        else
            QTest::mouseClick(qt, Qt::LeftButton);
    }
    delete dialog;
    if (ours)
        ours->Free();
    delete qt;
    Spin();
    ExpectBounded(waiting, kModalTurns);
}

// As the console's delay dialog is opened, from a Qt check box.
TEST_F(ModalFormTurns, AGridInAQtDialogOpenedFromAQtButton) { GridInAQtDialog(false); }

// As the rows edited above, in a Qt dialog's run opened from a click on a button of ours (an event
// of ours is under way, and the dialog's loop turns inside it).
TEST_F(ModalFormTurns, AGridInAQtDialogOpenedFromOurButton) { GridInAQtDialog(true); }

} // namespace
