// The table's kinds of the editors in place: each kind of the editors' repository in a row of a
// vertical grid. The rows hook the row's properties; the handler frees the grid.
#include "tests/toolkit/lifetime/EveryEventGridWays.h"

#include "platform/vcl/ExtCtrls.h"
#include "toolkit/grid/cxVirtualVGrid.h"

namespace lifetime {

using namespace cx;

namespace {

// The editor in place works on a copy of the row's properties, and a copy does not take the
// owner's OnPopupClosed (it is the owner's own), so the row's handler is never called.
const char* const popupClosedOfTheOwner = "its editor works on a copy of the row's properties, which keeps the owner's OnPopupClosed out";

// The grid of the layout the fixture asks for: one record (the table's), bands, or three records.
TcxCustomVerticalGrid* NewGrid(EveryEvent& t)
{
    // Two layouts return from inside the switch; MultiRecord breaks out to the virtual grid built
    // below it. The form owns the grid in all three cases.
    switch (t.InplaceLayout()) {
    case EveryEvent::GridLayout::SingleRecord: return new TcxVerticalGrid(t.Form());
    case EveryEvent::GridLayout::Bands: {
        auto* grid = new TcxVerticalGrid(t.Form());
        grid->SetLayoutStyle(ulsBandsView);
        return grid;
    }
    case EveryEvent::GridLayout::MultiRecord: break;
    }
    auto* grid = new TcxVirtualVerticalGrid(t.Form());
    grid->SetLayoutStyle(lsMultiRecordView);
    grid->OptionsView()->SetValueWidth(80);
    // Three records are shown side by side, so a row has several values. ValueRect and ClickValue
    // default to record 0, which keeps the actions on the first of them.
    grid->DataController()->SetRecordCount(3);
    return grid;
}

// A grid of four text rows whose third ("edited") has the kind's properties P.
template <class P>
Kind InplaceKind(std::string name, std::function<void(P*)> setup = nullptr)
{
    // The lambda runs when a subject is wanted, not when the kind is made, so a new grid with its
    // own rows and properties comes from each run. `setup` is captured by value and outlives this
    // call.
    Kind k(std::move(name), [setup](EveryEvent& t) {
        TcxCustomVerticalGrid* grid = NewGrid(t);
        grid->Font()->SetHeight(-16);
        grid->SetBounds(10, 10, 320, 220);
        grid->SetParent(t.Form());
        std::map<std::string, rtl::TObject*> parts;
        for (int i = 0; i < 4; ++i) {
            auto* row = grid->Add<TcxEditorRow>();
            // The captions follow the index: 0 is "a" and "first", 1 is "b" and "second", 2 is "c"
            // and "edited", 3 is "d" and "other".
            row->Properties()->SetCaption(std::string(1, char('a' + i)));
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
            parts[i == 0 ? "first" : i == 2 ? "edited" : i == 3 ? "other" : "second"] = row;
        }
        // The row pointer is taken out of the map here because the map is moved into the subject
        // further down, while the row is still needed for the point.
        auto* row = static_cast<TcxEditorRow*>(parts.at("edited"));
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<P>());
        // Read only after the class was set to P, because the cast is unchecked and the row
        // started with text properties.
        auto* props = static_cast<P*>(row->Properties()->EditProperties());
        // The setup changes the row's own properties before any editor opens, so the copy an
        // editor works on already includes it.
        if (setup)
            setup(props);
        // The handle and the layout come before the focus and before ValueRect below, which reads
        // the row's view info and would find no bounds without a layout.
        grid->HandleNeeded();
        grid->LayoutChanged();
        grid->SetFocus();
        t.Spin();
        // The properties become holder 0, the one PropertiesOf reads back, and the grid becomes
        // the control that GridOf casts.
        Subject s{grid, {{props}}};
        s.parts = std::move(parts);
        // The centre of the edited row's value for record 0.
        s.point = Centre(ValueRect(grid, row));
        return s;
    });
    k.menuAndAction = false;
    return k;
}

// Closes a kind's chain by declaring the two events of the base properties that it does not fire,
// with the reason for each. A kind that fires one of them cannot go through here; the button
// editor therefore declares its own.
Kind Plain(Kind k)
{
    return k.NotFired(ev::TcxCustomEditProperties_OnButtonClick, noButton).NotFired(ev::TcxCustomEditProperties_OnPopupClosed, noPopup);
}
// The counterpart of Plain for kinds with a popup. OnPopupClosed is still declared as not fired,
// but for another reason: the popup does close, and only the row's handler is left out of the
// editor's copy.
Kind DropDown(Kind k)
{
    return k.NotFired(ev::TcxCustomEditProperties_OnButtonClick, dropButton)
        .NotFired(ev::TcxCustomEditProperties_OnPopupClosed, popupClosedOfTheOwner);
}
// Its list drawn and measured as it drops.
Kind& ListDrawn(Kind& k)
{
    // Dropping the list is enough for both events, so the close callback is null and nothing is
    // chosen.
    return k.Fires({&ev::TcxCustomComboBoxProperties_OnDrawItem, &ev::TcxCustomComboBoxProperties_OnMeasureItem},
                   {InplaceDropped("F4 dropping its list", nullptr)});
}

// The cast is unchecked: P must be the type the kind was made with. This is the row's object, not
// the open editor's copy, so the ways here change it before they open the editor.
template <class P>
P* PropertiesOf(Subject& s)
{
    return static_cast<P*>(s.holders[0].object);
}

// A click on one of the buttons of the open editor.
Ways ButtonClickedInPlace(int index)
{
    // The index counts the editor's buttons from 0, so index 1 needs at least two of them.
    return {Act("a click on its button in the open editor", [index](EveryEvent& t, Subject& s) {
        OpenEdited(t, s);
        // Opening the editor can free the grid, and then there is no editor to look for. With the
        // grid still there, a missing editor is a failure, which the assertion below reports.
        if (t.Gone())
            return;
        auto* edit = InplaceEditor(t, s);
        ASSERT_NE(edit, nullptr);
        ASSERT_GT(int(edit->EditViewInfo()->ButtonsInfo.size()), index);
        // The pointer travels onto the button before the press, as a hand moves it.
        const TPoint p = Centre(edit->EditViewInfo()->ButtonsInfo[std::size_t(index)]->Bounds);
        // The cursor is set in screen coordinates, while the move and the click take the point in
        // the editor's own.
        t.Fixed().SetCursorPos(edit->ClientToScreen(p));
        t.MoveTo(edit, p);
        t.ClickAt(edit, p);
    })};
}

// Steps the value by key, so OnChange is reached without typing any text.
Way UpInItsEditor()
{
    return Act("Up in its editor", [](EveryEvent& t, Subject& s) {
        OpenEdited(t, s);
        t.Key(Qt::Key_Up);
    });
}

// The up button of the open editor held: the press steps once, the repeat again (the handler
// frees on it).
Way UpButtonHeldInItsEditor()
{
    // The 2 given to Act as its last argument selects the second call of the handler: the press
    // makes the first, the first repeat the second.
    return Act("its up button held in the open editor (freed on the first repeat)",
               [](EveryEvent& t, Subject& s) {
                   OpenEdited(t, s);
                   if (t.Gone())
                       return;
                   auto* edit = InplaceEditor(t, s);
                   ASSERT_NE(edit, nullptr);
                   const auto& buttons = edit->EditViewInfo()->ButtonsInfo;
                   // The forward button's enum value is used as its index, so the list must be
                   // longer than that value before it is read.
                   ASSERT_GT(int(buttons.size()), int(sebForward));
                   const TPoint p = Centre(buttons[std::size_t(sebForward)]->Bounds);
                   t.MoveTo(edit, p);
                   // The button is held and not clicked, because a release right after the press
                   // would end the action before a repeat comes.
                   t.HoldAt(edit, p);
               },
               2);
}

// ---- the kinds ----

Kind TextEditor() { return Plain(InplaceKind<TcxTextEditProperties>("text editor in place").Fires(InplaceTextWays(QStringLiteral("ab")))); }

Kind MaskEditor() { return Plain(InplaceKind<TcxMaskEditProperties>("mask editor in place").Fires(InplaceTextWays(QStringLiteral("12")))); }

Kind ButtonEditor()
{
    // Goes through neither Plain nor DropDown, since both declare OnButtonClick as not fired and
    // here button 0 fires it.
    return InplaceKind<TcxButtonEditProperties>("button editor in place")
        .Fires(InplaceTextWays(QStringLiteral("ab")))
        .Fires(ev::TcxCustomEditProperties_OnButtonClick, ButtonClickedInPlace(0))
        .NotFired(ev::TcxCustomEditProperties_OnPopupClosed, noPopup);
}

Kind SpinEditor()
{
    return Plain(InplaceKind<TcxSpinEditProperties>("spin editor in place")
                     .Fires(InplaceTextWays(QStringLiteral("5")))
                     // The handler is asked for a text that is no number.
                     .Fires(ev::TcxCustomSpinEditProperties_OnGetValue, {InplaceTyped(QStringLiteral("-"), "Enter")})
                     .Fires(ev::TcxCustomEditProperties_OnChange,
                            {InplaceTyped(QStringLiteral("5")), UpInItsEditor(), UpButtonHeldInItsEditor()}));
}

Kind TimeEditor()
{
    // Typing and posting are covered by the shared text ways; the Up key adds a change made by
    // stepping.
    return Plain(InplaceKind<TcxTimeEditProperties>("time editor in place")
                     .Fires(InplaceTextWays(QStringLiteral("1")))
                     .Fires(ev::TcxCustomEditProperties_OnChange, {UpInItsEditor()})
                     .NotFired(ev::TcxCustomSpinEditProperties_OnGetValue,
                               "the time editor reads its text as a time itself; the number handler is never asked"));
}

Kind CurrencyEditor()
{
    return Plain(InplaceKind<TcxCurrencyEditProperties>("currency editor in place").Fires(InplaceTextWays(QStringLiteral("5"))));
}

Kind CalculatorEditor()
{
    // The popup ways are taken with their default, so the editor is opened first and F4 then drops
    // the calculator.
    return DropDown(InplaceKind<TcxCalcEditProperties>("calculator editor in place")
                        .Fires(InplaceTextWays(QStringLiteral("5")))
                        .Fires(InplacePopupWays()));
}

Kind DateEditor()
{
    return DropDown(
        InplaceKind<TcxDateEditProperties>("date editor in place").Fires(InplaceTextWays(QStringLiteral("2024-3-5"))).Fires(InplacePopupWays()));
}

Kind ComboBox()
{
    // The typed 二 is one of the items given here. The way for a new lookup text replaces the list
    // with 甲乙 first, so there the same 二 is not found.
    Kind k = InplaceKind<TcxComboBoxProperties>("combo box in place", [](TcxComboBoxProperties* p) { p->SetItems({"一", "二", "三"}); })
                 .Fires(InplaceTextWays(QStringLiteral("二")))
                 .Fires(InplacePopupWays());
    return DropDown(ListDrawn(k));
}

// Up and Down in the editor move the grid's focus while its list is closed; in the list they
// choose.
Kind ImageComboBox()
{
    // InplaceTextWays is not used, because its way for a new lookup text could not fire here. The
    // typed "t" begins "two" and not "one", so it points to a single item, and Enter posts it.
    Kind k = InplaceKind<TcxImageComboBoxProperties>("image combo box in place",
                                                     [](TcxImageComboBoxProperties* p) {
                                                         for (auto [value, text] : {std::pair{1, "one"}, std::pair{2, "two"}}) {
                                                             TcxImageComboBoxItem* item = p->Items()->Add();
                                                             item->SetValue(Variant(value));
                                                             item->SetDescription(text);
                                                         }
                                                     })
                 .Fires(InplacePopupWays())
                 .Fires(ev::TcxCustomEditProperties_OnChange,
                        {InplaceDropped("F4 dropping its list, Down and Enter choosing the next item",
                                        [](EveryEvent& t) {
                                            // These keys are sent once the list is open, so they
                                            // act in the list: Down moves the choice and Enter
                                            // takes it.
                                            t.Key(Qt::Key_Down);
                                            t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                                        })})
                 .Fires({&ev::TcxCustomEditProperties_OnEditValueChanged, &ev::TcxCustomEditProperties_OnValidate},
                        {InplaceTyped(QStringLiteral("t"), "Enter")})
                 .NotFired(ev::TcxCustomTextEditProperties_OnNewLookupDisplayText, "an image combo box takes no new text");
    return DropDown(ListDrawn(k));
}

Kind MRUEditor()
{
    // The ellipsis gives the editor a second button besides the one that drops the list; the click
    // on button 1 below depends on it. The list starts with 甲, so the typed 乙 is new.
    Kind k = InplaceKind<TcxMRUEditProperties>("MRU editor in place",
                                               [](TcxMRUEditProperties* p) {
                                                   p->SetShowEllipsis(true);
                                                   p->SetLookupItems({"甲"});
                                               })
                 .Fires(InplaceTextWays(QStringLiteral("乙")))
                 .Fires(InplacePopupWays())
                 .Fires(ev::TcxCustomMRUEditProperties_OnButtonClick, ButtonClickedInPlace(1))
                 .Fires(ev::TcxCustomMRUEditProperties_OnDeleteLookupItem,
                        {Act("a new text entered past the most items it keeps", [](EveryEvent& t, Subject& s) {
                            // The limit is set before the editor opens. With 甲 already kept and a
                            // limit of 1, entering 乙 makes two items, one too many, so one has to
                            // be deleted.
                            PropertiesOf<TcxMRUEditProperties>(s)->SetMaxItemCount(1);
                            OpenEdited(t, s);
                            t.Type(QStringLiteral("乙"));
                            t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                        })});
    return DropDown(ListDrawn(k));
}

// A BLOB in place: a memo text typed in its popup and taken with Ctrl+Enter, or a picture pasted
// there and taken with Enter, then posted with Enter.
Way BlobTaken(TcxBlobEditKind kind, const char* how)
{
    // The kind is set on the row's properties and the clipboard is filled before the opening,
    // because the popup drops during it and the paste follows at once.
    return Act(how, [kind](EveryEvent& t, Subject& s) {
        PropertiesOf<TcxBlobEditProperties>(s)->SetBlobEditKind(kind);
        if (kind == bekPict)
            PictureOnClipboard();
        // The callback gets its own `t`, which hides the outer one. The key that takes the content
        // depends on the popup: Enter for a picture, Ctrl+Enter for the memo, where Enter would
        // make a new line.
        t.DropDownBy([&t, &s] { OpenEdited(t, s); },
                     [kind](EveryEvent& t) {
                         if (kind == bekPict) {
                             t.Key(Qt::Key_Insert, Qt::ShiftModifier);
                             t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                         } else {
                             t.Type(QStringLiteral("ab"));
                             t.Key(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
                         }
                     });
        // A second key press after the popup has closed: the first took the content into the
        // editor, this one posts the editor's value to the grid.
        t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    });
}

Kind BlobEditor()
{
    // Opening this editor drops its popup, so the popup ways are asked for with `opening` true and
    // send no F4 to open it. The value events need the whole path through the popup, as nothing is
    // typed in the editor itself.
    return DropDown(
        InplaceKind<TcxBlobEditProperties>("BLOB editor in place")
            .Fires(InplacePopupWays(true))
            .Fires({&ev::TcxCustomEditProperties_OnEditValueChanged, &ev::TcxCustomEditProperties_OnValidate},
                   {BlobTaken(bekMemo, "a text typed in its popup memo, taken with Ctrl+Enter, then Enter")})
            .Fires({&ev::TcxCustomBlobEditProperties_OnAssignPicture, &ev::TcxCustomBlobEditProperties_OnGetGraphicClass},
                   {BlobTaken(bekPict, "a picture pasted in its popup, taken with Enter, then Enter")})
            .NotFired(ev::TcxCustomEditProperties_OnChange, "its text is the value's kind, not typed")
            .NotFired(ev::TcxCustomTextEditProperties_OnNewLookupDisplayText, "its text is the value's kind: nothing typed is looked up"));
}

// The popup editor's ways, each with the popup control a host gives it (it drops nothing without).
EventWays WithPopupControl(EventWays ways)
{
    // Each way's action is wrapped in one that first supplies the panel. The old action is copied
    // into the capture before the member is overwritten; calling way.act from inside would
    // recurse.
    for (auto& entry : ways)
        for (Way& way : entry.second)
            way.act = [act = way.act](EveryEvent& t, Subject& s) {
                // A new panel is made for each run and owned by the form, not by the grid, so
                // freeing the grid does not take it along. It has to be set before the action,
                // which opens the editor and thereby drops the popup.
                auto* panel = new TPanel(t.Form());
                panel->SetBounds(0, 0, 120, 80);
                panel->SetVisible(false);
                PropertiesOf<TcxPopupEditProperties>(s)->SetPopupControl(panel);
                act(t, s);
            };
    return ways;
}

Kind PopupEditor()
{
    // Only the popup ways are given a panel. The text ways run without one, so no popup drops on
    // opening and the typed text goes to the editor.
    return DropDown(InplaceKind<TcxPopupEditProperties>("popup editor in place")
                        .Fires(InplaceTextWays(QStringLiteral("ab")))
                        .Fires(WithPopupControl(InplacePopupWays(true))));
}

Kind HyperLinkEditor()
{
    // Ctrl+Enter is kept for starting the link, while the shared text ways post with plain Enter.
    // The address is typed first, so that there is a link to start.
    return Plain(InplaceKind<TcxHyperLinkEditProperties>("hyperlink editor in place")
                     .Fires(InplaceTextWays(QStringLiteral("ab")))
                     .Fires(ev::TcxCustomHyperLinkEditProperties_OnStartClick, {Act("Ctrl+Enter in its editor", [](EveryEvent& t, Subject& s) {
                                OpenEdited(t, s);
                                t.Type(QStringLiteral("http://a.example"));
                                t.Key(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
                            })}));
}

Kind Memo()
{
    // The post key reaches both places that read it: InplaceTyped matches the exact string
    // "Ctrl+Enter", and InplaceTextWays turns it into the Ctrl modifier.
    return Plain(InplaceKind<TcxMemoProperties>("memo in place").Fires(InplaceTextWays(QStringLiteral("电表"), "Ctrl+Enter")));
}

// A check box or a radio group toggled by a click on its value (the first opens its editor).
Way Toggled()
{
    // The grid is looked up again for the second click. If the first one freed it, GridOf gives
    // null and ClickValue returns before using it.
    return Act("a click on its value", [](EveryEvent& t, Subject& s) {
        ClickValue(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
        ClickValue(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
    });
}

Kind CheckBox()
{
    return Plain(InplaceKind<TcxCheckBoxProperties>("check box in place")
                     .Fires({&ev::TcxCustomEditProperties_OnChange, &ev::TcxCustomEditProperties_OnEditValueChanged}, {Toggled()})
                     // The toggled state is validated when the editor closes: Enter posts it.
                     .Fires(ev::TcxCustomEditProperties_OnValidate, {Act("a click on its value, then Enter", [](EveryEvent& t, Subject& s) {
                                // Runs the action of a Toggled way directly on the same subject,
                                // so Enter follows the two clicks in the editor they left open.
                                Toggled().act(t, s);
                                t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                            })}));
}

Kind RadioGroup()
{
    // The group gets its two items in the setup, before the layout from which the click point is
    // taken; without items there would be nothing to choose.
    return Plain(InplaceKind<TcxRadioGroupProperties>("radio group in place",
                                                      [](TcxRadioGroupProperties* p) {
                                                          p->AddItem("甲");
                                                          p->AddItem("乙");
                                                      })
                     .Fires({&ev::TcxCustomEditProperties_OnChange, &ev::TcxCustomEditProperties_OnEditValueChanged}, {Toggled()})
                     .NotFired(ev::TcxCustomEditProperties_OnValidate, radioNotValidated));
}

// A picture pasted (Shift+Insert) into its opened editor, posted with Enter when `post`.
Way PastedInPlace(const char* how, bool post)
{
    // The clipboard is filled before the editor opens, so the paste finds a picture. With `post`
    // false the action ends with the picture in the editor and not posted, which is enough for the
    // change and the graphic class.
    return Act(how, [post](EveryEvent& t, Subject& s) {
        PictureOnClipboard();
        OpenEdited(t, s);
        t.Key(Qt::Key_Insert, Qt::ShiftModifier);
        if (post)
            t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    });
}

Kind Image()
{
    // The events are split by how far the action goes: the paste alone fires OnChange and
    // OnGetGraphicClass, while the other three wait for Enter.
    return Plain(InplaceKind<TcxImageProperties>("image in place")
                     .Fires({&ev::TcxCustomEditProperties_OnChange, &ev::TcxCustomImageProperties_OnGetGraphicClass},
                            {PastedInPlace("a picture pasted into its editor", false)})
                     .Fires({&ev::TcxCustomEditProperties_OnEditValueChanged, &ev::TcxCustomEditProperties_OnValidate,
                             &ev::TcxCustomImageProperties_OnAssignPicture},
                            {PastedInPlace("a picture pasted into its editor, then Enter", true)})
                     .Fires(ev::TcxCustomImageProperties_OnCustomClick, {Act("the Custom item of its editor's menu", [](EveryEvent& t, Subject& s) {
                                auto* props = PropertiesOf<TcxImageProperties>(s);
                                // The set is a local copy, so including the Custom item has no
                                // effect until SetMenuItems writes it back. This happens before
                                // the editor opens, as the editor copies the row's properties.
                                TcxPopupMenuItems items = props->PopupMenuLayout()->MenuItems();
                                items.Include(pmiCustom);
                                props->PopupMenuLayout()->SetMenuItems(items);
                                // The chooser is installed before the right click that brings up
                                // the menu. It picks the last item, index n - 1, and gives null
                                // for an empty menu.
                                t.ChooseFromMenus([](TPopupMenu* menu) -> TMenuItem* {
                                    const int n = menu->Items()->Count();
                                    return n > 0 ? menu->Items()->Items(n - 1) : nullptr;
                                });
                                OpenEdited(t, s);
                                // Opening may already have freed the grid, and the right click
                                // needs a live editor; {10, 10} is a point in the editor's own
                                // coordinates.
                                if (!t.Gone())
                                    t.ClickAt(InplaceEditor(t, s), {10, 10}, Qt::RightButton);
                            })}));
}

} // namespace

// Making the kinds creates no grid: the list holds descriptions, and a grid appears when a kind's
// build function runs. A new kind has to be added here to be part of the table, since the
// functions that make them are local to this unit.
std::vector<Kind> InplaceKinds()
{
    return {TextEditor(), MaskEditor(),    ButtonEditor(), SpinEditor(),    TimeEditor(), CurrencyEditor(),
            CalculatorEditor(), DateEditor(), ComboBox(),   ImageComboBox(), MRUEditor(), BlobEditor(),
            PopupEditor(), HyperLinkEditor(), Memo(),       CheckBox(),      RadioGroup(), Image()};
}

} // namespace lifetime
