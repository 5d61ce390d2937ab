#pragma once
// A shown, active form with the editor units started and the fake font, for the tests of one
// editor kind; the form goes before the units shut down.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"

#include "platform/gdi/Text.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditUtils.h"

class EditorKindTest : public ControlBaseTest {
protected:
    // kind: the units of the editor kind (or kinds) the test places.
    explicit EditorKindTest(std::initializer_list<EditorUnits::Start> kind = {}) : units(kind) {}
    void SetUp() override
    {
        ControlBaseTest::SetUp();
        units.Initialize();
        gdi::SetFontEngine(gdi::MakeFakeFontEngine());
        ASSERT_TRUE(Activate(form));
    }
    void TearDown() override
    {
        FreeForm();
        units.Finalize();
        gdi::SetFontEngine(nullptr);
        ControlBaseTest::TearDown();
    }
    // The form goes before the units shut down (a test that frees it first still may).
    void FreeForm()
    {
        if (form)
            form->Free();
        form = nullptr;
    }
    const EditorUnits units;
};
