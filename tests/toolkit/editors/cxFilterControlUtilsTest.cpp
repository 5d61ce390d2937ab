// The filter builder's operators, the helper base, the helper registry and the value check.
#include "tests/toolkit/editors/EditSettingsTestSupport.h"
#include "toolkit/data/cxFilterConsts.h"
#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxCheckBox.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxFilterControlUtils.h"
#include "toolkit/editors/cxImageComboBox.h"
#include "toolkit/editors/cxRadioGroup.h"
#include "toolkit/editors/cxSpinEdit.h"

namespace {

// A properties family shaped like the spin and time editors': each published class derives from
// a custom class, and the time family derives from the spin one.
class TcxTestCustomSpinProperties : public TcxCustomEditProperties {
    // Names the class and its direct parent for the runtime class information. The registry test
    // below takes its keys from StaticClass() and expects lookups to follow this parent chain, so
    // the second name must match the C++ base.
    RTL_CLASS(TcxTestCustomSpinProperties, TcxCustomEditProperties)
    using TcxCustomEditProperties::TcxCustomEditProperties;
};
class TcxTestSpinProperties : public TcxTestCustomSpinProperties {
    RTL_CLASS(TcxTestSpinProperties, TcxTestCustomSpinProperties)
    using TcxTestCustomSpinProperties::TcxTestCustomSpinProperties;
};
// Gets no helper of its own in the registry test, so a lookup for it has to settle on the pair of
// its parent, TcxTestSpinProperties.
class TcxTestSpinDescendantProperties : public TcxTestSpinProperties {
    RTL_CLASS(TcxTestSpinDescendantProperties, TcxTestSpinProperties)
    using TcxTestSpinProperties::TcxTestSpinProperties;
};
class TcxTestCustomTimeProperties : public TcxTestSpinProperties {
    RTL_CLASS(TcxTestCustomTimeProperties, TcxTestSpinProperties)
    using TcxTestSpinProperties::TcxTestSpinProperties;
};
// Sits two steps below TcxTestSpinProperties. Once its own helper is unregistered, the lookup must
// pass the unregistered TcxTestCustomTimeProperties before it reaches the spin pair.
class TcxTestTimeProperties : public TcxTestCustomTimeProperties {
    RTL_CLASS(TcxTestTimeProperties, TcxTestCustomTimeProperties)
    using TcxTestCustomTimeProperties::TcxTestCustomTimeProperties;
};

// Overrides nothing: the registry test compares helper classes by identity, so this one and
// TcxTestTimeHelper just have to be distinct classes.
class TcxTestSpinHelper : public TcxCustomFilterEditHelper {
    RTL_CLASS(TcxTestSpinHelper, TcxCustomFilterEditHelper)
};
class TcxTestTimeHelper : public TcxTestSpinHelper {
    RTL_CLASS(TcxTestTimeHelper, TcxTestSpinHelper)
};
// Throws from the validity check itself instead of returning false, which lets the value check
// test show that a foreign exception is turned into EcxFilterControlError.
class TcxRaisingHelper : public TcxCustomFilterEditHelper {
    RTL_CLASS(TcxRaisingHelper, TcxCustomFilterEditHelper)
    bool IsValueValid(TcxValueTypeClass, Variant&) const override { throw EConvertError("not a number"); }
};
// Answers that no default values provider is wanted, whatever the properties; InitializeProperties
// must then leave the target with a null provider.
class TcxNoProviderHelper : public TcxCustomFilterEditHelper {
    RTL_CLASS(TcxNoProviderHelper, TcxCustomFilterEditHelper)
    bool IsIDefaultValuesProviderNeeded(TcxCustomEditProperties*) const override { return false; }
};

// Turns the reference that StaticClass() gives into the pointer the registry takes as its key.
const TClassMeta* MetaOf(const TClassMeta& m) { return &m; }

class FilterControlUtilsTest : public EditSettingsTest {
protected:
    FilterControlUtilsTest() : EditSettingsTest({cxFilterConstsUnit::Initialize}) {}
};

TEST_F(FilterControlUtilsTest, OperatorsBecomeFilterKindsAndBack)
{
    // The mapping to kinds is not one to one: fcoNone, fcoEqual and fcoBlanks all give foEqual, so
    // a row needs its text as well to tell such operators apart.
    const struct {
        TcxFilterControlOperator op;
        TcxFilterOperatorKind kind;
        const char* text;
    } table[] = {
        {fcoNone, foEqual, ""},
        {fcoEqual, foEqual, "equals"},
        {fcoNotLike, foNotLike, "not like"},
        {fcoBlanks, foEqual, "is blank"},
        {fcoNonBlanks, foNotEqual, "is not blank"},
        {fcoBetween, foBetween, "between"},
        {fcoNotInList, foNotInList, "not in"},
        {fcoYesterday, foYesterday, "is yesterday"},
        {fcoInPast, foInPast, "is past"},
        {fcoThisWeek, foThisWeek, "is this week"},
        {fcoInFuture, foInFuture, "is future"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(GetFilterOperatorKind(row.op), row.kind);
        EXPECT_EQ(GetFilterControlOperatorText(row.op), row.text);
    }
    // Every kind comes back to its own operator; Null turns equality into the blank tests.
    for (int k = foEqual; k <= foInFuture; ++k) {
        // Relies on the kinds being consecutive from foEqual to foInFuture; a kind added after
        // foInFuture would go untested until the loop's bound is moved. The false means the value
        // is not Null, so foEqual comes back as fcoEqual and not as fcoBlanks.
        TcxFilterControlOperator op = GetFilterControlOperator(TcxFilterOperatorKind(k), false);
        EXPECT_NE(op, fcoNone);
        EXPECT_EQ(GetFilterOperatorKind(op), k);
    }
    EXPECT_EQ(GetFilterControlOperator(foEqual, true), fcoBlanks);
    EXPECT_EQ(GetFilterControlOperator(foNotEqual, true), fcoNonBlanks);
    // An ordering comparison has no blank counterpart, so the Null flag leaves it alone.
    EXPECT_EQ(GetFilterControlOperator(foLess, true), fcoLess);
    // A translation applies at the next call.
    cxSetResourceString(&cxSFilterOperatorBetween, "介于");
    // The loop above already read this text as "between", so a text cached at first use would fail
    // here. The translation has to come after that loop, which expects the English words.
    EXPECT_EQ(GetFilterControlOperatorText(fcoBetween), "介于");
}

TEST_F(FilterControlUtilsTest, SupportedOperatorsOfTheBaseHelper)
{
    // Builds a set from inclusive spans of operator ordinals: {{1, 6}, {9, 14}} includes 1 to 6
    // and 9 to 14, twelve operators without 7 and 8. The expectations therefore depend on the
    // order of the enumeration, and inserting an operator shifts them.
    auto range = [](std::initializer_list<std::pair<int, int>> spans) {
        TcxFilterControlOperators s;
        for (auto [from, to] : spans)
            for (int i = from; i <= to; ++i)
                s.Include(TcxFilterControlOperator(i));
        return s;
    };
    TcxCustomFilterEditHelperClass h = TcxCustomFilterEditHelper::Class();
    // Operators 7 and 8 are offered for strings alone; an integer type and a missing type both
    // lose them. The last argument governs 11 to 14: with false, the string set ends at 10.
    EXPECT_EQ(h->GetSupportedFilterOperators(nullptr, TcxStringValueType::Class(), true), range({{1, 14}}));
    EXPECT_EQ(h->GetSupportedFilterOperators(nullptr, TcxIntegerValueType::Class(), true), range({{1, 6}, {9, 14}}));
    EXPECT_EQ(h->GetSupportedFilterOperators(nullptr, nullptr, true), range({{1, 6}, {9, 14}}));
    EXPECT_EQ(h->GetSupportedFilterOperators(nullptr, TcxStringValueType::Class(), false), range({{1, 10}}));
}

// The editor kinds' helpers answer the same set whatever value type and properties they are given.
TEST_F(FilterControlUtilsTest, EditorKindHelpersOfferTheirOperatorSets)
{
    const TcxFilterControlOperators numeric{fcoEqual,   fcoNotEqual,     fcoLess,   fcoLessEqual,
                                            fcoGreater, fcoGreaterEqual, fcoBlanks, fcoNonBlanks};
    const TcxFilterControlOperators ranges{fcoBetween, fcoNotBetween, fcoInList, fcoNotInList};
    const TcxFilterControlOperators list{fcoEqual, fcoNotEqual, fcoBlanks, fcoNonBlanks};
    const TcxFilterControlOperators lists{fcoInList, fcoNotInList};
    struct Row {
        const char* kind;
        TcxCustomFilterEditHelperClass helper;
        TcxFilterControlOperators plain, extended;
    };
    // The check box row has the same set twice because the extended flag must add nothing there,
    // while the list kinds gain the two list operators and the numeric kinds gain the between pair
    // too.
    const Row rows[] = {
        {"spin", TcxCustomFilterEditHelper::Of<TcxFilterSpinEditHelper>(), numeric, numeric + ranges},
        {"currency", TcxCustomFilterEditHelper::Of<TcxFilterCurrencyEditHelper>(), numeric, numeric + ranges},
        {"calculator", TcxCustomFilterEditHelper::Of<TcxFilterCalcEditHelper>(), numeric, numeric + ranges},
        {"image combo", TcxCustomFilterEditHelper::Of<TcxFilterImageComboBoxHelper>(), list, list + lists},
        {"radio group", TcxCustomFilterEditHelper::Of<TcxFilterRadioGroupHelper>(), list, list + lists},
        {"check box", TcxCustomFilterEditHelper::Of<TcxFilterCheckBoxHelper>(), list, list},
    };
    for (const Row& row : rows)
        for (TcxValueTypeClass type : {TcxValueTypeClass(nullptr), TcxStringValueType::Class(),
                                       TcxIntegerValueType::Class()}) {
            SCOPED_TRACE(row.kind);
            EXPECT_EQ(row.helper->GetSupportedFilterOperators(nullptr, type, false), row.plain);
            EXPECT_EQ(row.helper->GetSupportedFilterOperators(nullptr, type, true), row.extended);
        }
}

TEST_F(FilterControlUtilsTest, HelpersAreFoundForTheNearestRegisteredAncestor)
{
    TcxCustomFilterEditHelperClass spin = TcxCustomFilterEditHelper::Of<TcxTestSpinHelper>();
    TcxCustomFilterEditHelperClass time = TcxCustomFilterEditHelper::Of<TcxTestTimeHelper>();
    TcxFilterEditsController* registry = FilterEditsController();
    registry->Register(MetaOf(TcxTestSpinProperties::StaticClass()), spin);
    registry->Register(MetaOf(TcxTestTimeProperties::StaticClass()), time);
    EXPECT_EQ(registry->FindHelper(MetaOf(TcxTestSpinProperties::StaticClass())), spin);
    // No pair exists for this class, so the answer comes from its parent's.
    EXPECT_EQ(registry->FindHelper(MetaOf(TcxTestSpinDescendantProperties::StaticClass())), spin);
    EXPECT_EQ(registry->FindHelper(MetaOf(TcxTestTimeProperties::StaticClass())), time);
    // The search climbs towards ancestors and does not descend: this base class has registered
    // descendants but no pair on itself or above, so the result is null.
    EXPECT_EQ(registry->FindHelper(MetaOf(TcxCustomEditProperties::StaticClass())), nullptr);
    EXPECT_EQ(registry->FindHelper(nullptr), nullptr);

    registry->Unregister(MetaOf(TcxTestTimeProperties::StaticClass()), time);
    // One pair is still registered, so the same controller must live on.
    EXPECT_EQ(FilterEditsController(), registry);
    EXPECT_EQ(registry->FindHelper(MetaOf(TcxTestTimeProperties::StaticClass())), spin);
    registry->Unregister(MetaOf(TcxTestSpinProperties::StaticClass()), spin);   // the last pair: freed
    // The old pointer must not be used from here on. The test checks for an empty registry instead
    // of comparing pointers, since a new object may be given the freed one's address.
    TcxFilterEditsController* fresh = FilterEditsController();
    EXPECT_EQ(fresh->Count(), 0);
    EXPECT_EQ(fresh->FindHelper(MetaOf(TcxTestSpinProperties::StaticClass())), nullptr);
}

TEST_F(FilterControlUtilsTest, ValueCheckNullsEmptyTextsAndReportsInvalidValues)
{
    TcxCustomFilterEditHelperClass h = TcxCustomFilterEditHelper::Class();
    Variant v{std::string()};
    // The value is passed by reference and changed in place: an empty text becomes Null for an
    // integer field, but stays a string for a string field, where it is a value in its own right.
    FilterControlValidateValue(nullptr, v, fcoEqual, TcxIntegerValueType::Class(), h);
    EXPECT_TRUE(v.IsNull());
    v = Variant(std::string());
    FilterControlValidateValue(nullptr, v, fcoEqual, TcxStringValueType::Class(), h);
    EXPECT_TRUE(VarIsStr(v));
    v = Variant(std::string("12"));
    // There is no expectation because returning without an exception is the result: "12" reads as
    // an integer.
    FilterControlValidateValue(nullptr, v, fcoGreater, TcxIntegerValueType::Class(), h);

    v = Variant(std::string("abc"));
    try {
        FilterControlValidateValue(nullptr, v, fcoEqual, TcxIntegerValueType::Class(), h);
        // Reached when nothing was thrown; FAIL also leaves the test at once.
        FAIL() << "letters passed as an integer";
    } catch (const EcxFilterControlError& e) {
        EXPECT_EQ(e.Message, "Invalid value");
    }
    // Like patterns and a missing value type are never checked.
    v = Variant(std::string("%5"));
    // "%5" is no integer, so this call would throw if the operator did not exempt it from the
    // check.
    FilterControlValidateValue(nullptr, v, fcoLike, TcxIntegerValueType::Class(), h);
    v = Variant(std::string("abc"));
    FilterControlValidateValue(nullptr, v, fcoEqual, nullptr, h);
    // A check that raises is reported as the invalid value, not as its own error.
    v = Variant(std::string("1"));
    // EXPECT_THROW also fails on an exception of another type, so an EConvertError that escaped
    // from the helper would be caught here.
    EXPECT_THROW(FilterControlValidateValue(nullptr, v, fcoEqual, TcxIntegerValueType::Class(),
                                            TcxCustomFilterEditHelper::Of<TcxRaisingHelper>()),
                 EcxFilterControlError);
}

TEST_F(FilterControlUtilsTest, ValueEditorPropertiesAreACleanedCopyOfTheHosts)
{
    TcxTestEditProperties host(nullptr);
    host.Alignment()->SetHorz(taRightJustify);
    host.Alignment()->SetVert(taBottomJustify);
    host.SetBeepOnError(true);
    host.SetReadOnly(true);
    // The maximum is the setting that must survive the copy; without it, a target that was never
    // assigned from the host could pass the checks for cleared settings.
    host.SetMaxValue(50);
    host.Buttons()->Add();
    host.OnChange = [](TObject*) {};
    host.OnValidate = [](TObject*, Variant&, std::string&, bool&) {};
    TestProvider provider;
    host.SetIDefaultValuesProvider(&provider);

    // The host has one button, so the copy must hold one when buttons are wanted and none
    // otherwise. A new target is made for each pass so that nothing carries over from the one
    // before.
    for (bool hasButtons : {false, true}) {
        TcxTestEditProperties p(nullptr);
        TcxCustomFilterEditHelper::Class()->InitializeProperties(&p, &host, hasButtons);
        EXPECT_EQ(p.GetMaxValue(), 50);
        EXPECT_EQ(p.Alignment()->Horz(), taLeftJustify);
        EXPECT_EQ(p.Alignment()->Vert(), taTopJustify);
        EXPECT_FALSE(p.BeepOnError());
        EXPECT_FALSE(p.GetReadOnly());
        // Nothing above turns this on for the host, yet the copy must have it.
        EXPECT_TRUE(p.ValidateOnEnter());
        EXPECT_EQ(p.Buttons()->Count(), hasButtons ? 1 : 0);
        EXPECT_FALSE(p.OnChange);
        EXPECT_FALSE(p.OnValidate);
    }
    TcxTestEditProperties p(nullptr);
    // Both the target and the host hold the provider beforehand, so a null afterwards shows that
    // it was neither kept nor copied.
    p.SetIDefaultValuesProvider(&provider);
    TcxCustomFilterEditHelper::Of<TcxNoProviderHelper>()->InitializeProperties(&p, &host, false);
    EXPECT_EQ(p.GetIDefaultValuesProvider(), nullptr);
}

TEST_F(FilterControlUtilsTest, DialogsTakeTheActiveFormAsParentUnlessAFormStaysOnTop)
{
    TForm* form = new TForm(nullptr);
    form->Show();
    form->SetFocus();
    // Activation may arrive through the event loop after SetFocus returns, so the test waits for
    // it before reading the active form.
    SpinUntil([] { return Screen->ActiveForm() != nullptr; });
    TCustomForm* active = Screen->ActiveForm();
    ASSERT_EQ(active, form);
    TCreateParams params;
    CorrectDlgParams(params);
    EXPECT_EQ(params.WndParent, form->Handle());
    TForm* topmost = new TForm(nullptr);
    // This form is not shown by the test; its style alone must be enough to keep CorrectDlgParams
    // from setting a parent.
    topmost->FormStyle = fsStayOnTop;
    // A fresh structure is needed because params already carries the first form's handle.
    TCreateParams untouched;
    CorrectDlgParams(untouched);
    EXPECT_EQ(untouched.WndParent, nullptr);
    // Both forms were created without an owner, so the test has to free them itself. A stay-on-top
    // form left behind could also change what CorrectDlgParams does in a later test.
    topmost->Free();
    form->Free();
}

} // namespace
