// Editor styles: the six editor values per state or per editor, defaults, controllers and the
// default editor style controller.
#include "tests/toolkit/editors/EditSettingsTestSupport.h"

namespace {

using CxEditStyle = EditSettingsTest;

// The four styles of one editor (normal, focused, disabled, hot).
struct FourStyles {
    FourStyles()
    {
        // Only the normal style is hooked, so notices counts what reaches that style, including a
        // shared value set through another state's style. The handler holds a pointer to this
        // object, so a FourStyles must stay where it was built and not be copied or moved.
        styles.GetStyleNormal()->OnChanged = [this](TObject*) { ++notices; };
    }
    // The unchecked cast holds because styles is built with TcxEditStyle as its style class; with
    // an unrelated class there it would be invalid.
    TcxEditStyle* Style(TcxContainerStateItem state) const { return static_cast<TcxEditStyle*>(styles.GetStyle(state)); }
    TcxContainerStyles styles{nullptr, TcxContainerStyleClass::Of<TcxEditStyle>()};
    int notices = 0;
};

// A gradient set through the focused style is read back from the normal and the disabled one, so
// the value has one home and raises one notice there. Setting an equal value again must stay
// silent.
TEST_F(CxEditStyle, PerEditorValuesLiveOnTheNormalStyle)
{
    FourStyles f;
    f.Style(csActive)->SetGradient(true);
    EXPECT_TRUE(f.Style(csNormal)->GetGradient());
    EXPECT_TRUE(f.Style(csDisabled)->GetGradient());
    EXPECT_EQ(f.notices, 1);
    f.Style(csNormal)->SetGradient(true);
    EXPECT_EQ(f.notices, 1);   // assigned and equal

    // Each setter picks a value other than the default and its reader answers true for that value,
    // so one reader serves before and after the change. The close button is on by default, hence
    // the false and the negated reader. The lambdas capture nothing, which lets them convert to
    // plain function pointers.
    struct Case {
        const char* what;
        void (*set)(TcxEditStyle*);
        bool (*read)(TcxEditStyle*);
    } cases[] = {
        {"transparency", [](TcxEditStyle* s) { s->SetButtonTransparency(ebtAlways); },
         [](TcxEditStyle* s) { return s->GetButtonTransparency() == ebtAlways; }},
        {"gradient buttons", [](TcxEditStyle* s) { s->SetGradientButtons(true); },
         [](TcxEditStyle* s) { return s->GetGradientButtons(); }},
        {"direction", [](TcxEditStyle* s) { s->SetGradientDirection(dirLeft); },
         [](TcxEditStyle* s) { return s->GetGradientDirection() == dirLeft; }},
        {"popup border", [](TcxEditStyle* s) { s->SetPopupBorderStyle(epbsFlat); },
         [](TcxEditStyle* s) { return s->GetPopupBorderStyle() == epbsFlat; }},
        {"close button", [](TcxEditStyle* s) { s->SetPopupCloseButton(false); },
         [](TcxEditStyle* s) { return !s->GetPopupCloseButton(); }},
    };
    for (const Case& c : cases) {
        // A new set for each case keeps earlier values out of the first check and starts notices
        // at 0.
        FourStyles g;
        EXPECT_FALSE(c.read(g.Style(csNormal))) << c.what;
        c.set(g.Style(csHotTrack));
        for (TcxContainerStateItem s : {csNormal, csActive, csDisabled, csHotTrack})
            EXPECT_TRUE(c.read(g.Style(s))) << c.what << " state " << s;
        // One write through the hot style shows in four states but counts once, not once per
        // state.
        EXPECT_EQ(g.notices, 1) << c.what;
    }
}

// The button style stays with the state it was set on: the hot style's value leaves the normal
// style unassigned and reading btsDefault.
TEST_F(CxEditStyle, ButtonStyleIsKeptPerState)
{
    FourStyles f;
    f.Style(csHotTrack)->SetButtonStyle(btsHotFlat);
    EXPECT_EQ(f.Style(csNormal)->GetButtonStyle(), btsDefault);
    EXPECT_EQ(f.Style(csHotTrack)->GetButtonStyle(), btsHotFlat);
    EXPECT_FALSE(f.Style(csNormal)->IsValueAssigned(svButtonStyle));
    EXPECT_TRUE(f.Style(csHotTrack)->IsValueAssigned(svButtonStyle));
    // An unassigned state follows the normal style.
    f.Style(csNormal)->SetButtonStyle(bts3D);
    // The disabled style has no value of its own and picks up bts3D, while the hot style keeps
    // btsHotFlat because its own assignment goes first.
    EXPECT_EQ(f.Style(csDisabled)->GetButtonStyle(), bts3D);
    EXPECT_EQ(f.Style(csHotTrack)->GetButtonStyle(), btsHotFlat);
}

TEST_F(CxEditStyle, DefaultsNamesAndPublishedValues)
{
    FourStyles f;
    TcxEditStyle* s = f.Style(csNormal);
    EXPECT_EQ(s->GetGradientDirection(), dirDown);
    EXPECT_EQ(s->GetButtonTransparency(), ebtNone);
    EXPECT_EQ(s->GetPopupBorderStyle(), epbsDefault);
    EXPECT_TRUE(s->GetPopupCloseButton());
    EXPECT_EQ(s->GetStyleValueCount(), 16);
    // In index order: the editor's names take 10 to 15, so names[4], "Gradient", is value 14.
    // Reordering the style values means reordering this list.
    const char* names[] = {"ButtonStyle", "ButtonTransparency", "PopupBorderStyle", "GradientButtons", "Gradient",
                           "GradientDirection"};
    std::string name;
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(s->GetStyleValueName(10 + i, name));
        EXPECT_EQ(name, names[i]);
    }
    EXPECT_TRUE(s->GetStyleValueName(csvColor, name));
    EXPECT_EQ(name, "Color");
    // With 16 values the last index is 15, so 16 is the first one outside. The failed lookup also
    // empties name, which still held "Color".
    EXPECT_FALSE(s->GetStyleValueName(16, name));
    EXPECT_EQ(name, "");
    TcxContainerStyleValue v = -1;
    // The lookup ignores case: "gradient" finds "Gradient". Starting v at -1 keeps a lookup that
    // writes nothing from passing.
    EXPECT_TRUE(s->GetStyleValue("gradient", v));
    EXPECT_EQ(v, svGradient);
    EXPECT_TRUE(s->IsExtendedStylePropertyPublished("ButtonStyle"));
    EXPECT_FALSE(s->IsExtendedStylePropertyPublished("Gradient"));
    EXPECT_TRUE(s->IsExtendedStylePropertyPublished("Color"));
}

