// The check box editor: the state values and their acceptance rules, the click cycle, Space
// pressed and released, a press released outside, the accelerator and the painted square.
#include "tests/toolkit/controls/ControlsTestSupport.h"

#include "platform/gdi/Text.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/data/cxVariants.h"
#include "toolkit/editors/cxCheckBox.h"
#include "toolkit/editors/cxFilterControlUtils.h"
#include "toolkit/editors/cxGroupBox.h"

#include <QTest>

using namespace cx;

class CxCheckBoxEditorTest : public ControlBaseTest {
protected:
    void SetUp() override
    {
        ControlBaseTest::SetUp();
        gdi::SetFontEngine(gdi::MakeFakeFontEngine());
        ASSERT_TRUE(Activate(form));
        box = new TcxCheckBox(form);
        box->SetParent(form);
        box->SetBounds(10, 10, 120, 21);
        box->SetCaption("&Check");
        box->Style()->SetBorderStyle(cbs3D);
        props = box->Properties();
        props->OnChange = [this](TObject*) { ++changes; };
    }
    void TearDown() override
    {
        ControlBaseTest::TearDown();
        gdi::SetFontEngine(nullptr);
    }
    void Mouse(unsigned msg, int x, int y, unsigned keys)
    {
        const TPoint p = ScreenOf(box, x, y);
        Fixed().SetCursorPos(p);
        vcl::input::InjectMouse(msg, p, keys);
        vcl::DrainPostedMessages();
    }
    void Click(int x, int y)
    {
        Mouse(WM_MOUSEMOVE, x, y, 0);
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y, 0);
    }
    TcxCheckBox* box = nullptr;
    TcxCheckBoxProperties* props = nullptr;
    int changes = 0;
};

TEST_F(CxCheckBoxEditorTest, DefaultValuesAndTheirStates)
{
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_EQ(props->GetState(true), cbsChecked);
    EXPECT_EQ(props->GetState(false), cbsUnchecked);
    EXPECT_EQ(props->GetState(Null), cbsGrayed);
    EXPECT_EQ(props->GetState(1), cbsGrayed);   // not exactly True
    EXPECT_EQ(props->GetStateDisplayText(true), "True");
    EXPECT_EQ(props->GetStateDisplayText(false), "False");
    EXPECT_EQ(props->GetStateDisplayText(Null), "");
}

TEST_F(CxCheckBoxEditorTest, StateValuesRefuseRepeatsAndNull)
{
    props->SetValueChecked(false);   // the unchecked value
    EXPECT_TRUE(VarEqualsExact(props->ValueChecked(), true));
    props->SetValueChecked(Null);
    EXPECT_TRUE(VarEqualsExact(props->ValueChecked(), true));
    props->SetValueGrayed("?");
    EXPECT_EQ(VarToStr(props->ValueGrayed()), "?");
    props->SetValueGrayed(Null);
    EXPECT_TRUE(props->ValueGrayed().IsNull());
    props->SetStateValues("Y", "Y", "N");   // repeats: refused as a whole
    EXPECT_TRUE(VarEqualsExact(props->ValueChecked(), true));
    props->SetStateValues("Y", Null, "N");
    EXPECT_EQ(VarToStr(props->ValueChecked()), "Y");
    EXPECT_EQ(VarToStr(props->ValueUnchecked()), "N");
}

TEST_F(CxCheckBoxEditorTest, ClicksCycleWithAndWithoutGrayed)
{
    std::string seen;
    for (int i = 0; i < 3; ++i) {
        Click(60, 10);   // on the caption
        seen += char('0' + box->State());
    }
    EXPECT_EQ(seen, "101");
    box->SetState(cbsGrayed);
    Click(7, 10);   // on the square
    EXPECT_EQ(box->State(), cbsChecked);

    props->SetAllowGrayed(true);
    box->SetState(cbsUnchecked);
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        Click(60, 10);
        seen += char('0' + box->State());
    }
    EXPECT_EQ(seen, "210");
}

