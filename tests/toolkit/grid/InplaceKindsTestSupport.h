#pragma once
// Every editor kind a vertical grid's row edits in place, as a table: how a row of the kind is
// made, the value it starts with, and how a user changes the open editor (a key, a click on an
// entry of the dropped list, a click on a radio button). The road tables of the grid walk it
// over every host.
#include "tests/toolkit/grid/VGridTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxButtonEdit.h"
#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxCheckBox.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxHyperLinkEdit.h"
#include "toolkit/editors/cxImageComboBox.h"
#include "toolkit/editors/cxMRUEdit.h"
#include "toolkit/editors/cxMaskEdit.h"
#include "toolkit/editors/cxMemo.h"
#include "toolkit/editors/cxRadioGroup.h"
#include "toolkit/editors/cxSpinEdit.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/editors/cxTimeEdit.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace kindtest {

using namespace cx;

// The units of every kind below, for a fixture's constructor (a braced list: an initializer list
// returned by a function would outlive its array); the bare list for a fixture adding its own.
#define INPLACE_KIND_UNIT_LIST                                                                                  \
    cxTextEditUnit::Initialize,      cxMemoUnit::Initialize,         cxCurrencyEditUnit::Initialize,      \
     cxHyperLinkEditUnit::Initialize, cxMaskEditUnit::Initialize,     cxSpinEditUnit::Initialize,          \
     cxTimeEditUnit::Initialize,      cxDropDownEditUnit::Initialize, cxImageComboBoxUnit::Initialize,     \
     cxMRUEditUnit::Initialize,       cxCalcEditUnit::Initialize,     cxDateEditUnit::Initialize,          \
     cxBlobEditUnit::Initialize,      cxCheckBoxUnit::Initialize,     cxRadioGroupUnit::Initialize,        \
     cxButtonEditUnit::Initialize
#define INPLACE_KIND_UNITS {INPLACE_KIND_UNIT_LIST}

// What keys and clicks reach: the widget with the focus, never null (a failure names the step).
inline QWidget* FocusOrFail()
{
    QWidget* w = FocusedWidget();
    EXPECT_NE(w, nullptr) << "no widget has the focus";
    return w;
}

// One turn of the event loop, as between two things a user does: the window system's notices
// that wait (an activation given back as a popup closed) are told before the next key.
inline void Turn()
{
    QCoreApplication::processEvents();
    vcl::DrainPostedMessages();
}

inline void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {})
{
    Turn();
    if (QWidget* w = FocusOrFail())
        QTest::sendKeyEvent(QTest::Click, w, key, text.isEmpty() ? QTest::keyToAscii(key) ? QString(QChar(QTest::keyToAscii(key))) : QString() : text, m);
    Turn();
}

inline void TypeToFocus(const char* text)
{
    for (const char* p = text; *p; ++p)
        KeyToFocus(Qt::Key(QChar(*p).toUpper().unicode()), Qt::NoModifier, QString(QChar(*p)));
}

inline void ClickAt(TWinControl* c, const TPoint& p)
{
    Turn();
    QTest::mouseClick(c->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(p.X, p.Y));
    Turn();
}

// The hosts a vertical grid gives a cell's editor: its one record, bands, two records side by side,
// or one of two records shown alone; by their names in a failure.
enum class GridHost { OneRecord, Bands, Records, OneOfRecords };

inline const char* GridHostName(GridHost h)
{
    switch (h) {
    case GridHost::OneRecord: return "one record";
    case GridHost::Bands: return "bands";
    case GridHost::Records: return "records side by side";
    case GridHost::OneOfRecords: return "one of many records";
    }
    return "";
}