TEST_F(CxEditStyle, UnassignedValuesComeFromTheController)
{
    // Declared before f, so it is destroyed after the styles that are attached to it.
    TcxEditStyleController controller(nullptr);
    EXPECT_TRUE(IsExactly<TcxEditStyle>(controller.Style()));
    EXPECT_TRUE(IsExactly<TcxEditStyle>(controller.StyleHot()));
    controller.Style()->SetGradientDirection(dirRight);
    controller.StyleHot()->SetButtonStyle(btsUltraFlat);

    FourStyles f;
    f.Style(csNormal)->SetStyleController(&controller);
    EXPECT_EQ(f.Style(csNormal)->GetStyleController(), &controller);
    EXPECT_EQ(f.Style(csNormal)->GetGradientDirection(), dirRight);
    // A value supplied by the controller counts as assigned, although this style never had it set;
    // a value that neither of them has, such as the gradient below, does not.
    EXPECT_TRUE(f.Style(csNormal)->IsValueAssigned(svGradientDirection));
    // The controller was given to the normal style alone, yet the hot style reads the controller's
    // hot style. The normal style does not see that value and stays at btsDefault.
    EXPECT_EQ(f.Style(csHotTrack)->GetButtonStyle(), btsUltraFlat);
    EXPECT_EQ(f.Style(csNormal)->GetButtonStyle(), btsDefault);
    EXPECT_FALSE(f.Style(csNormal)->IsValueAssigned(svGradient));
    f.Style(csNormal)->SetGradientDirection(dirUp);   // the own value wins
    EXPECT_EQ(f.Style(csNormal)->GetGradientDirection(), dirUp);
}

TEST_F(CxEditStyle, AssignCopiesTheEditorValuesInOneNotice)
{
    FourStyles from, to;
    from.Style(csNormal)->SetButtonStyle(btsFlat);
    from.Style(csNormal)->SetGradient(true);
    from.Style(csNormal)->SetPopupCloseButton(false);
    to.Style(csNormal)->Assign(from.Style(csNormal));
    // Three values change on the target, but its handler hears of them together, once.
    EXPECT_EQ(to.notices, 1);
    EXPECT_EQ(to.Style(csNormal)->GetButtonStyle(), btsFlat);
    EXPECT_TRUE(to.Style(csNormal)->GetGradient());
    EXPECT_TRUE(to.Style(csNormal)->IsValueAssigned(svGradient));
    EXPECT_FALSE(to.Style(csNormal)->GetPopupCloseButton());
}

