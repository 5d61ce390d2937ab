// The focused field of a form goes (freed by its own key handler, by a timer, by the program
// outside any event, by a plain delete, with the panel around it, moved to another form) while the
// form stays active: the user's next keys reach a field of the form (the active control, the
// nearest field around the one that went, else the first in tab order), never nothing. A field
// whose window is made again keeps the keys.
#include "VclTestSupport.h"
#include "tests/common/ModalAnswer.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <QTest>

#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

namespace focusgoeson {

class FocusGoesOn : public ::testing::Test, public VclFixture {
public: // the case tables reach the fixture through a reference
    void SetUp() override
    {
        form = new TForm(nullptr);
        form->SetBounds(40, 40, 360, 260);
        first = Edit(form, 10);
        doomed = Edit(form, 40);
        last = Edit(form, 70);
        ASSERT_TRUE(Activate(form));
    }
    void TearDown() override
    {
        form->Free();
        Settle();
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
    }
    static TEdit* Edit(TWinControl* parent, int top)
    {
        auto* e = new TEdit(parent->GetParentForm() ? static_cast<rtl::TComponent*>(parent->GetParentForm())
                                                      : static_cast<rtl::TComponent*>(parent));
        e->SetParent(parent);
        e->SetBounds(10, top, 120, 24);
        return e;
    }
    // Types into whatever holds the focus once what runs now is over; false when nothing does.
    static bool TypeAtTheFocus(const char* text)
    {
        return testkeys::Keys(QString::fromUtf8(text));
    }
    TForm* form = nullptr;
    TEdit* first = nullptr;
    TEdit* doomed = nullptr;
    TEdit* last = nullptr;
};

struct Road {
    const char* how;
    // Makes the focused field's window go; `gone` is set once it went.
    std::function<void(FocusGoesOn&, TEdit* focused, bool& gone)> act;
};

TEST_F(FocusGoesOn, TheFocusedFieldFreedTheKeysGoToTheFirstFieldInTabOrder)
{
    const Road roads[] = {
        {"freed by its own key handler", [](FocusGoesOn&, TEdit* e, bool& gone) {
             e->OnKeyDown = [e, &gone](rtl::TObject*, std::uint16_t& key, TShiftState) {
                 if (key == VK_F9) {
                     e->Free();
                     gone = true;
                 }
             };
             QTest::keyClick(e->Peer(), Qt::Key_F9);
         }},
        {"freed by a timer", [](FocusGoesOn& t, TEdit* e, bool& gone) {
             auto* timer = new TTimer(t.form);
             timer->SetInterval(10);
             timer->SetOnTimer([e, timer, &gone](rtl::TObject*) {
                 timer->Free();
                 e->Free();
                 gone = true;
             });
         }},
        {"freed by the program outside any event", [](FocusGoesOn&, TEdit* e, bool& gone) {
             e->Free();
             gone = true;
         }},
        {"deleted by the program outside any event", [](FocusGoesOn&, TEdit* e, bool& gone) {
             delete e;
             gone = true;
         }},
        {"the panel around it freed by a timer", [](FocusGoesOn& t, TEdit* e, bool& gone) {
             auto* timer = new TTimer(t.form);
             timer->SetInterval(10);
             timer->SetOnTimer([e, timer, &gone](rtl::TObject*) {
                 timer->Free();
                 e->Parent()->Free();
                 gone = true;
             });
         }},
        {"moved to another form by its own key handler", [](FocusGoesOn& t, TEdit* e, bool& gone) {
             auto* other = new TForm(t.form);
             other->SetBounds(420, 40, 200, 120);
             e->OnKeyDown = [e, other, &gone](rtl::TObject*, std::uint16_t& key, TShiftState) {
                 if (key == VK_F9) {
                     e->SetParent(other);
                     gone = true;
                 }
             };
             QTest::keyClick(e->Peer(), Qt::Key_F9);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.how);
        const bool inPanel = std::string(road.how).find("panel") != std::string::npos;
        TEdit* focused = doomed;
        if (inPanel) {
            auto* panel = new TPanel(form);
            panel->SetParent(form);
            panel->SetBounds(150, 10, 180, 80);
            focused = Edit(panel, 10);
        }
        first->SetText("");
        focused->SetFocus();
        ASSERT_TRUE(SpinUntil([&] { return focused->Focused(); }));
        bool gone = false;
        road.act(*this, focused, gone);
        ASSERT_TRUE(SpinUntil([&] { return gone; }));
        ASSERT_TRUE(TypeAtTheFocus("ab")) << "the keys reach nothing";
        EXPECT_EQ(first->Text(), "ab") << "focus in " << testkeys::Describe(QApplication::focusWidget());
        if (focused == doomed)
            doomed = Edit(form, 40);
        if (HasFatalFailure())
            return;
    }
}

// The focused field, or the panel around it, disabled or hidden by the field's own key handler or
// by the program outside any event: what the user types then never lands in the field that no
// longer takes input. A field hidden gives the focus on (the form has no active control left that
// could take it, nor a tab stop around the field): the keys reach the first field in tab order.
struct HideWay {
    const char* how;
    bool hide, byItsKey, panel = false;
};

void FocusGoesOnTypeAfter(FocusGoesOn& t, std::initializer_list<HideWay> ways)
{
    for (const HideWay& way : ways) {
        SCOPED_TRACE(way.how);
        TWinControl* around = t.form;
        if (way.panel) {
            auto* panel = new TPanel(t.form);
            panel->SetParent(t.form);
            panel->SetBounds(150, 90, 180, 60);
            around = panel;
        }
        TEdit* e = FocusGoesOn::Edit(around, way.panel ? 10 : 100);
        TControl* goes = way.panel ? static_cast<TControl*>(around) : e;
        t.first->SetText("");
        e->SetFocus();
        ASSERT_TRUE(SpinUntil([&] { return e->Focused(); }));
        const auto act = [goes, hide = way.hide] {
            if (hide)
                goes->SetVisible(false);
            else
                goes->SetEnabled(false);
        };
        if (way.byItsKey) {
            e->OnKeyDown = [act](rtl::TObject*, std::uint16_t& key, TShiftState) {
                if (key == VK_F9)
                    act();
            };
            QTest::keyClick(e->Peer(), Qt::Key_F9);
        } else {
            act();
        }
        Settle();
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClicks(focus, "ab");
        EXPECT_EQ(e->Text(), "") << "typed into a field " << (way.hide ? "hidden" : "disabled")
                                 << "; focus in " << testkeys::Describe(QApplication::focusWidget());
        if (way.hide) {
            EXPECT_EQ(t.first->Text(), "ab") << "focus in " << testkeys::Describe(QApplication::focusWidget());
        }
        if (way.panel)
            around->Free();
        else
            e->Free();
        Settle();
    }
}

TEST_F(FocusGoesOn, TheFocusedFieldDisabledTakesNoMoreKeys)
{
    FocusGoesOnTypeAfter(*this, {{"disabled by its own key handler", false, true},
                                 {"disabled by the program outside any event", false, false},
                                 {"the panel around it disabled by the program", false, false, true}});
}

TEST_F(FocusGoesOn, TheFocusedFieldHiddenTakesNoMoreKeys)
{
    FocusGoesOnTypeAfter(*this, {{"hidden by its own key handler", true, true},
                                 {"hidden by the program outside any event", true, false},
                                 {"the panel around it hidden by its key handler", true, true, true},
                                 {"the panel around it hidden by the program", true, false, true}});
}

// The focused field's window made again by its own key handler: it keeps the focus.
TEST_F(FocusGoesOn, TheFocusedFieldsWindowMadeAgainKeepsTheKeys)
{
    doomed->SetFocus();
    ASSERT_TRUE(SpinUntil([&] { return doomed->Focused(); }));
    doomed->OnKeyDown = [this](rtl::TObject*, std::uint16_t& key, TShiftState) {
        if (key == VK_F9)
            doomed->RecreateWnd();
    };
    QTest::keyClick(doomed->Peer(), Qt::Key_F9);
    ASSERT_TRUE(TypeAtTheFocus("ab")) << "the keys reach nothing";
    EXPECT_EQ(doomed->Text(), "ab") << "focus in " << testkeys::Describe(QApplication::focusWidget());
}

// In a modal dialog: the focused field freed by its own key handler; the keys go to the dialog's
// other field, and Esc still reaches the dialog's Cancel button.
TEST_F(FocusGoesOn, InAModalDialogTheKeysGoToItsOtherField)
{
    auto* dialog = new TForm(nullptr);
    dialog->SetBounds(80, 300, 240, 140);
    TEdit* stays = Edit(dialog, 10);
    TEdit* goes = Edit(dialog, 40);
    auto* cancel = new TButton(dialog);
    cancel->SetParent(dialog);
    cancel->SetBounds(10, 80, 80, 26);
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
    goes->OnKeyDown = [goes](rtl::TObject*, std::uint16_t& key, TShiftState) {
        if (key == VK_F9)
            goes->Free();
    };
    std::string typed;
    TModalResult result = mrNone;
    {
        testmodal::TModalAnswer answer("the dialog whose focused field goes");
        answer.Then([goes] {
                  goes->SetFocus();
                  QTest::keyClick(goes->Peer(), Qt::Key_F9);
              })
            .Then([] { testkeys::Keys(QStringLiteral("ab")); },
                  [] { return QApplication::focusWidget() != nullptr; })
            .Then([&typed, stays] {
                typed = stays->Text();
                testkeys::Key(Qt::Key_Escape);
            });
        result = dialog->ShowModal();
    }
    EXPECT_EQ(typed, "ab");
    EXPECT_EQ(result, mrCancel);
    dialog->Free();
}

} // namespace focusgoeson