// A grid of the host's kind on `owner`, its font and row headers as the road tables read them; no
// row yet, not placed.
inline TcxCustomVerticalGrid* NewGridHost(TComponent* owner, GridHost h)
{
    TcxCustomVerticalGrid* g = nullptr;
    if (h == GridHost::Records || h == GridHost::OneOfRecords) {
        auto* v = new TcxVirtualVerticalGrid(owner);
        v->SetLayoutStyle(h == GridHost::Records ? lsMultiRecordView : lsSingleRecordView);
        v->OptionsView()->SetValueWidth(120);
        g = v;
    } else {
        auto* u = new TcxVerticalGrid(owner);
        u->SetLayoutStyle(h == GridHost::Bands ? ulsBandsView : ulsSingleRecordView);
        g = u;
    }
    g->Font()->SetHeight(-16);
    g->OptionsView()->SetRowHeaderWidth(100);
    return g;
}

// A host of many records gets two, the last one focused; whether the grid is such a host.
inline bool TwoRecordsTheLastFocused(TcxCustomVerticalGrid* g)
{
    auto* v = dynamic_cast<TcxVirtualVerticalGrid*>(g);
    if (!v)
        return false;
    v->DataController()->SetRecordCount(2);
    v->DataController()->ChangeFocusedRowIndex(1);
    return true;
}

// The grid with its rows placed at the form's top left, `height` high, on the form made active,
// and laid out; whether the form became active.
inline bool ShowGridHost(TForm* form, TcxCustomVerticalGrid* g, int height)
{
    g->SetBounds(0, 0, 400, height);
    g->SetParent(form);
    g->HandleNeeded();
    const bool active = Activate(form);
    g->LayoutChanged();
    return active;
}

// One kind: its row made on a grid, the value it holds, how its open editor is changed (the
// editor and the grid given), and whether its editor drops its popup as it opens (the popup
// then holds the focus, and the first Esc is the popup's).
struct Kind {
    const char* name;
    std::function<TcxEditorRow*(TcxCustomVerticalGrid*)> add;
    Variant value;
    std::function<void(TcxCustomEdit*)> change;
    bool dropsAtOnce = false;
};

template <class P>
TcxEditorRow* AddKindRow(TcxCustomVerticalGrid* grid, const char* caption)
{
    auto* row = grid->Add<TcxEditorRow>();
    row->Properties()->SetCaption(caption);
    row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<P>());
    return row;
}

template <class P>
P* PropertiesOf(TcxEditorRow* row)
{
    return static_cast<P*>(row->Properties()->EditProperties());
}

// A list kind: its list dropped by F4 and its second entry clicked.
inline void PickSecondEntry(TcxCustomEdit* e)
{
    auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(e);
    ASSERT_NE(edit, nullptr);
    KeyToFocus(Qt::Key_F4);
    ASSERT_TRUE(edit->DroppedDown());
    auto* text = dynamic_cast<TcxCustomTextEdit*>(e);
    ASSERT_NE(text, nullptr);
    TcxCustomEditListBox* list = text->LookupData()->List();
    ASSERT_NE(list, nullptr);
    const TRect second = list->ItemRect(1);
    ClickAt(list, TPoint{second.Left + 5, second.Top + 2});
    ASSERT_FALSE(edit->DroppedDown());
}

