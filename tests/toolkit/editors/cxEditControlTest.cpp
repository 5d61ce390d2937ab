// The editor control: change events and their catcher, the modified state, the repository item,
// validation and posting, keys and activation through real Qt input, sizing and anchors, button
// clicks from view-info changes, the in-place editor list, and a host's whole editing road.
#include "tests/toolkit/editors/EditControlTestSupport.h"

#include "tests/common/ControlKeys.h"
#include "tests/common/ProgramFreesATimer.h"
#include "tests/common/StreamTestSupport.h"

#include "platform/vcl/Menus.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {

// Sends a real Qt press to the control's widget, in that widget's own coordinates, so the event
// takes the same path as user input. Pressing and releasing are separate helpers, which lets a
// test move the pointer in between.
void Press(TWinControl* c, int x, int y) { QTest::mousePress(c->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y)); }
void Release(TWinControl* c, int x, int y)
{
    QTest::mouseRelease(c->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}
// Gives Null a text of its own, so expectations can tell a Null value from an empty string.
std::string Str(const Variant& v) { return v.IsNull() ? "<null>" : VarToStr(v); }

// ---- change events --------------------------------------------------------------------------------

TEST_F(EditControlTest, ChangeEventsAreHeldAndReplayedOnceWhenTheOuterLockIsReleased)
{
    // Each case yields a log: C for OnChange, V for OnEditValueChanged, and a bar the case writes
    // itself between steps. The place of a letter relative to the bars tells when the event fired,
    // not just that it did.
    struct Case {
        const char* name;
        std::function<void(TcxProbeEdit*, std::string&)> run;
        const char* expected;
    } cases[] = {
        {"two changes in one lock fire one",
         [](TcxProbeEdit* e, std::string&) {
             e->LockChangeEvents(true);
             e->DoChange();
             e->DoChange();
             e->LockChangeEvents(false);
         },
         "C"},
        {"both events: OnChange before OnEditValueChanged",
         [](TcxProbeEdit* e, std::string&) {
             // The events are raised in the reverse of the expected order, so "CV" shows that the
             // replay has a fixed order and does not follow the calls.
             e->LockChangeEvents(true);
             e->DoEditValueChanged();
             e->DoChange();
             e->LockChangeEvents(false);
         },
         "CV"},
        {"nested locks fire at the outer release only",
         [](TcxProbeEdit* e, std::string& log) {
             e->LockChangeEvents(true);
             e->LockChangeEvents(true);
             e->DoChange();
             e->LockChangeEvents(false);
             log += "|";
             e->LockChangeEvents(false);
         },
         "|C"},
        {"a release without invoke drops them, and a later lock does not bring them back",
         [](TcxProbeEdit* e, std::string&) {
             e->LockChangeEvents(true);
             e->DoChange();
             e->DoEditValueChanged();
             e->LockChangeEvents(false, false);
             // This empty lock and release would replay anything the dropped lock had left
             // pending.
             e->LockChangeEvents(true);
             e->LockChangeEvents(false);
         },
         ""},
        {"an unlock without a lock changes nothing",
         [](TcxProbeEdit* e, std::string& log) {
             // The stray release must not push the lock count below zero. If it did, the lock
             // further down would only bring the count back to zero, and the second change would
             // fire before the last bar instead of after it.
             e->LockChangeEvents(false);
             e->DoChange();   // not held
             log += "|";
             e->LockChangeEvents(true);
             e->DoChange();
             log += "|";
             e->LockChangeEvents(false);
         },
         "C||C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* e = MakeEdit();
        std::string log;
        e->Properties()->OnChange = [&](TObject* s) {
            EXPECT_EQ(s, e);
            log += "C";
        };
        e->Properties()->OnEditValueChanged = [&](TObject*) { log += "V"; };
        c.run(e, log);
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(e->AreChangeEventsLocked());
        // The handlers hold references to this iteration's log, so the editor goes before the log
        // does. A fresh editor for each case also keeps a lock state from leaking into the next.
        e->Free();
    }
}

TEST_F(EditControlTest, NewEditValuesFireOnEditValueChangedOnlyWhenTheyDiffer)
{
    struct Case {
        const char* name;
        bool compare;
        std::function<void(TcxProbeEdit*)> run;
        int expectedEvents;
        const char* expectedValue;
    } cases[] = {
        {"the same value twice fires once", true,
         [](TcxProbeEdit* e) {
             e->SetEditValue(Variant(1));
             e->SetEditValue(Variant(1));
         },
         1, "1"},
        {"without comparison no event follows", false, [](TcxProbeEdit* e) { e->SetEditValue(Variant(1)); }, 0, "1"},
        {"a locked value change changes nothing", true,
         [](TcxProbeEdit* e) {
             // A value set under this lock is dropped, not postponed: after the release the value
             // is still Null and no event follows.
             e->LockEditValueChanging(true);
             e->SetEditValue(Variant(1));
             e->LockEditValueChanging(false);
         },
         0, "<null>"},
        {"clear gives Null", true,
         [](TcxProbeEdit* e) {
             // Two events are expected here, one for Null to 1 and one for 1 back to Null.
             e->SetEditValue(Variant(1));
             e->Clear();
         },
         2, "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* e = MakeEdit();
        // With compare off, the new value is still stored but raises no event, as the second case
        // shows.
        e->ProbeProperties()->compare = c.compare;
        int events = 0;
        e->Properties()->OnEditValueChanged = [&](TObject*) { ++events; };
        c.run(e);
        EXPECT_EQ(events, c.expectedEvents);
        EXPECT_EQ(Str(e->EditValue()), c.expectedValue);
        // Null is the one value in these cases that is not stored. Setting a value from code is
        // also no user change, so Modified stays false.
        EXPECT_EQ(e->IsEditValueStored(), std::string(c.expectedValue) != "<null>");
        EXPECT_FALSE(e->Modified());
        e->Free();
    }
}

TEST_F(EditControlTest, AnInplaceHandlerSeesTheEditorModifiedAndTheStateComesBackEvenWhenItRaises)
{
    for (bool raises : {false, true}) {
        SCOPED_TRACE(raises ? "raising handler" : "quiet handler");
        auto* e = MakeEdit(true);
        bool seenModified = false, seenAfterEnter = false;
        // Nobody has typed, yet during the event an in-place editor reports itself as modified.
        // That state is saved before the handler runs and restored afterwards, so both flags are
        // false again and the stack is empty even when an exception leaves the handler.
        e->Properties()->OnChange = [&](TObject*) {
            seenModified = e->Modified();
            seenAfterEnter = e->ModifiedAfterEnter();
            if (raises)
                throw EcxEditError("refused");
        };
        if (raises)
            EXPECT_THROW(e->DoChange(), EcxEditError);
        else
            e->DoChange();
        EXPECT_TRUE(seenModified);
        EXPECT_TRUE(seenAfterEnter);
        EXPECT_FALSE(e->Modified());
        EXPECT_FALSE(e->ModifiedAfterEnter());
        EXPECT_EQ(e->ModifiedStackDepth(), 0);
        e->Free();
    }
}

TEST_F(EditControlTest, TheModifiedStateStackRestoresWhatWasSaved)
{
    auto* e = MakeEdit();
    e->SetModifiedAfterEnter(true);
    EXPECT_TRUE(e->Modified());   // a change after enter is a change
    // The stack is last in, first out. This saves true/true; the next save, after the clearing,
    // holds false/false. The first restore therefore gives false/false although SetModified(true)
    // came in between, and the second gives true/true.
    e->SaveModified();
    e->SetModified(false);   // clears both
    EXPECT_FALSE(e->ModifiedAfterEnter());
    e->SaveModified();
    e->SetModified(true);
    e->RestoreModified();
    EXPECT_FALSE(e->Modified());
    EXPECT_FALSE(e->ModifiedAfterEnter());
    e->RestoreModified();
    EXPECT_TRUE(e->Modified());
    EXPECT_TRUE(e->ModifiedAfterEnter());
    e->RestoreModified();   // an empty stack leaves the state alone
    EXPECT_TRUE(e->ModifiedAfterEnter());
    EXPECT_EQ(e->ModifiedStackDepth(), 0);
}

TEST_F(EditControlTest, EditDataIsInitializedByItsActivationAndForgetsAFreedEditor)
{
    auto* e = MakeEdit(true);
    TcxCustomEditData* data = new TcxCustomEditData(e);
    EXPECT_TRUE(data->Cleared);   // not this editor's activation yet
    // Activation is what takes the data into use: it becomes the editor's EditData and its Cleared
    // flag drops.
    e->Activate(data);
    EXPECT_EQ(e->EditData(), data);
    EXPECT_FALSE(data->Cleared);
    EXPECT_TRUE(e->Activated());
    // The editor goes first on purpose. The data outlives it and must have its back pointer set to
    // null, or the Clear below would reach a dead object. The test made the data and frees it
    // itself.
    e->Free();
    EXPECT_EQ(data->Edit(), nullptr);
    data->Clear();   // no call into the freed editor
    EXPECT_TRUE(data->Cleared);
    data->Free();
}

// ---- the repository item ------------------------------------------------------------------------

TEST_F(EditControlTest, TheRepositoryItemLendsItsPropertiesUntilItIsDestroyed)
{
    auto* e = MakeEdit();
    auto* foreign = new TcxEditRepositoryItem(form);   // base properties: not the probe's kind
    // The refusal must leave the editor as it was, so the exception is followed by a check that no
    // item was set.
    EXPECT_THROW(e->SetRepositoryItem(foreign), EcxEditError);
    EXPECT_EQ(e->RepositoryItem(), nullptr);

    auto* item = new TcxProbeRepositoryItem(form);
    e->SetRepositoryItem(item);
    EXPECT_EQ(e->ActiveProperties(), item->Properties());
    // The default values provider belongs with whichever properties are active. While the item is
    // set, the item's properties carry the editor's provider and the editor's own properties carry
    // none; freeing the item reverses that.
    EXPECT_EQ(item->Properties()->GetIDefaultValuesProvider(), e->DataBinding()->GetIDefaultValuesProvider());
    EXPECT_EQ(e->Properties()->GetIDefaultValuesProvider(), nullptr);
    item->Properties()->SetTransparent(true);   // the item's change reaches the editor
    EXPECT_TRUE(e->Transparent());
    // Set back to false so that the true expected at the end can come only from the change made to
    // the editor's own properties after the item is gone.
    e->SetTransparent(false);

    item->Free();
    // The editor is back on its own properties, with its provider and its change notices.
    EXPECT_EQ(e->RepositoryItem(), nullptr);
    EXPECT_EQ(e->ActiveProperties(), e->Properties());
    EXPECT_EQ(e->Properties()->GetIDefaultValuesProvider(), e->DataBinding()->GetIDefaultValuesProvider());
    e->Properties()->SetTransparent(true);
    EXPECT_TRUE(e->Transparent());
}

TEST_F(EditControlTest, NewDefaultValuesReachOnlyTheEditorWhoseBindingChanged)
{
    struct Counting : TcxProbeEdit {
        using TcxProbeEdit::TcxProbeEdit;
        using TcxCustomEdit::PropertiesChanged;
        // Counts the notice and passes it on, so the editor reacts as usual while being watched.
        void PropertiesChanged(TObject* sender) override
        {
            ++changes;
            TcxProbeEdit::PropertiesChanged(sender);
        }
        int changes = 0;
    };
    auto* own = new Counting(form);
    own->DataBinding()->DefaultValuesChanged();
    EXPECT_EQ(own->changes, 1);   // through the own properties' change notice

    auto* item = new TcxProbeRepositoryItem(form);
    auto* e1 = new Counting(form);
    auto* e2 = new Counting(form);
    e1->SetRepositoryItem(item);
    e2->SetRepositoryItem(item);
    // Setting the item may itself announce changes, so the counters start again here.
    e1->changes = e2->changes = 0;
    // Both editors share one properties object, so its ordinary notice would reach both. A change
    // of one binding's defaults must bypass that and reach e1 alone, giving 1 and 0. The ordinary
    // change that follows adds one to each, giving 2 and 1.
    e1->DataBinding()->DefaultValuesChanged();
    EXPECT_EQ(e1->changes, 1);
    EXPECT_EQ(e2->changes, 0);   // the item's other editors hear nothing
    item->Properties()->SetBeepOnError(true);   // an ordinary change reaches both
    EXPECT_EQ(e1->changes, 2);
    EXPECT_EQ(e2->changes, 1);
}

// ---- validation and posting -----------------------------------------------------------------------

TEST_F(EditControlTest, ValidationFlow)
{
    enum Outcome { Accepted, ValidationError, Abort };
    // One row of the flow. The editor starts empty with Null as its value, and "ab" is typed when
    // typed is set. textAfter and valueAfter are kept apart because a refused text stays on screen
    // without becoming the value.
    struct Case {
        const char* name;
        bool inplace;
        bool typed;
        std::function<void(Variant&, std::string&, bool&)> onValidate;
        Outcome outcome;
        const char* textAfter;
        const char* valueAfter;
        int validateCalls;
    } cases[] = {
        {"valid text becomes the edit value", false, true, [](Variant&, std::string&, bool&) {}, Accepted, "ab", "ab", 1},
        {"an unchanged editor is not validated", false, false, [](Variant&, std::string&, bool& e) { e = true; },
         Accepted, "", "<null>", 0},
        {"an error with a text raises it", false, true,
         [](Variant&, std::string& t, bool& e) {
             e = true;
             t = "Too short";
         },
         ValidationError, "ab", "<null>", 1},
        {"a handler's corrected text is shown", false, true,
         [](Variant& v, std::string&, bool& e) {
             e = true;
             // The corrected value replaces the shown text, but the error still counts: the
             // exception is raised and the edit value stays Null.
             v = Variant(std::string("abc"));
         },
         ValidationError, "abc", "<null>", 1},
        {"a cleared error text aborts silently", false, true,
         [](Variant&, std::string& t, bool& e) {
             e = true;
             t.clear();
         },
         Abort, "ab", "<null>", 1},
        {"in place: a cleared error text aborts silently", true, true,
         [](Variant&, std::string& t, bool& e) {
             e = true;
             t.clear();
         },
         Abort, "ab", "<null>", 1},
        {"in place: valid", true, true, [](Variant&, std::string&, bool&) {}, Accepted, "ab", "ab", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* e = MakeEdit(c.inplace);
        e->Properties()->SetBeepOnError(true);
        int calls = 0;
        e->Properties()->OnValidate = [&](TObject*, Variant& v, std::string& t, bool& err) {
            ++calls;
            c.onValidate(v, t, err);
        };
        TcxCustomEditData* data = nullptr;
        if (c.inplace)
            e->Activate(data);
        ASSERT_TRUE(ShowAndFocus(e));
        if (c.typed)
            TypeToControl(e, "ab");
        // Taken after the typing, so the comparison below covers the validation alone. The cases
        // that abort silently show no message, yet they still beep once because BeepOnError is
        // set.
        const int beeps = Fixed().beeps;
        bool valid = false;
        switch (c.outcome) {
        case Accepted:
            // The two kinds enter validation by different doors: an in-place editor through
            // Deactivate, a stand-alone one through ValidateEdit, where true asks for the
            // exception. Both must give the same outcome for the same handler answer.
            valid = c.inplace ? e->Deactivate() : e->ValidateEdit(true);
            EXPECT_TRUE(valid);
            break;
        case ValidationError:
            EXPECT_THROW(c.inplace ? e->Deactivate() : e->ValidateEdit(true), EcxEditValidationError);
            break;
        case Abort:
            EXPECT_THROW(c.inplace ? e->Deactivate() : e->ValidateEdit(true), EAbort);
            break;
        }
        EXPECT_EQ(calls, c.validateCalls);
        EXPECT_EQ(e->text, c.textAfter);
        EXPECT_EQ(Str(e->EditValue()), c.valueAfter);
        if (c.outcome != Accepted) {
            // The editor stays where the error is, unvalidated and modified, and says so once.
            EXPECT_EQ(Fixed().beeps, beeps + 1);
            EXPECT_TRUE(e->Focused());
            EXPECT_TRUE(e->Visible());
            EXPECT_TRUE(e->ModifiedAfterEnter());
            EXPECT_FALSE(e->EditValidated());
            // The text is selected again, so that the user's next typing replaces the refused
            // input.
            EXPECT_GT(e->selectAlls, 0);
        } else if (c.typed) {
            EXPECT_TRUE(e->EditValidated());
        }
        // Checked for each outcome, because an exception leaving the validation must not skip a
        // restore of the saved modified state.
        EXPECT_EQ(e->ModifiedStackDepth(), 0);
        e->Free();
    }
}

TEST_F(EditControlTest, AnEditorThatCannotTakeTheFocusRevertsToTheLastValidValueAfterTheError)
{
    auto* e = MakeEdit();   // the form is never shown: no focus possible
    e->SetEditValue(Variant(std::string("ok")));
    e->Properties()->SetBeepOnError(true);
    int calls = 0;
    e->Properties()->OnValidate = [&](TObject*, Variant& v, std::string& t, bool& err) {
        ++calls;
        err = VarToStr(v) != "ok";
        t = "Bad";
    };
    ASSERT_FALSE(e->CanFocus());
    // The text is written straight into the probe, which tells the editor nothing, so the modified
    // flag has to be set by hand. Without it ValidateEdit would return at once and never call the
    // handler.
    e->text = "bad";
    e->SetModifiedAfterEnter(true);
    EXPECT_THROW(e->ValidateEdit(true), EcxEditValidationError);
    EXPECT_EQ(Fixed().beeps, 1);
    EXPECT_EQ(e->text, "ok");
    // The second try finds the valid value, not the bad one accepted unchecked.
    EXPECT_TRUE(e->ValidateEdit(true));
    EXPECT_EQ(Str(e->EditValue()), "ok");
    // Still one call: after the error the editor shows "ok" and counts as unchanged, so the second
    // ValidateEdit has nothing to check.
    EXPECT_EQ(calls, 1);
}

TEST_F(EditControlTest, APostRefusedByTheHostReachesItAndTheInplaceEditorStaysWithItsValue)
{
    auto* e = MakeEdit(true);
    bool refuse = true;
    std::vector<std::string> posted;
    e->OnPostEditValue = [&](TObject*) {
        // The throw comes before the value is recorded, so posted stays empty. The exception has
        // to pass through PostEditValue to its caller, and the editor must keep its modified state
        // or the later post would find nothing to send.
        if (refuse)
            throw EcxEditError("The record is locked");
        posted.push_back(Str(e->EditValue()));
    };
    TcxCustomEditData* data = nullptr;
    e->Activate(data);
    ASSERT_TRUE(ShowAndFocus(e));
    TypeToControl(e, "new");
    EXPECT_THROW(e->PostEditValue(), EcxEditError);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(e->Visible());
    EXPECT_TRUE(e->Focused());
    EXPECT_EQ(e->text, "new");
    EXPECT_TRUE(e->Modified());
    // The posting flag must be dropped on the way out of the exception too; left set, it would
    // make the editor look busy with a post that has ended.
    EXPECT_FALSE(e->IsPosting());
    refuse = false;
    e->PostEditValue();
    EXPECT_EQ(posted, std::vector<std::string>{"new"});
    EXPECT_FALSE(e->Modified());
}

// A binding whose provider has no data to offer (a data-aware editor not connected yet).
class TcxNoDataProvider : public TcxCustomEditDefaultValuesProvider {
    RTL_CLASS(TcxNoDataProvider, TcxCustomEditDefaultValuesProvider)
    using TcxCustomEditDefaultValuesProvider::TcxCustomEditDefaultValuesProvider;
    // This one answer is enough to make the binding's CanModify false and the editor's
    // RealReadOnly true, even though its properties are writable.
    bool IsDataAvailable() override { return false; }
};
class TcxNoDataBinding : public TcxEditDataBinding {
    RTL_CLASS(TcxNoDataBinding, TcxEditDataBinding)
    using TcxEditDataBinding::TcxEditDataBinding;
    // The binding creates its provider from the class returned here, so a binding kind swaps the
    // provider without touching the editor.
    TcxCustomEditDefaultValuesProviderClass GetDefaultValuesProviderClass() const override
    {
        return TcxCustomEditDefaultValuesProviderClass::Of<TcxNoDataProvider>();
    }
};

TEST_F(EditControlTest, ClipboardMessagesFollowTheReadOnlyStateAndTheData)
{
    // The overrides only log their names, so the test neither reads nor alters the system
    // clipboard.
    struct Probe : TcxProbeEdit {
        using TcxProbeEdit::TcxProbeEdit;
        void CopyToClipboard() override { calls += "copy "; }
        void CutToClipboard() override { calls += "cut "; }
        void PasteFromClipboard() override { calls += "paste "; }
        std::string calls;
    };
    // The same three messages, copy, cut and paste, go to each editor. When the data cannot be
    // changed, a cut turns into a copy and a paste does nothing, hence "copy copy ".
    const struct {
        const char* name;
        bool readOnly, noData;
        const char* expected;
    } cases[] = {
        {"writable", false, false, "copy cut paste "},
        {"read-only", true, false, "copy copy "},
        {"no data available", false, true, "copy copy "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The binding class is passed to the constructor because the editor builds its binding
        // there.
        auto* e = c.noData ? new Probe(form, false, TcxEditDataBindingClass::Of<TcxNoDataBinding>()) : new Probe(form);
        e->SetParent(form);
        e->Properties()->SetReadOnly(c.readOnly);
        EXPECT_EQ(e->RealReadOnly(), c.readOnly || c.noData);
        EXPECT_EQ(e->DataBinding()->CanModify(), !c.noData);
        for (UINT msg : {WM_COPY, WM_CUT, WM_PASTE})
            e->Perform(msg, 0, 0);
        EXPECT_EQ(e->calls, c.expected);
        e->Free();
    }
}

// ---- keys ---------------------------------------------------------------------------------------

class EditKeysTest : public EditControlTest {
protected:
    void SetUp() override
    {
        EditControlTest::SetUp();
        edit = MakeEdit();
        // A second editor gives the focus somewhere to go. Tests that leave the first one use it
        // to see whether leaving validates.
        next = MakeEdit(false, {10, 50, 130, 71});
        // A starting value lets the tests tell appending from replacing: typing x gives "startx",
        // and a reset gives "start".
        edit->SetEditValue(Variant(std::string("start")));
        // Ctrl and Shift are left out, so a combination such as Ctrl+Return is recorded as its
        // main key alone.
        edit->OnKeyDown = [this](TObject*, std::uint16_t& k, TShiftState) {
            if (k != VK_CONTROL && k != VK_SHIFT)
                keyDowns.push_back(k);
        };
        edit->OnKeyPress = [this](TObject*, char16_t& k) { keyPresses.push_back(k); };
        edit->OnAfterKeyDown = [this](TObject*, std::uint16_t& k, TShiftState) { afterKeyDowns.push_back(k); };
        edit->Properties()->OnValidate = [this](TObject*, Variant&, std::string&, bool&) { ++validates; };
        ASSERT_TRUE(ShowAndFocus(edit));
    }
    TcxEditButton* AddButton(bool isDefault)
    {
        TcxEditButton* b = edit->Properties()->Buttons()->Add();
        b->SetDefault(isDefault);
        edit->Properties()->OnButtonClick = [this](TObject*, int index) { clicks.push_back(index); };
        // The view info is computed from the properties, so it is refreshed here; a key that
        // clicks a button needs the new one to be in it.
        edit->ShortRefreshContainer(false);
        return b;
    }
    TcxProbeEdit* edit = nullptr;
    TcxProbeEdit* next = nullptr;
    std::vector<std::uint16_t> keyDowns, afterKeyDowns;
    std::vector<char16_t> keyPresses;
    std::vector<int> clicks;
    int validates = 0;
};

TEST_F(EditKeysTest, EnterValidatesAndPostsWhenAsked)
{
    edit->Properties()->SetValidateOnEnter(true);
    TypeToControl(edit, "x");
    // Enter alone runs the whole step: OnValidate is called once, "startx" becomes the value, and
    // the focus stays, so no exit validation is mixed into the count.
    KeyToControl(edit, Qt::Key_Return);
    EXPECT_EQ(validates, 1);
    EXPECT_EQ(Str(edit->EditValue()), "startx");
    EXPECT_TRUE(edit->EditValidated());
    EXPECT_TRUE(edit->Focused());
}

TEST_F(EditKeysTest, EscapeResetsAChangeAndSwallowsItsCharacterOnly)
{
    TypeToControl(edit, "x");
    EXPECT_EQ(edit->text, "startx");
    // Typing x has already recorded a key press, so the list is emptied before the Escape is
    // watched.
    keyPresses.clear();
    KeyToControl(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text, "start");
    EXPECT_EQ(Str(edit->EditValue()), "start");
    EXPECT_FALSE(edit->ModifiedAfterEnter());
    EXPECT_TRUE(keyPresses.empty());   // the Escape that reset reaches nobody else
    KeyToControl(edit, Qt::Key_Escape);         // nothing to reset: passed on
    EXPECT_EQ(keyPresses, std::vector<char16_t>{27});
    // Leaving now must not validate, because the first Escape took back the only change.
    next->SetFocus();
    EXPECT_EQ(validates, 0);
}

TEST_F(EditKeysTest, TabMovesTheFocusForwardAndBack)
{
    KeyToControl(edit, Qt::Key_Tab);
    EXPECT_TRUE(next->Focused());
    // Qt reports Shift+Tab as a key of its own, Backtab, not as Tab with a modifier.
    KeyToControl(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(edit->Focused());
}

TEST_F(EditKeysTest, InPlaceTabAndNavigationKeysGoToTheHostAfterKeyDown)
{
    auto* e = MakeEdit(true, {10, 80, 130, 101});
    std::vector<std::uint16_t> seen;
    // Setting the key to 0 tells the editor that the host has used it. That is why the focus is
    // still on this editor after a Tab.
    e->OnAfterKeyDown = [&](TObject*, std::uint16_t& k, TShiftState) {
        seen.push_back(k);
        k = 0;   // the host moves to the next cell itself
    };
    TcxCustomEditData* data = nullptr;
    e->Activate(data);
    // The focus may arrive some time after Activate returns, so keys are sent only once it is
    // there.
    ASSERT_TRUE(SpinUntil([e] { return e->Focused(); }));
    for (Qt::Key k : {Qt::Key_Tab, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_Home})
        KeyToControl(e, k);
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{VK_TAB, VK_DOWN, VK_PRIOR, VK_HOME}));
    EXPECT_TRUE(e->Focused());

    // Enter validates and posts through the host once.
    std::vector<std::string> posts;
    e->OnPostEditValue = [&](TObject*) { posts.push_back(Str(e->EditValue())); };
    e->Properties()->SetValidateOnEnter(true);
    TypeToControl(e, "z");
    KeyToControl(e, Qt::Key_Return);
    EXPECT_EQ(posts, std::vector<std::string>{"z"});
    EXPECT_FALSE(e->Modified());
}

TEST_F(EditKeysTest, TheClearKeyEmptiesTheValueWithoutLaterValidation)
{
    // A plain Delete without modifiers becomes the clear key. It takes the value from "start" to
    // Null, and the editor marks itself validated at once.
    edit->Properties()->SetClearKey(ShortCut(VK_DELETE, {}));
    KeyToControl(edit, Qt::Key_Delete);
    EXPECT_TRUE(edit->EditValue().IsNull());
    EXPECT_EQ(edit->text, "");
    EXPECT_TRUE(edit->EditValidated());
    EXPECT_EQ(keyDowns, std::vector<std::uint16_t>{VK_DELETE});   // OnKeyDown still hears it
    // Moving the focus is the moment an exit validation would run. None may come, since it could
    // turn the emptied text back into a value other than Null.
    next->SetFocus();
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(validates, 0);
    EXPECT_TRUE(edit->EditValue().IsNull());
}

TEST_F(EditKeysTest, TheClickKeyClicksTheDefaultButtonOrIsAnOrdinaryKey)
{
    for (bool withDefault : {false, true}) {
        SCOPED_TRACE(withDefault ? "default button" : "no default button");
        // Starts each pass without buttons, so the indexes are fixed: the ordinary button is 0 and
        // the default one, when added, is 1. That is the index the click must report.
        edit->Properties()->Buttons()->Clear();
        AddButton(false);
        if (withDefault)
            AddButton(true);
        keyDowns.clear();
        clicks.clear();
        KeyToControl(edit, Qt::Key_Return, Qt::ControlModifier);
        if (withDefault) {
            EXPECT_EQ(clicks, std::vector<int>{1});
            // A key that clicked the button is used up and does not reach OnKeyDown. Without a
            // default button the same key goes there as an ordinary Return.
            EXPECT_TRUE(keyDowns.empty());
        } else {
            EXPECT_TRUE(clicks.empty());
            EXPECT_EQ(keyDowns, std::vector<std::uint16_t>{VK_RETURN});
        }
    }
}

// ---- in-place activation --------------------------------------------------------------------------

TEST_F(EditControlTest, ActivateByKeyMakesTheCharacterTheFirstInput)
{
    auto* e = MakeEdit(true);
    int editings = 0;
    e->OnEditing = [&](TObject*, bool& canEdit) {
        ++editings;
        canEdit = true;
    };
    ASSERT_TRUE(Activate(form));
    TcxCustomEditData* data = nullptr;
    e->ActivateByKey(u'x', data);
    // The character reaches the editor as a posted message, so the queue must be emptied before
    // the text is looked at.
    vcl::DrainPostedMessages();
    EXPECT_TRUE(e->Visible());
    EXPECT_TRUE(SpinUntil([e] { return e->Focused(); }));
    EXPECT_EQ(e->text, "x");
    EXPECT_TRUE(e->ModifiedAfterEnter());
    // The typed character counts as the start of editing, and the host is asked for permission
    // once for it, not again for the activation.
    EXPECT_EQ(editings, 1);
    EXPECT_FALSE(e->InnerEditRepaintingLocked());
}

TEST_F(EditControlTest, ASecondClickSoonAfterActivateByMouseIsADoubleClick)
{
    for (bool soon : {true, false}) {
        SCOPED_TRACE(soon ? "within the double-click time" : "after it");
        // Set before the activation, because that is when the timer starts. The short time lets
        // the second pass wait for the timer to run out without slowing the test.
        Fixed().doubleClickTime = soon ? 500 : 30;
        auto* e = MakeEdit(true);
        int dblClicks = 0;
        e->OnDblClick = [&](TObject*) { ++dblClicks; };
        ASSERT_TRUE(Activate(form));
        TcxCustomEditData* data = nullptr;
        // (20, 20) in the form's client area is (10, 10) in the editor.
        e->ActivateByMouse(TShiftState{ssLeft}, 20, 20, data);
        EXPECT_TRUE(e->DblClickTimer()->Enabled());
        if (!soon) {
            EXPECT_TRUE(SpinUntil([e] { return !e->DblClickTimer()->Enabled(); }));
        }
        Press(e, 12, 10);
        Release(e, 12, 10);
        EXPECT_EQ(dblClicks, soon ? 1 : 0);
        // Holds for both passes: a double click stops the timer, and a press after the time has
        // run out does not start it again.
        EXPECT_FALSE(e->DblClickTimer()->Enabled());
        e->Free();
    }
}

// The program frees the editor's double-click timer (DblClickTimer()), by Free or a plain delete:
// outside any event, from the timer's own tick (chained to its handler), or from OnDblClick. The
// editor takes a new timer: a click activating it and a second one soon after are a double click,
// and freeing the editor frees no timer twice.
TEST_F(EditControlTest, ADoubleClickTimerTheProgramFreesIsReplaced)
{
    using timerfree::When;
    for (const timerfree::Way& way : timerfree::Ways("OnDblClick")) {
        SCOPED_TRACE(way.name);
        auto* e = MakeEdit(true);
        int dblClicks = 0;
        ASSERT_NE(e->DblClickTimer(), nullptr);
        // Tied to the timer the editor has now, and taken before anything is activated, so that
        // the way under test frees this one and not its replacement.
        timerfree::Freeing freeIt(e->DblClickTimer(), way);
        e->OnDblClick = [&](TObject*) {
            ++dblClicks;
            if (way.when == When::InAHandler)
                freeIt();
        };
        ASSERT_TRUE(Activate(form));
        TcxCustomEditData* data = nullptr;
        // At x in the editor; two of them on one spot would be a double click of the window system.
        const auto doubleClick = [&](int x) {
            // The host's coordinates are those of the form, where the editor starts at (10, 10).
            // So x + 10 and 20 are the spot x and 10 that the press then hits in the editor.
            e->ActivateByMouse(TShiftState{ssLeft}, x + 10, 20, data);
            Press(e, x, 10);
            Release(e, x, 10);
        };
        switch (way.when) {
        case When::OutsideAnyEvent: freeIt(); break;
        case When::InItsOwnTick:
            // A short time makes the tick come soon. The timer is then freed from inside its own
            // event, where the code that raised the tick must not touch it again.
            Fixed().doubleClickTime = 30;
            freeIt.AfterItsOwnTick();
            e->ActivateByMouse(TShiftState{ssLeft}, 20, 20, data);
            ASSERT_TRUE(SpinUntil([&] { return freeIt.Freed(); })) << "the timer never ticked";
            break;
        case When::InAHandler:
            Fixed().doubleClickTime = 500;
            doubleClick(12);
            ASSERT_TRUE(freeIt.Freed()) << "no double click";
            break;
        }
        Fixed().doubleClickTime = 500;
        // Freeing from OnDblClick already needed one double click, so the final check compares
        // with the count so far and not with 1.
        const int before = dblClicks;
        // Asking for the timer again must give a new one, not the freed pointer and not null.
        ASSERT_NE(e->DblClickTimer(), nullptr);
        doubleClick(40);
        EXPECT_EQ(dblClicks, before + 1) << "the second click after the timer went was no double click";
        EXPECT_FALSE(e->DblClickTimer()->Enabled());
        e->Free();
        Settle();
    }
}

// ---- sizing and anchors ---------------------------------------------------------------------------

TEST_F(EditControlTest, AutoSizeTakesTheContentHeightWhereTheAlignmentAllows)
{
    // The content height depends on the font and style, so it is measured with an auto-size editor
    // and not written down. It must be below 60, or the cases could not tell a kept height from a
    // computed one.
    auto* probe = MakeEdit();
    probe->SetBounds(10, 10, 120, 60);
    const int contentHeight = probe->Height();
    ASSERT_LT(contentHeight, 60);
    probe->Free();
    struct Case {
        const char* name;
        bool inplace, autoSize;
        TAlign align;
        bool keepsHeight;
    } cases[] = {
        {"stand-alone", false, true, alNone, false},
        {"no auto size", false, false, alNone, true},
        {"in place never auto sizes", true, true, alNone, true},
        {"client-aligned keeps its height", false, true, alClient, true},
        {"top-aligned takes the computed height", false, true, alTop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* e = MakeEdit(c.inplace);
        e->SetEditAutoSize(c.autoSize);
        e->Align = c.align;   // the rule only: the platform lays out no aligned controls
        e->SetBounds(10, 10, 120, 60);
        e->SetSize();
        // CanAutoSize looks at the setting and the in-place state, not at the alignment. The
        // client-aligned case shows the difference: it may auto size, yet its height stays 60.
        EXPECT_EQ(e->CanAutoSize(), c.autoSize && !c.inplace);
        EXPECT_EQ(e->Height(), c.keepsHeight ? 60 : contentHeight);
        EXPECT_EQ(e->Width(), 120);
        e->Free();
    }
}

// An editor kind that keeps its right edge or centre in place while its width follows the buttons.
class TcxAnchoredProbeEdit : public TcxProbeEdit {
    RTL_CLASS(TcxAnchoredProbeEdit, TcxProbeEdit)
    using TcxProbeEdit::TcxProbeEdit;
    // An editor kind opts in to the anchor here. The plain probe does not, which the stream test
    // uses to show that no anchor is written for it.
    bool UseAnchorX() const override { return true; }
};

TEST_F(EditControlTest, AnAutoWidthEditorKeepsItsAnchor)
{
    // Half of a width, rounded up: 40 gives 20 and 41 gives 21. Using plain division would put the
    // expected centre one pixel off for odd widths.
    const auto half = [](int n) { return n / 2 + n % 2; };
    for (TAlignment horz : {taRightJustify, taCenter}) {
        SCOPED_TRACE(horz == taCenter ? "centred" : "right edge");
        auto* e = new TcxAnchoredProbeEdit(form);
        e->SetParent(form);
        e->Properties()->Alignment()->SetHorz(horz);
        e->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
        e->Properties()->Buttons()->Add()->SetWidth(20);
        e->CheckHandle();
        e->SetBounds(100, 10, 300, 21);   // the width follows the buttons at once
        const int w0 = e->Width();
        ASSERT_LT(w0, 300);
        EXPECT_EQ(e->Left(), 100);
        // The fixed point is taken from the first width and must survive the growth. With a width
        // of 41, for example, the centre is 100 + 21 = 121; growing to 73 moves the left edge to
        // 121 - 37 = 84. For the right edge the same growth keeps 141 and gives 141 - 73 = 68.
        const int anchor = horz == taCenter ? 100 + half(w0) : 100 + w0;
        TcxEditButton* grown = e->Properties()->Buttons()->Add();
        grown->SetWidth(31);
        // Whether 31 gives an odd total depends on the other parts of the width, so an even result
        // is shifted by one.
        if (e->Width() % 2 == 0)
            grown->SetWidth(32);   // an odd width shows the rounding of the centre
        const int w1 = e->Width();
        ASSERT_GT(w1, w0);
        ASSERT_EQ(w1 % 2, 1);
        EXPECT_EQ(e->AnchorX(), anchor);
        EXPECT_EQ(e->Left(), horz == taCenter ? anchor - half(w1) : anchor - w1);
        e->Free();
    }
}

// Form streams carry an editor's size and anchors as defined properties: a size the editor
// computes itself is left out, and reading a value places the editor again.
TEST_F(EditControlTest, SizesAndAnchorsTravelInTheStreamUnlessComputed)
{
    auto* fixed = MakeEdit();
    fixed->SetEditAutoSize(false);
    fixed->SetBounds(10, 10, 140, 45);
    auto* target = MakeEdit();
    target->SetEditAutoSize(false);
    // The target was made with another size than the source's 140 by 45, so finding those numbers
    // in it shows that they came out of the stream.
    const std::string sizes = WriteDefinedProperties(fixed);
    ReadDefinedProperties(sizes, target);
    EXPECT_EQ(target->Width(), 140);
    EXPECT_EQ(target->Height(), 45);
    EXPECT_EQ(sizes.find("Anchor"), std::string::npos);

    // An auto-size editor writes no "Height"; one that sizes its width too writes no "Width".
    fixed->SetEditAutoSize(true);
    EXPECT_EQ(WriteDefinedProperties(fixed).find("Height"), std::string::npos);
    EXPECT_NE(WriteDefinedProperties(fixed).find("Width"), std::string::npos);
    fixed->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
    EXPECT_EQ(WriteDefinedProperties(fixed).find("Width"), std::string::npos);

    // A kind that keeps an anchor writes it as it stands and is placed by it when read.
    auto* anchored = new TcxAnchoredProbeEdit(form);
    anchored->SetParent(form);
    anchored->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
    anchored->CheckHandle();
    anchored->SetBounds(100, 10, 300, 21);
    const int width = anchored->Width();
    const std::string withAnchor = WriteDefinedProperties(anchored);
    EXPECT_NE(withAnchor.find("AnchorX"), std::string::npos);
    EXPECT_EQ(withAnchor.find("AnchorY"), std::string::npos);
    auto* copy = new TcxAnchoredProbeEdit(form);
    copy->SetParent(form);
    copy->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
    copy->CheckHandle();
    // The copy starts at left 0 while the source stands at 100. Both have the same width, so a
    // right edge at 100 + width can come only from reading AnchorX.
    copy->SetBounds(0, 10, 300, 21);
    ReadDefinedProperties(withAnchor, copy);
    EXPECT_EQ(copy->AnchorX(), 100 + width);
    EXPECT_EQ(copy->Left() + copy->Width(), 100 + width);
    for (TcxCustomEdit* e : std::initializer_list<TcxCustomEdit*>{fixed, target, anchored, copy})
        e->Free();
}

// ---- view-info changes become button events -------------------------------------------------------

TEST_F(EditControlTest, APressReleasedOverTheSameButtonIsOneClick)
{
    auto* e = MakeEdit(false, {10, 10, 170, 31});
    e->SetEditAutoSize(false);   // the base kind measures no text: keep room for the buttons
    e->SetBounds(10, 10, 160, 21);
    e->Properties()->Buttons()->Add();
    e->Properties()->Buttons()->Add();
    std::vector<int> clicks;
    e->Properties()->OnButtonClick = [&](TObject*, int index) { clicks.push_back(index); };
    ASSERT_TRUE(ShowAndFocus(e));
    // The buttons' bounds are read just below, so the view info is computed again first, now that
    // the editor is shown with its final size.
    e->ShortRefreshContainer(false);
    auto* vi = e->EditViewInfo();
    ASSERT_EQ(vi->ButtonCount(), 2);
    const TPoint b1 = cxRectCenter(vi->ButtonsInfo[1]->Bounds);

    QTest::mouseMove(e->Peer(), QPoint(b1.X, b1.Y));   // the pointer comes in first
    Press(e, b1.X, b1.Y);
    // The press captures the button, and the release is compared with this index to decide whether
    // a click follows.
    EXPECT_EQ(e->CapturedButton(), 1);
    Release(e, b1.X, b1.Y);
    EXPECT_EQ(e->log, (std::vector<std::string>{"down1", "up1", "click1"}));
    EXPECT_EQ(clicks, std::vector<int>{1});

    e->log.clear();
    Press(e, b1.X, b1.Y);
    // Leaves the button while it is held. The release still ends the press with "up1", but no
    // click follows and the handler's list keeps its single entry.
    QTest::mouseMove(e->Peer(), QPoint(10, b1.Y));
    Release(e, 10, b1.Y);
    EXPECT_EQ(e->log, (std::vector<std::string>{"down1", "up1"}));
    EXPECT_EQ(clicks.size(), 1u);

    e->log.clear();
    // The point lies over button 1, so a refresh that looked at the position alone would report
    // it. The last argument says that no mouse event is behind the call.
    e->DoRefreshContainer(b1, cxmbNone, {}, false);   // not a mouse event: no button events
    EXPECT_TRUE(e->log.empty());
}

// A kind whose background is erased says so once: the control base erases it and the view
// classes ask for the erase when they repaint a part of it.
class TcxErasingProbeEdit : public TcxProbeEdit {
    RTL_CLASS(TcxErasingProbeEdit, TcxProbeEdit)
    using TcxProbeEdit::TcxProbeEdit;
    int erases = 0;

protected:
    // The view info takes this answer over as HasBackground, and the partial repaint of a button
    // looks there to decide whether to ask for an erase.
    bool HasBackground() const override { return true; }
    // Counts the erase message and hands it on, so the editor still paints as usual.
    void Dispatch(TMessage& msg) override
    {
        if (msg.Msg == WM_ERASEBKGND)
            ++erases;
        TcxProbeEdit::Dispatch(msg);
    }
};

TEST_F(EditControlTest, AKindThatErasesItsBackgroundHasItErasedWhenAButtonRepaints)
{
    auto* e = new TcxErasingProbeEdit(form);
    e->SetParent(form);
    e->SetEditAutoSize(false);
    e->SetBounds(10, 10, 160, 21);
    e->Properties()->Buttons()->Add();
    ASSERT_TRUE(ShowAndFocus(e));
    e->ShortRefreshContainer(false);
    e->Update();
    EXPECT_TRUE(e->EditViewInfo()->HasBackground);
    const TPoint b = cxRectCenter(e->EditViewInfo()->ButtonsInfo[0]->Bounds);

    // Parks the pointer away from the button first, so that the next move is a real change from
    // normal to hot.
    QTest::mouseMove(e->Peer(), QPoint(4, b.Y));
    vcl::DrainPostedMessages();
    e->Update();
    // Messages and paints still waiting were flushed just above, so what is counted from here on
    // belongs to the hot button.
    e->erases = 0;
    QTest::mouseMove(e->Peer(), QPoint(b.X, b.Y));   // the button turns hot and is repainted
    vcl::DrainPostedMessages();
    e->Update();
    EXPECT_GT(e->erases, 0);
}

// ---- the in-place editor list -----------------------------------------------------------------------

TEST_F(EditControlTest, TheInplaceListReusesAnEditorWhosePropertiesWentAway)
{
    TcxInplaceEditList list(form);
    auto* p1 = new TcxProbeEditProperties(nullptr);
    auto* p2 = new TcxProbeEditProperties(nullptr);
    p1->SetBeepOnError(true);
    // GetEdit makes a hidden in-place editor for these properties and remembers the pair. Asking
    // again with the same object returns the same editor, while p2 gets its own although its class
    // is equal.
    TcxCustomEdit* e1 = list.GetEdit(p1);
    TcxCustomEdit* e2 = list.GetEdit(p2);
    EXPECT_NE(e1, e2);
    EXPECT_TRUE(e1->IsInplace());
    EXPECT_FALSE(e1->Visible());
    EXPECT_EQ(e1->Owner(), form);
    EXPECT_TRUE(e1->Properties()->BeepOnError());   // the properties are assigned in
    EXPECT_EQ(list.GetEdit(p1), e1);
    EXPECT_EQ(list.Count(), 2);

    // A class lookup takes only free editors.
    EXPECT_EQ(list.FindEdit(TcxCustomEditPropertiesClass::Of<TcxProbeEditProperties>()), nullptr);
    // Destroying the properties frees no editor. It only breaks the tie, after which e1 can be
    // found by class.
    p1->Free();
    EXPECT_EQ(list.FindEdit(TcxCustomEditPropertiesClass::Of<TcxProbeEditProperties>()), e1);
    auto* p3 = new TcxOtherProbeEditProperties(nullptr);
    // The new properties are of another class, but that class uses the same editor class, so the
    // free e1 is taken instead of making a third editor.
    EXPECT_EQ(list.GetEdit(p3), e1);   // same editor class: reused
    EXPECT_EQ(list.Count(), 2);

    // Both editors are tied again by now, to p2 and p3, so asking by class has to make a third.
    // That one is tied to no properties, which is why the second request finds it again.
    TcxCustomEdit* free1 = list.GetEdit(TcxCustomEditPropertiesClass::Of<TcxProbeEditProperties>());
    TcxCustomEdit* free2 = list.GetEdit(TcxCustomEditPropertiesClass::Of<TcxProbeEditProperties>());
    EXPECT_NE(free1, e1);
    EXPECT_EQ(free1, free2);   // a free editor is found again, not made twice
    EXPECT_EQ(list.Count(), 3);
    // Removes the one free editor of this class, from 3 down to 2.
    list.RemoveItem(TcxCustomEditPropertiesClass::Of<TcxProbeEditProperties>());
    EXPECT_EQ(list.Count(), 2);   // bound editors stay
    EXPECT_EQ(list.FindEdit(p2), e2);
    EXPECT_EQ(list.FindEdit(p3), e1);
    p2->Free();
    p3->Free();
}

TEST_F(EditControlTest, APropertiesObjectDestroyedWhileListedFreesEveryListsEditorForReuse)
{
    // The registry of lists is shared by the whole program, so this test first makes sure that no
    // earlier list is left in it.
    ASSERT_EQ(cxInplaceEditLists(), nullptr);
    {
        TcxInplaceEditList a(form), b(form);
        ASSERT_NE(cxInplaceEditLists(), nullptr);
        EXPECT_EQ(cxInplaceEditLists()->size(), 2u);
        auto* p = new TcxProbeEditProperties(nullptr);
        TcxCustomEdit* ea = a.GetEdit(p);
        TcxCustomEdit* eb = b.GetEdit(p);
        // One object serves an editor in each list, so its end has to be told to all registered
        // lists. A list that was missed would keep a pointer to the destroyed properties.
        p->Free();
        EXPECT_EQ(a.Count(), 1);   // nothing freed
        EXPECT_EQ(b.Count(), 1);
        EXPECT_EQ(a.FindEdit(TcxCustomEditPropertiesClass::Of<TcxProbeEditProperties>()), ea);
        EXPECT_EQ(b.FindEdit(TcxCustomEditPropertiesClass::Of<TcxProbeEditProperties>()), eb);
    }
    EXPECT_EQ(cxInplaceEditLists(), nullptr);   // freed with the last list
    // The registry must come back for a new list after having been freed, and not just work the
    // first time.
    TcxInplaceEditList again(form);
    EXPECT_NE(cxInplaceEditLists(), nullptr);
}

// ---- a host's editing road ------------------------------------------------------------------------

// The smallest host: one cell value, one editor from its list, shown by a typed key and hidden by
// validating and posting.
class TestHost {
public:
    explicit TestHost(TWinControl* parent) : list_(parent), parent_(parent), properties_(new TcxProbeEditProperties(nullptr))
    {
    }
    // The host owns the properties, which have no owner of their own. This body runs before the
    // members are destroyed, so the list is still there to untie its editor when they go.
    ~TestHost() { properties_->Free(); }
    TcxProbeEdit* Editor() const { return editor_; }
    TcxProbeEditProperties* Properties() const { return properties_; }
    void ShowByKey(char16_t key)
    {
        // The list gives back the same editor on each call, since the properties stay the same.
        // The cast holds because probe properties lead to a probe editor.
        editor_ = static_cast<TcxProbeEdit*>(list_.GetEdit(properties_));
        editor_->SetParent(parent_);
        editor_->SetBounds(10, 10, 100, 21);
        editor_->OnPostEditValue = [this](TObject*) { posts.push_back(Str(editor_->EditValue())); };
        // The cell's value must be in place before the activation, because the key is then added
        // to it: "v" and the key a give "va".
        editor_->SetEditValue(Variant(value));
        editor_->ActivateByKey(key, data_);
        vcl::DrainPostedMessages();
    }
    // False (and the editor stays open) when the editor refuses its value.
    bool Hide()
    {
        try {
            // The order matters: Deactivate validates, and only an accepted value is posted. An
            // exception from either step leaves before the lines that take the value and hide the
            // editor, so the cell keeps its old value and the editor stays open.
            if (!editor_->Deactivate())
                return false;
            editor_->PostEditValue();
        } catch (const EcxEditError&) {
            return false;
        } catch (const EAbort&) {
            return false;
        }
        // Taken over only after the post has gone through, so the cell never holds a value the
        // host refused.
        value = VarToStr(editor_->EditValue());
        editor_->SetVisible(false);
        parent_->SetFocus();
        return true;
    }
    std::string value = "v";
    std::vector<std::string> posts;

private:
    TcxInplaceEditList list_;
    TWinControl* parent_;
    TcxProbeEditProperties* properties_;
    TcxProbeEdit* editor_ = nullptr;
    TcxCustomEditData* data_ = nullptr;
};

TEST_F(EditControlTest, AHostEditsACellAndGetsExactlyOnePostOfTheNewValue)
{
    ASSERT_TRUE(Activate(form));
    TestHost host(form);
    // The error text is set even for good values; it has an effect only when err is true.
    host.Properties()->OnValidate = [](TObject*, Variant& v, std::string& t, bool& err) {
        err = VarToStr(v).find('!') != std::string::npos;
        t = "No exclamation marks";
    };
    host.ShowByKey(u'a');
    ASSERT_TRUE(SpinUntil([&] { return host.Editor()->Focused(); }));
    // The cell's "v", the activating a and these two characters give "vabc". It is posted once,
    // although the editor is both deactivated and posted by the host.
    TypeToControl(host.Editor(), "bc");
    EXPECT_EQ(host.Editor()->text, "vabc");
    EXPECT_TRUE(host.Hide());
    EXPECT_EQ(host.posts, std::vector<std::string>{"vabc"});
    EXPECT_EQ(host.value, "vabc");
    EXPECT_FALSE(host.Editor()->Visible());

    // An invalid value keeps the editor active and posts nothing.
    host.posts.clear();
    // The same editor is used again, starting from "vabc". The key makes it "vabc!", which the
    // handler refuses, so Hide returns false and the cell still holds "vabc".
    host.ShowByKey(u'!');
    ASSERT_TRUE(SpinUntil([&] { return host.Editor()->Focused(); }));
    EXPECT_FALSE(host.Hide());
    EXPECT_TRUE(host.posts.empty());
    EXPECT_TRUE(host.Editor()->Visible());
    EXPECT_TRUE(host.Editor()->Focused());
    EXPECT_EQ(host.Editor()->text, "vabc!");
    EXPECT_EQ(host.value, "vabc");
}

} // namespace
