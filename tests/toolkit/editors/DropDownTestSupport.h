#pragma once
// A drop-down editor of one kind on the text family's form: its kind's units started with the
// text editor's, the reasons its popup closed recorded, and at the end the popup closed and no
// popup window left.
#include "tests/toolkit/editors/TextEditorsTestSupport.h"

#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/editors/cxDropDownEdit.h"

#include <initializer_list>
#include <vector>

template <class Edit>
class DropDownKindTest : public TextFamilyTest {
protected:
    // kind: the units of the editor kind, the drop-down editors' among them.
    explicit DropDownKindTest(std::initializer_list<EditorUnits::Start> kind) : TextFamilyTest(kind) {}
    void SetUp() override
    {
        TextFamilyTest::SetUp();
        edit = Place(new Edit(form), 10);
        edit->OnClosePopup = [this](cx::TcxControl*, cx::TcxEditCloseUpReason r) { reasons.push_back(r); };
    }
    void TearDown() override
    {
        if (edit->DroppedDown())
            edit->HidePopup(edit, cx::crUnknown);
        TextFamilyTest::TearDown();
        EXPECT_EQ(cx::cxPopupWindowCount(), 0);
    }
    Edit* edit = nullptr;
    std::vector<cx::TcxEditCloseUpReason> reasons;
};