inline std::vector<Kind> InplaceKinds()
{
    const auto typed = [](const char* text) {
        return [text](TcxCustomEdit*) { TypeToFocus(text); };
    };
    std::vector<Kind> kinds = {
        {"text", [](auto* g) { return AddKindRow<TcxTextEditProperties>(g, "text"); }, Variant(std::string("甲")), typed("7")},
        {"memo", [](auto* g) { return AddKindRow<TcxMemoProperties>(g, "memo"); }, Variant(std::string("乙")), typed("7")},
        {"mask", [](auto* g) { return AddKindRow<TcxMaskEditProperties>(g, "mask"); }, Variant(std::string("丙")), typed("7")},
        {"spin", [](auto* g) { return AddKindRow<TcxSpinEditProperties>(g, "spin"); }, Variant(3), typed("7")},
        {"currency", [](auto* g) { return AddKindRow<TcxCurrencyEditProperties>(g, "currency"); }, Variant(3.5), typed("7")},
        {"hyperlink", [](auto* g) { return AddKindRow<TcxHyperLinkEditProperties>(g, "link"); }, Variant(std::string("a.b")), typed("7")},
        {"time", [](auto* g) { return AddKindRow<TcxTimeEditProperties>(g, "time"); },
         Variant::FromDate(rtl::EncodeTime(10, 30, 0, 0)), typed("1")},
        {"date", [](auto* g) { return AddKindRow<TcxDateEditProperties>(g, "date"); },
         Variant::FromDate(rtl::EncodeDate(2024, 3, 5)), typed("1")},
        {"calc", [](auto* g) { return AddKindRow<TcxCalcEditProperties>(g, "calc"); }, Variant(4.0), typed("7")},
        {"combo",
         [](auto* g) {
             auto* row = AddKindRow<TcxComboBoxProperties>(g, "combo");
             PropertiesOf<TcxComboBoxProperties>(row)->SetItems({"峰", "平", "谷"});
             return row;
         },
         Variant(std::string("峰")), typed("7")},
        {"fixed list",
         [](auto* g) {
             auto* row = AddKindRow<TcxComboBoxProperties>(g, "fixed");
             PropertiesOf<TcxComboBoxProperties>(row)->SetItems({"A", "B", "C"});
             PropertiesOf<TcxComboBoxProperties>(row)->SetDropDownListStyle(lsFixedList);
             return row;
         },
         Variant(std::string("A")), PickSecondEntry},
        {"mru",
         [](auto* g) {
             auto* row = AddKindRow<TcxMRUEditProperties>(g, "mru");
             PropertiesOf<TcxMRUEditProperties>(row)->SetItems({"东区", "西区"});
             return row;
         },
         Variant(std::string("丁")), typed("7")},
        {"image combo",
         [](auto* g) {
             auto* row = AddKindRow<TcxImageComboBoxProperties>(g, "image");
             for (auto [value, text] : {std::pair{1, "one"}, std::pair{2, "two"}, std::pair{3, "three"}}) {
                 TcxImageComboBoxItem* item = PropertiesOf<TcxImageComboBoxProperties>(row)->Items()->Add();
                 item->SetValue(Variant(value));
                 item->SetDescription(text);
             }
             return row;
         },
         Variant(1), PickSecondEntry},
        {"button edit", [](auto* g) { return AddKindRow<TcxButtonEditProperties>(g, "button"); }, Variant(std::string("戊")), typed("7")},
        {"check box", [](auto* g) { return AddKindRow<TcxCheckBoxProperties>(g, "check"); }, Variant(false),
         [](TcxCustomEdit*) { KeyToFocus(Qt::Key_Space, Qt::NoModifier, " "); }},
        {"radio group",
         [](auto* g) {
             auto* row = AddKindRow<TcxRadioGroupProperties>(g, "radio");
             PropertiesOf<TcxRadioGroupProperties>(row)->AddItem("正向", Variant(1));
             PropertiesOf<TcxRadioGroupProperties>(row)->AddItem("反向", Variant(2));
             row->SetHeight(40);
             return row;
         },
         Variant(1),
         // A click on the other button, as a user changes the group.
         [](TcxCustomEdit* e) {
             auto* group = dynamic_cast<TcxCustomRadioGroup*>(e);
             ASSERT_NE(group, nullptr);
             TcxCustomRadioGroupButton* other = group->RadioButton(1);
             ClickAt(other, TPoint{other->Width() / 2, other->Height() / 2});
             ASSERT_EQ(group->ItemIndex(), 1);
         }},
        {"blob", [](auto* g) { return AddKindRow<TcxBlobEditProperties>(g, "blob"); }, Variant(std::string("note")),
         typed("7"), true},
    };
    return kinds;
}

} // namespace kindtest