TEST_F(CxCheckBoxEditorTest, APressReleasedOutsideDoesNotToggle)
{
    Mouse(WM_MOUSEMOVE, 60, 10, 0);
    Mouse(WM_LBUTTONDOWN, 60, 10, MK_LBUTTON);
    EXPECT_EQ(box->CheckState(), ecsPressed);
    Mouse(WM_MOUSEMOVE, 200, 10, MK_LBUTTON);
    EXPECT_NE(box->CheckState(), ecsPressed);
    Mouse(WM_LBUTTONUP, 200, 10, 0);
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_EQ(changes, 0);
}

TEST_F(CxCheckBoxEditorTest, SpaceShowsThePressedSquareAndTogglesOnceOnRelease)
{
    box->SetFocus();
    QTest::keyPress(box->Peer(), Qt::Key_Space);
    vcl::DrainPostedMessages();
    EXPECT_EQ(box->CheckState(), ecsPressed);
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_EQ(PixelOf(box, 5, 7), Sys(clBtnFace));   // the pushed face
    QTest::keyRelease(box->Peer(), Qt::Key_Space);
    vcl::DrainPostedMessages();
    EXPECT_EQ(box->CheckState(), ecsNormal);
    EXPECT_EQ(box->State(), cbsChecked);
    EXPECT_EQ(changes, 1);
}

TEST_F(CxCheckBoxEditorTest, AcceleratorFocusesAndToggles)
{
    EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 'x'), 0);
    EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 'C'), 1);
    EXPECT_TRUE(box->Focused());
    EXPECT_EQ(box->State(), cbsChecked);
    // The real keys: Alt with the accelerator from another control toggles it back.
    auto* other = new TButton(form);
    other->SetParent(form);
    other->SetBounds(10, 60, 80, 24);
    other->SetFocus();
    QTest::keyClick(other->Peer(), Qt::Key_C, Qt::AltModifier);
    vcl::DrainPostedMessages();
    EXPECT_TRUE(box->Focused());
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_EQ(changes, 2);
}

// Around the square and behind the caption a check box shows its parent's colour, also after the
// parent's colour changes, unless a colour of its own is given.
TEST_F(CxCheckBoxEditorTest, ShowsItsParentsColourBehindTheCaption)
{
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 40, 200, 40);
    panel->SetColor(clYellow);
    auto* other = new TcxCheckBox(form);
    other->SetParent(panel);
    other->SetBounds(10, 10, 150, 21);
    other->SetCaption("选中 Check");
    // Right of the caption's text, and between the square and the text.
    const TPoint probes[] = {{110, 10}, {17, 2}, {115, 18}};
    for (const TPoint& p : probes) {
        EXPECT_EQ(PixelOf(box, p.X, p.Y), Sys(form->Color())) << p.X << "," << p.Y;
        EXPECT_EQ(PixelOf(other, p.X, p.Y), Sys(clYellow)) << p.X << "," << p.Y;
    }
    panel->SetColor(clAqua);
    EXPECT_EQ(PixelOf(other, 140, 10), Sys(clAqua));
    other->Style()->SetColor(clLime);
    EXPECT_EQ(PixelOf(other, 140, 10), Sys(clLime));
    panel->SetColor(clYellow);
    EXPECT_EQ(PixelOf(other, 140, 10), Sys(clLime));
}

// One click of the mouse, on the square or on the caption, is one OnClick: the value change's.
TEST_F(CxCheckBoxEditorTest, ARealClickFiresOnClickOnce)
{
    int clicks = 0;
    box->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, box);
        ++clicks;
    };
    for (const QPoint at : {QPoint(60, 10), QPoint(7, 10)}) {
        vcl::input::ResetClickCount();
        const int before = clicks;
        QTest::mouseClick(box->Peer(), Qt::LeftButton, Qt::NoModifier, at);
        vcl::DrainPostedMessages();
        EXPECT_EQ(clicks, before + 1) << at.x();
    }
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_EQ(changes, 2);
}