TEST_F(CxEditStyle, TheDefaultControllerAndItsComponents)
{
    TcxEditStyleController* controller = DefaultEditStyleController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(cxContainerDefaultStyleController, controller);

    // Both components work on the one shared controller, so what is set through either is visible
    // through the other. They are released with Free below and must not be used after that.
    auto* first = new TcxDefaultEditStyleController(nullptr);
    auto* second = new TcxDefaultEditStyleController(nullptr);
    first->Style()->SetButtonStyle(btsOffice11);
    EXPECT_EQ(controller->Style()->GetButtonStyle(), btsOffice11);
    int changes = 0;
    second->SetOnStyleChanged([&](TObject*) { ++changes; });
    // Changing a colour on the focused style reaches the handler set through the same component,
    // exactly once.
    second->StyleFocused()->SetColor(clRed);
    EXPECT_EQ(changes, 1);

    // A handler set since through another controller is not the going one's to withdraw.
    first->SetOnStyleChanged([&](TObject*) { ++changes; });
    second->Free();   // another one is still there: the styles and the first's handler stay
    EXPECT_EQ(controller->Style()->GetButtonStyle(), btsOffice11);
    EXPECT_TRUE(controller->OnStyleChanged.Assigned());
    first->Free();    // the last one restores them
    EXPECT_EQ(controller->Style()->GetButtonStyle(), btsDefault);
    EXPECT_FALSE(controller->OnStyleChanged.Assigned());
    EXPECT_EQ(cxDefaultEditStyleControllerCount(), 0);

    // A style with no controller of its own follows the default one.
    FourStyles f;
    controller->Style()->SetGradient(true);
    EXPECT_TRUE(f.Style(csNormal)->GetGradient());
    // Falling back to the default controller does not attach it: the style still reports no
    // controller of its own.
    EXPECT_EQ(f.Style(csNormal)->GetStyleController(), nullptr);
}

TEST_F(CxEditStyle, StandardDrawingEmulationRepaintsThroughTheRootLookAndFeel)
{
    cxLookAndFeelPaintersUnit::Initialize();
    cxLookAndFeelsUnit::Initialize();
    TcxDefaultEditStyleController component(nullptr);
    EXPECT_FALSE(component.GetEmulateStandardControlDrawing());
    int notices = 0;
    TcxLookAndFeel listener(nullptr);
    // The listener hangs under the root look and feel, so a change announced there arrives at its
    // OnChanged and can be counted.
    listener.SetMasterLookAndFeel(RootLookAndFeel());
    listener.OnChanged = [&](TcxLookAndFeel*, TcxLookAndFeelValues) { ++notices; };
    component.SetEmulateStandardControlDrawing(true);
    EXPECT_TRUE(EmulateStandardControlDrawing());
    // At least one notice is required, not an exact number; the count is then kept in after to
    // show that repeating the same setting adds none.
    EXPECT_GE(notices, 1);
    int after = notices;
    component.SetEmulateStandardControlDrawing(true);
    EXPECT_EQ(notices, after);
    component.SetEmulateStandardControlDrawing(false);
    // The listener lives to the end of the scope, so it lets go of the root before the units are
    // finalized, which happens in the reverse order of their initialization.
    listener.SetMasterLookAndFeel(nullptr);
    cxLookAndFeelsUnit::Finalize();
    cxLookAndFeelPaintersUnit::Finalize();
}

// A plain test without the fixture, because it runs the unit's Initialize and Finalize itself and
// looks at the state after each. Finalize must clear both pointers to the default controller.
TEST(CxEditStyleShutDown, TheDefaultControllerGoesWithTheUnit)
{
    EnsureVclApp();
    cxEditUnit::Initialize();
    EXPECT_NE(DefaultEditStyleController(), nullptr);
    cxEditUnit::Finalize();
    EXPECT_EQ(DefaultEditStyleController(), nullptr);
    EXPECT_EQ(cxContainerDefaultStyleController, nullptr);
    // No button gives the empty shift set rather than some default button.
    EXPECT_TRUE(cxButtonToShift(cxmbNone) == TShiftState{});
    EXPECT_TRUE(cxButtonToShift(cxmbRight) == TShiftState{ssRight});
}

} // namespace
