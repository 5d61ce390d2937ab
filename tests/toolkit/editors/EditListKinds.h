#pragma once
// The edit lists the completion tests give texts to (a combo box whose text may be any, the MRU
// editor) over one set of items, and the drag of a text out of another field that they drop onto
// them.
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxMRUEdit.h"

#include <QPoint>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace editlists {

inline const std::vector<std::string> kItems = {"旧值", "电表读数", "A相电压"};

struct ListKind {
    const char* name;
    std::function<cx::TcxCustomTextEdit*(rtl::TComponent*)> make;
};

// The edit combo box and the MRU editor over the items; the MRU editor's list drops as the text is
// typed, its own default, unless `mruDropsAsTyped` is false.
inline std::vector<ListKind> EditListKinds(bool mruDropsAsTyped = true)
{
    return {
        {"edit combo",
         [](rtl::TComponent* o) -> cx::TcxCustomTextEdit* {
             auto* e = new cx::TcxComboBox(o);
             e->Properties()->SetItems(kItems);
             return e;
         }},
        {"MRU",
         [mruDropsAsTyped](rtl::TComponent* o) -> cx::TcxCustomTextEdit* {
             auto* e = new cx::TcxMRUEdit(o);
             e->Properties()->SetLookupItems(kItems);
             if (!mruDropsAsTyped)
                 e->Properties()->SetImmediateDropDown(false);
             return e;
         }},
    };
}

// A plain field on the form whose selected text the user can drag away.
inline TEdit* NewDragSource(TWinControl* form)
{
    auto* source = new TEdit(form);
    source->SetParent(form);
    source->SetBounds(200, 200, 140, 24);
    source->DragMode = dmAutomatic;
    return source;
}

// The text dragged out of the source over a point of a control and released there; the cursor the
// drag showed over it.
inline TCursor DragOnto(TEdit* source, QWidget* target, QPoint at, const std::string& text)
{
    source->SetText(text);
    source->SelectAll();
    QTest::mousePress(source->Box()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(target, at - QPoint(1, 0));
    QTest::mouseMove(target, at);
    const TCursor over = Screen->Cursor();
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    vcl::DrainPostedMessages();
    return over;
}

} // namespace editlists
