#pragma once
// A vertical grid with text, currency, drop-down and date editors on a fixed locale (zh-CN
// profile), beside a stand-alone text editor the focus can go to: the tests of what a cell's own
// field does (its menu, an input method's words) as a user reaches it.
#include "tests/toolkit/editors/FixedLocaleTextTest.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/VGridTestSupport.h"

#include "platform/rtl/Locale.h"
#include "toolkit/core/cxFormats.h"

#include <memory>
#include <string>
#include <utility>

class VGridCellFieldTest : public FixedLocaleTextTest<vgtest::VGridTest> {
protected:
    VGridCellFieldTest()
        : FixedLocaleTextTest({cx::cxTextEditUnit::Initialize, cx::cxCurrencyEditUnit::Initialize,
                               cx::cxDropDownEditUnit::Initialize, cx::cxDateEditUnit::Initialize})
    {
    }
    void SetUp() override
    {
        FixedLocaleTextTest::SetUp();
        form->SetBounds(100, 100, 420, 320);
        Show(400, 200);
        other = new cx::TcxTextEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 260, 150, 24);
    }
    // The grid's one record laid out, the form active and the row's cell focused.
    void FocusCell(cx::TcxEditorRow* row)
    {
        grid->DataController()->SetRecordCount(1);
        grid->LayoutChanged();
        ASSERT_TRUE(Activate(form));
        grid->SetFocus();
        grid->SetFocusedRow(row);
        vcl::DrainPostedMessages();
    }
    cx::TcxTextEdit* other = nullptr;
};
