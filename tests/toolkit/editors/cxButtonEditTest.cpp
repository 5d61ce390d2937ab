// The button editor: one default ellipsis button, stored buttons replacing it, the buttons-only
// view and the registration.
#include "tests/platform/vcl/VclTestSupport.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "toolkit/core/cxLookAndFeelPainters.h"
#include "toolkit/core/cxLookAndFeels.h"
#include "toolkit/editors/cxButtonEdit.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditUtils.h"

#include <gtest/gtest.h>

using namespace cx;

namespace {

// Runs a button editor on an activated form and checks its button collection, its view info and
// what its unit registers. Each test starts with a fresh form and editor, created after the unit's
// initialization has run; teardown frees the form, and the editor it owns, before the unit is
// finalized. The loading test drives ReadState by hand with a hand-made stream, while the other
// test reads the properties and the registries directly.
class ButtonEditTest : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override
    {
        units.Initialize();
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 320, 200);
        edit = new TcxButtonEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 150, 24);
        ASSERT_TRUE(Activate(form));
    }
    void TearDown() override
    {
        form->Free();
        units.Finalize();
    }
    const EditorUnits units{cxButtonEditUnit::Initialize};
    TForm* form = nullptr;
    TcxButtonEdit* edit = nullptr;
};

TEST_F(ButtonEditTest, ANewEditorHasOneDefaultEllipsisButtonThatStoredButtonsReplace)
{
    ASSERT_EQ(edit->Properties()->Buttons()->Count(), 1);
    EXPECT_EQ(edit->Properties()->Buttons()->Items(0)->Kind(), bkEllipsis);
    EXPECT_TRUE(edit->Properties()->Buttons()->Items(0)->Default());
    ASSERT_EQ(edit->EditViewInfo()->ButtonCount(), 1);

    // Loading: the default goes before the first state is read, the stored ones stay.
    TMemoryStream stream;
    {
        // The inner scope destroys the writer, which flushes its buffer into the stream before the
        // reader starts. A lone list end is a state with no properties, so any change to the
        // buttons comes from ReadState itself.
        TWriter writer(&stream, 16);
        writer.WriteListEnd();
    }
    stream.SetPosition(0);
    TReader reader(&stream, 16);
    edit->ReadState(&reader);
    EXPECT_EQ(edit->Properties()->Buttons()->Count(), 0);
    edit->Properties()->Buttons()->Add()->SetKind(bkDown);
    edit->Properties()->Buttons()->Add()->SetKind(bkText);
    // Rewinding lets the same reader meet the list end again. This second read must keep both
    // added buttons, since only the first one drops the default.
    stream.SetPosition(0);
    edit->ReadState(&reader);
    ASSERT_EQ(edit->Properties()->Buttons()->Count(), 2);
    EXPECT_EQ(edit->Properties()->Buttons()->Items(0)->Kind(), bkDown);
    EXPECT_EQ(edit->EditViewInfo()->ButtonCount(), 2);
}

TEST_F(ButtonEditTest, ButtonsOnlyHidesTheCursorAndTheKindIsRegistered)
{
    edit->Properties()->SetViewStyle(vsButtonsOnly);
    EXPECT_TRUE(edit->Properties()->HideCursor());
    EXPECT_EQ(edit->Properties()->GetEditingStyle(), esNoEdit);
    EXPECT_TRUE(bool(FindRegisteredEditPropertiesClass("TcxButtonEditProperties")));
    EXPECT_EQ(std::string(edit->Properties()->GetContainerClass()->ClassName()), "TcxButtonEdit");
    // The button editor's unit is the only one this fixture initializes, and it leaves the filter
    // controller without a helper for these properties.
    EXPECT_EQ(FilterEditsController()->FindHelper(TcxCustomEditPropertiesClass::Of<TcxButtonEditProperties>().Meta()),
              nullptr);
    EXPECT_EQ(edit->InternalGetNotPublishedStyleValues() & cxStyleValue(svButtonStyle), 0u);
}

} // namespace