// A state the user changed is validated when the focus leaves, as any edited value is: the
// validation handler is asked once per change, and not at all when nothing changed.
TEST_F(CxCheckBoxEditorTest, AClickedStateIsValidatedWhenTheFocusLeaves)
{
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(10, 60, 80, 24);
    int validations = 0;
    props->OnValidate = [&](TObject*, Variant&, std::string&, bool&) { ++validations; };
    const auto clickOn = [](TWinControl* c, QPoint at) {
        vcl::input::ResetClickCount();
        QTest::mouseClick(c->Peer(), Qt::LeftButton, Qt::NoModifier, at);
        vcl::DrainPostedMessages();
    };
    clickOn(box, QPoint(7, 10));
    ASSERT_TRUE(box->Focused());
    EXPECT_EQ(box->State(), cbsChecked);
    EXPECT_EQ(validations, 0);   // not while it keeps the focus
    clickOn(other, QPoint(5, 5));
    ASSERT_TRUE(other->Focused());
    EXPECT_EQ(validations, 1);
    // In and out again without a change: nothing to validate.
    box->SetFocus();
    other->SetFocus();
    vcl::DrainPostedMessages();
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(box->State(), cbsChecked);
}

// Esc after a click gives back the state the box had when the focus came in; a second Esc, with
// nothing changed since, leaves it.
TEST_F(CxCheckBoxEditorTest, EscGivesBackTheStateTheBoxHadWhenTheFocusCameIn)
{
    box->SetFocus();
    vcl::DrainPostedMessages();
    ASSERT_EQ(box->State(), cbsUnchecked);
    Click(7, 10);
    Click(7, 10);
    Click(7, 10);
    ASSERT_EQ(box->State(), cbsChecked);
    testkeys::Key(Qt::Key_Escape);
    vcl::DrainPostedMessages();
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_TRUE(box->Focused());
    testkeys::Key(Qt::Key_Escape);
    vcl::DrainPostedMessages();
    EXPECT_EQ(box->State(), cbsUnchecked);
}

// Loading: a state read from the stream is kept, a box with none ends unchecked, and neither
// reports a click or a change; state values that repeat each other are taken while loading.
TEST_F(CxCheckBoxEditorTest, LoadingKeepsTheReadStateOrEndsUnchecked)
{
    props->SetAllowGrayed(true);
    box->SetState(cbsChecked);
    changes = 0;
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };

    box->SetLoading(true);
    box->SetState(cbsGrayed);
    EXPECT_EQ(box->State(), cbsChecked);   // only remembered until loading ends
    props->SetValueChecked(false);         // repeats the unchecked value: taken while loading
    EXPECT_TRUE(VarEqualsExact(props->ValueChecked(), false));
    props->SetValueChecked(true);
    box->Loaded();
    EXPECT_EQ(box->State(), cbsGrayed);

    box->SetLoading(true);
    box->Loaded();
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(changes, 0);
    props->SetValueChecked(false);   // loaded: refused again
    EXPECT_TRUE(VarEqualsExact(props->ValueChecked(), true));
}

namespace {
// An old stream that kept the box's caption in its properties.
class OldCheckBoxProperties : public rtl::TPersistent {
public:
    void DefineProperties(rtl::TFiler* filer) override
    {
        filer->DefineProperty("Caption", nullptr, [](rtl::TWriter* w) { w->WriteString("启用 &Enable"); }, true);
    }
};
} // namespace

TEST_F(CxCheckBoxEditorTest, ACaptionFromAnOldStreamBecomesTheText)
{
    rtl::TMemoryStream stream;
    {
        OldCheckBoxProperties old;
        rtl::TWriter writer(&stream, 64);
        writer.WriteProperties(&old);
    }
    stream.SetPosition(0);
    rtl::TReader reader(&stream, 64);
    reader.ReadProperties(props);
    EXPECT_EQ(props->Caption(), "启用 &Enable");
    EXPECT_EQ(box->Caption(), "启用 &Enable");
    // Never written back: the box's own text is what is stored.
    rtl::TMemoryStream out;
    {
        rtl::TWriter writer(&out, 64);
        writer.WriteProperties(props);
    }
    const std::string bytes(reinterpret_cast<const char*>(out.Memory()), std::size_t(out.Size()));
    EXPECT_EQ(bytes.find("Caption"), std::string::npos);
}

// The box and its action: the action's caption and check reach the box without a click or a
// change notice, a real click runs the action once (AutoCheck checks it) and the box follows.
TEST_F(CxCheckBoxEditorTest, AnActionLinkedBoxShowsAndRunsTheAction)
{
    auto* action = new TAction(form);
    action->SetCaption("自动应答");
    action->SetChecked(true);
    action->AutoCheck = true;
    int executed = 0;
    action->OnExecute = [&](TObject*) { ++executed; };
    box->SetAction(action);
    EXPECT_NE(dynamic_cast<TcxCheckBoxActionLink*>(box->ActionLink()), nullptr);
    EXPECT_EQ(box->Caption(), "自动应答");
    EXPECT_EQ(box->State(), cbsChecked);
    EXPECT_EQ(changes, 0);

    action->SetChecked(false);
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_EQ(changes, 0);

    vcl::input::ResetClickCount();
    QTest::mouseClick(box->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    vcl::DrainPostedMessages();
    EXPECT_EQ(executed, 1);
    EXPECT_TRUE(action->Checked());
    EXPECT_EQ(box->State(), cbsChecked);

    // A grayed box no longer shows the action's check and keeps its own state.
    props->SetAllowGrayed(true);
    box->SetState(cbsGrayed);
    action->SetChecked(false);
    EXPECT_EQ(box->State(), cbsGrayed);
}

TEST(CxCheckBoxUnit, RegistersTheEditorKindAndItsFilterHelper)
{
    cxCheckBoxUnit::Initialize();
    EXPECT_TRUE(bool(FindRegisteredEditPropertiesClass("TcxCheckBoxProperties")));
    EXPECT_TRUE(FilterEditsController()->FindHelper(&TcxCheckBoxProperties::StaticClass()));
    cxCheckBoxUnit::Finalize();
    EXPECT_FALSE(bool(FindRegisteredEditPropertiesClass("TcxCheckBoxProperties")));
    EXPECT_FALSE(FilterEditsController()->FindHelper(&TcxCheckBoxProperties::StaticClass()));
}

// The filter builder's value editor for a check box condition: a fixed list of the checked and
// the unchecked texts, the grayed state being no item. A combo reused from an earlier host
// (sorted, other items) is set up afresh, so the items keep their indexes.
TEST_F(CxCheckBoxEditorTest, FilterHelperListsTheCheckedAndUncheckedTexts)
{
    cxCheckBoxUnit::Initialize();
    TcxCustomFilterEditHelperClass helper = FilterEditsController()->FindHelper(&TcxCheckBoxProperties::StaticClass());
    EXPECT_EQ(helper, TcxCustomFilterEditHelper::Of<TcxFilterCheckBoxHelper>());
    // The pair is kept under the check box's own custom class, not under every editor's base.
    EXPECT_FALSE(FilterEditsController()->FindHelper(&TcxCustomGroupBoxProperties::StaticClass()));
    ASSERT_TRUE(helper);
    EXPECT_TRUE(helper->UseDisplayValue());

    props->SetStateValues("Y", Null, "N");
    props->DisplayChecked = "Yes";
    props->DisplayUnchecked = "No";
    auto* combo = new TcxComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(10, 60, 120, 21);
    combo->Properties()->SetItems({"zz", "aa", "mm"});
    combo->Properties()->SetSorted(true);
    helper->InitializeEdit(combo, props);
    EXPECT_EQ(combo->Properties()->Items(), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(combo->Properties()->DropDownListStyle(), lsFixedList);
    EXPECT_FALSE(combo->Properties()->Sorted());

    Variant value = 1;
    std::string text = "x";
    helper->GetFilterValue(combo, props, value, text);
    EXPECT_TRUE(value.IsNull());
    EXPECT_EQ(text, "");
    struct Case {
        Variant filter;
        int index;
        const char* text;
    };
    for (const Case& c : {Case{"N", 1, "No"}, Case{"Y", 0, "Yes"}, Case{Null, -1, ""}, Case{"?", -1, ""}}) {
        SCOPED_TRACE(c.text);
        helper->SetFilterValue(combo, props, c.filter);
        EXPECT_EQ(combo->ItemIndex(), c.index);
        helper->GetFilterValue(combo, props, value, text);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(c.index < 0 ? value.IsNull() : VarEqualsExact(value, c.filter));
    }

    // Picking the second item with the keyboard gives the unchecked value.
    combo->InnerTextEditControl()->SetFocus();
    SpinUntil([&] { return combo->InnerTextEditControl()->Focused(); });
    QWidget* field = combo->InnerTextEditControl()->Box()->Widget();
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    vcl::DrainPostedMessages();
    helper->GetFilterValue(combo, props, value, text);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(VarToStr(value), "N");
    EXPECT_EQ(text, "No");
    cxCheckBoxUnit::Finalize();
}

// A check box goes through a component stream and back: its grayed state, caption and
// properties are read into another box, the state kept until loading ends, with no click and no
// change reported. A box written without a state (unchecked, the default) reads back unchecked.
TEST_F(CxCheckBoxEditorTest, AComponentStreamCarriesTheStateAndThePropertiesBack)
{
    props->SetAllowGrayed(true);
    props->SetNullStyle(nssInactive);
    props->SetMultiLine(true);
    props->DisplayGrayed = "未知";
    box->SetState(cbsGrayed);
    box->SetCaption("启用 &Enable");
    rtl::TMemoryStream stream;
    stream.WriteComponent(box);
    const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), std::size_t(stream.Size()));
    for (const char* name : {"State", "cbsGrayed", "Properties.AllowGrayed", "Properties.NullStyle", "Caption"})
        EXPECT_NE(bytes.find(name), std::string::npos) << name;
    EXPECT_EQ(bytes.find("GlyphCount"), std::string::npos);   // a default is not written

    auto* copy = new TcxCheckBox(form);
    copy->SetParent(form);
    copy->SetBounds(10, 40, 120, 21);
    copy->SetState(cbsChecked);
    int clicks = 0, copyChanges = 0;
    copy->OnClick = [&](TObject*) { ++clicks; };
    copy->Properties()->OnEditValueChanged = [&](TObject*) { ++copyChanges; };
    stream.SetPosition(0);
    stream.ReadComponent(copy);
    EXPECT_FALSE(copy->IsLoading());
    EXPECT_EQ(copy->State(), cbsGrayed);
    EXPECT_TRUE(copy->Properties()->AllowGrayed());
    EXPECT_EQ(copy->Properties()->NullStyle(), nssInactive);
    EXPECT_TRUE(copy->Properties()->MultiLine());
    EXPECT_EQ(copy->Properties()->DisplayGrayed, "未知");
    EXPECT_EQ(copy->Caption(), "启用 &Enable");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(copyChanges, 0);
    // Clicked, the copy goes on from grayed.
    const TPoint p = ScreenOf(copy, 7, 10);
    Fixed().SetCursorPos(p);
    vcl::input::InjectMouse(WM_MOUSEMOVE, p, 0);
    vcl::input::InjectMouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
    vcl::input::InjectMouse(WM_LBUTTONUP, p, 0);
    vcl::DrainPostedMessages();
    EXPECT_EQ(copy->State(), cbsChecked);

    box->SetState(cbsUnchecked);
    rtl::TMemoryStream plain;
    plain.WriteComponent(box);
    plain.SetPosition(0);
    plain.ReadComponent(copy);
    EXPECT_EQ(copy->State(), cbsUnchecked);
}
