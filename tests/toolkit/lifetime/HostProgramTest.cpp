// The host program's own calls of the toolkit: a value, a text or a state set, a paste, a style
// changed, a grid row focused, a record posted. A handler the call fires frees what the call works
// on (the editor, the grid, the data controller), its parent panel, its form or a part of it (its
// style controller, a row), and the call is made inside an event (a click on the host's panel),
// outside any event (the host's own code), from a timer or from a worker thread that hands it to
// the main thread (Synchronize). Whatever the road, the call returns without touching freed memory
// (the sanitized tree runs every row), what was freed goes once the program is back in its event
// loop, and the form, when it stays, goes on taking keys. The same events' handlers also raise
// (the failure reaches the host's call, or the application's handler inside an event, once), show
// a modal box whose answer frees what the call works on, or move the focus to another field.
//
// The events a call fires are found, not listed: each call is made once with a counting handler
// on every event of the objects it works on, and every event that fired then gets its rows (event
// x what the handler frees x road). One test per call (HostProgram/EveryCall.*/<call>), so that
// ctest and the shards spread the table. HOST_ROWS=<text> runs only the rows whose description
// holds the text (texts separated by '|'), HOST_TRACE=1 prints each row; LIFETIME_SAMPLE=<n>
// runs every n-th row of a call, as for the other tables.
#include "tests/toolkit/lifetime/EveryEvent.h"
#include "tests/toolkit/data/DataControllerTestHelpers.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Unwatched.h"
#include "tests/common/HostRoads.h"
#include "tests/common/ModalAnswer.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ExtCtrls.h"
#include "toolkit/grid/cxVGridCustomizing.h"

#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace lifetime;

namespace {

// Events of the host's own components that no control kind carries (the table lists them among
// the other events), which the calls here fire.
#define HOST_FIELD_EVENT(C, E)                                                                      \
    const EventInfo C##_##E{&C::StaticClass, #E, [](rtl::TObject* o, const std::function<void()>& body) { \
        auto& e = dynamic_cast<C&>(*o).E;                                                           \
        OnEvent(e, body);                                                                           \
    }};
HOST_FIELD_EVENT(TcxStyleController, OnStyleChanged)
#undef HOST_FIELD_EVENT
const EventInfo* const kHostEvents[] = {&TcxStyleController_OnStyleChanged};

// The events of the holders: those of the table's list and the host's own, walked up each
// holder's class chain.
std::vector<std::pair<std::size_t, const EventInfo*>> HostEventsOf(const std::vector<Holder>& holders)
{
    std::vector<std::pair<std::size_t, const EventInfo*>> events = EventsOf(Subject(nullptr, holders));
    for (std::size_t i = 0; i < holders.size(); ++i)
        for (const EventInfo* e : kHostEvents)
            if (holders[i].object->InheritsFrom(*e->DeclaredBy()))
                events.emplace_back(i, e);
    return events;
}

class HostProgram;

// What a call works on: the objects whose events it may fire, and what a handler may free,
// by name ("the editor", "its panel", "its form", "its style controller"...).
struct HostSubject {
    std::vector<Holder> holders;
    std::vector<std::pair<std::string, rtl::TObject*>> targets;
};

struct HostCall {
    std::string name;
    std::function<HostSubject(HostProgram&)> build;
    std::function<void(HostSubject&)> call;
    // What the call works on goes away at a press elsewhere (a list the program opened closes):
    // inside an event it is made from a timer's tick, not from a click on the host's panel.
    bool closedByAPress = false;
};

using hostroads::HostRoad;
using hostroads::kHostRoads;

// What the handler does besides freeing a target: each on the roads where it differs.
enum class Act { Frees, Raises, ShowsABoxWhoseAnswerFreesIt, MovesTheFocus };
struct OtherAct {
    Act act;
    const char* how;
    std::vector<HostRoad> roads;
};
const OtherAct kOtherActs[] = {
    {Act::Raises, "raises", {HostRoad::OutsideAnyEvent, HostRoad::InsideAnEvent, HostRoad::FromATimer, HostRoad::FromAWorkerThread}},
    {Act::ShowsABoxWhoseAnswerFreesIt, "shows a box whose answer frees what the call works on",
     {HostRoad::OutsideAnyEvent, HostRoad::InsideAnEvent, HostRoad::FromATimer}},
    {Act::MovesTheFocus, "moves the focus to another field", {HostRoad::OutsideAnyEvent}},
};

// What a handler may free, watched until it is destroyed: a component tells its free-notification
// partners; a control or a data controller has a token too.
class Watcher : public rtl::TComponent {
public:
    Watcher() : rtl::TComponent(nullptr) {}
    void Watch(rtl::TObject* o)
    {
        if (auto* c = dynamic_cast<rtl::TComponent*>(o))
            c->FreeNotification(this);
    }
    bool told = false;

protected:
    void Notification(rtl::TComponent* c, rtl::TOperation op) override
    {
        rtl::TComponent::Notification(c, op);
        if (op == rtl::opRemove)
            told = true;
    }
};

class HostProgram : public LifetimeTest {
public:
    void TearDown() override
    {
        ClearForm();
        LifetimeTest::TearDown();
    }

    // A fresh form: a panel that holds what the call works on, a field that shows the form still
    // takes keys, and the host's own panel whose click makes the call inside an event (a panel
    // takes no focus: the click leaves the focus where the call finds it).
    void NewForm()
    {
        ClearForm();
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 420, 360);
        panel_ = new TPanel(form);
        panel_->SetParent(form);
        panel_->SetBounds(0, 0, 420, 260);
        other_ = new TEdit(form);
        other_->SetParent(form);
        other_->SetBounds(10, 326, 120, 24);
        host_ = new TPanel(form);
        host_->SetParent(form);
        host_->SetBounds(200, 300, 80, 40);
        ASSERT_TRUE(Activate(form));
    }
    TPanel* Panel() const { return panel_; }
    TForm* Form() const { return form; }
    // For the builders: the window system catches up; keys typed to the focus.
    static void Settle() { Spin(); }
    static void Type(const QString& text) { TypeToFocus(text); }

    // What is left of the last row goes.
    void ClearForm()
    {
        if (form)
            form->Free();
        form = nullptr;
        for (auto& [alive, object] : loose_)
            if (alive)
                object->Free();
        loose_.clear();
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
    }
    // An object of the row that no form owns (a data controller): freed after the row unless a
    // handler freed it.
    template <class T>
    T* Loose(T* object)
    {
        loose_.emplace_back(vcl::Alive(object), object);
        return object;
    }

    // The events the call fires, in the order they first fire.
    std::vector<std::pair<std::size_t, const EventInfo*>> EventsFired(const HostCall& c)
    {
        NewForm();
        HostSubject s = c.build(*this);
        const auto events = HostEventsOf(s.holders);
        std::vector<int> firstFired(events.size(), -1);
        int order = 0;
        bool counting = false;
        for (std::size_t i = 0; i < events.size(); ++i)
            events[i].second->hook(s.holders[events[i].first].object, [&, i] {
                if (counting && firstFired[i] < 0)
                    firstFired[i] = order++;
            });
        counting = true;
        c.call(s);
        counting = false;
        std::vector<std::pair<int, std::size_t>> fired;
        for (std::size_t i = 0; i < events.size(); ++i)
            if (firstFired[i] >= 0)
                fired.emplace_back(firstFired[i], i);
        std::sort(fired.begin(), fired.end());
        std::vector<std::pair<std::size_t, const EventInfo*>> result;
        for (const auto& [when, i] : fired)
            result.push_back(events[i]);
        ClearForm();
        return result;
    }

    // One row: the first time the call fires `event`, its handler frees the target (or does what
    // `act` says).
    void RunRow(const HostCall& c, std::size_t holder, const EventInfo& event, std::size_t target, HostRoad road, Act act = Act::Frees)
    {
        NewForm();
        HostSubject s = c.build(*this);
        ASSERT_LT(target, s.targets.size());
        rtl::TObject* doomed = s.targets[target].second;
        const bool component = dynamic_cast<rtl::TComponent*>(doomed) != nullptr;
        Watcher watcher;
        watcher.Watch(doomed);
        const vcl::Alive formAlive(form);
        bool armed = false, freedByTheCall = false;
        int fired = 0, failures = 0;
        const auto free = [&] {
            // The call itself may have ended what the handler would free (a row it removes).
            if (watcher.told)
                freedByTheCall = true;
            else
                doomed->Free();
        };
        event.hook(s.holders[holder].object, [&] {
            if (!armed)
                return;
            armed = false;
            ++fired;
            switch (act) {
            case Act::Frees:
                free();
                break;
            case Act::Raises:
                throw rtl::Exception("写入失败");
            case Act::ShowsABoxWhoseAnswerFreesIt: {
                testmodal::TModalAnswer answer("the handler's box");
                answer.Then(free).Then([](QWidget* box) {
                    if (TCustomForm* f = testmodal::ModalFormOf(box))
                        f->SetModalResult(mrOk);
                });
                MessageDlg("电表已断开", mtInformation, TMsgDlgButtons{mbOK}, 0);
                break;
            }
            case Act::MovesTheFocus:
                other_->SetFocus();
                break;
            }
        });
        Application->OnException = [&failures](rtl::TObject*, rtl::Exception&) { ++failures; };
        armed = true;
        // Outside any event the failure comes back to the host's code, and so it does in the
        // call a worker hands the main thread (the host's code there catches it, or Synchronize
        // raises it again on the worker); otherwise it goes on to the application's handler, past
        // the host's handler that made the call (a click on the host's own panel, its timer).
        hostroads::CallByHostRoad(road, *host_, [&] {
            if (road != HostRoad::OutsideAnyEvent && road != HostRoad::FromAWorkerThread)
                return c.call(s);
            try {
                c.call(s);
            } catch (const rtl::Exception&) {
                ++failures;
            }
        });
        armed = false;
        Application->OnException = nullptr;
        EXPECT_EQ(fired, 1) << "the call did not fire the handler on this road";
        // A handler's failure is told once, also where a layout or a paint asked it (a display
        // text): a cell left empty with nothing said hides the host's failure.
        EXPECT_EQ(failures, act == Act::Raises && fired ? 1 : 0) << "the handler's failure was not told once";
        if (freedByTheCall)
            RecordProperty("freedByTheCall", "yes");
        EXPECT_FALSE(rtl::Dispatching());
        EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; })) << "what was freed never went";
        const bool frees = act == Act::Frees || act == Act::ShowsABoxWhoseAnswerFreesIt;
        if (component && frees) {
            EXPECT_TRUE(watcher.told || fired == 0) << "the freed object never went";
        }
        if (component && !frees) {
            EXPECT_FALSE(watcher.told) << "what the call works on went, though the handler freed nothing";
        }
        if (formAlive)
            ExpectTheFormTakesKeys();
        else
            form = nullptr;
        ClearForm();
    }

    // (A list the program opened stays open while its editor lives: the focus moved away
    // closes it, as a user's click elsewhere would.)
    void ExpectTheFormTakesKeys()
    {
        ASSERT_TRUE(Activate(form));
        other_->SetFocus();
        Spin();
        EXPECT_EQ(cxPopupWindowCount(), 0);
        ASSERT_EQ(QApplication::focusWidget(), other_->Box()->Widget()) << "the form's field took no focus";
        TypeToFocus(QStringLiteral("ok"));
        EXPECT_EQ(other_->Text(), "ok");
    }

private:
    TPanel* panel_ = nullptr;
    TPanel* host_ = nullptr;
    TEdit* other_ = nullptr;
    std::vector<std::pair<vcl::Alive, rtl::TObject*>> loose_;
};

// ---- what the calls work on ----

// An editor of class E on the panel, styled by a style controller of the form's.
template <class E>
HostSubject EditorOn(HostProgram& t, const std::function<void(E*)>& setup = nullptr)
{
    auto* controller = new TcxEditStyleController(t.Form());
    auto* e = new E(t.Form());
    e->SetParent(t.Panel());
    e->SetBounds(10, 10, 220, std::is_base_of_v<TcxRadioGroup, E> ? 90 : 24);
    e->EditStyle()->SetStyleController(controller);
    if (setup)
        setup(e);
    e->HandleNeeded();
    HostProgram::Settle();
    return HostSubject{{{e}, {e->Properties()}, {controller}},
                       {{"the editor", e}, {"its panel", t.Panel()}, {"its form", t.Form()}, {"its style controller", controller}}};
}

template <class E>
E* EditorOf(HostSubject& s)
{
    return dynamic_cast<E*>(s.holders[0].object);
}

// The editors, each with a value to set and how to build it.
struct EditorKindOf {
    std::string name;
    Variant value;
    std::function<HostSubject(HostProgram&)> build;
};

std::vector<EditorKindOf> Editors()
{
    auto withItems = [](TcxComboBox* e) { e->Properties()->SetItems({"一", "二", "三"}); };
    return {
        {"text editor", Variant(std::string("新值")), [](HostProgram& t) { return EditorOn<TcxTextEdit>(t); }},
        {"mask editor", Variant(std::string("12")),
         [](HostProgram& t) {
             return EditorOn<TcxMaskEdit>(t, [](TcxMaskEdit* e) { e->Properties()->SetEditMask("99;1;_"); });
         }},
        {"spin editor", Variant(7), [](HostProgram& t) { return EditorOn<TcxSpinEdit>(t); }},
        {"currency editor", Variant(12.5), [](HostProgram& t) { return EditorOn<TcxCurrencyEdit>(t); }},
        {"date editor", Variant::FromDate(45000.0), [](HostProgram& t) { return EditorOn<TcxDateEdit>(t); }},
        {"time editor", Variant::FromDate(0.5), [](HostProgram& t) { return EditorOn<TcxTimeEdit>(t); }},
        {"combo box", Variant(std::string("二")),
         [withItems](HostProgram& t) { return EditorOn<TcxComboBox>(t, withItems); }},
        {"MRU editor", Variant(std::string("最近")), [](HostProgram& t) { return EditorOn<TcxMRUEdit>(t); }},
        {"button editor", Variant(std::string("新值")), [](HostProgram& t) { return EditorOn<TcxButtonEdit>(t); }},
        {"calculator editor", Variant(3.0), [](HostProgram& t) { return EditorOn<TcxCalcEdit>(t); }},
        {"hyperlink editor", Variant(std::string("www.example.com")), [](HostProgram& t) { return EditorOn<TcxHyperLinkEdit>(t); }},
        {"memo", Variant(std::string("第一行\n第二行")), [](HostProgram& t) { return EditorOn<TcxMemo>(t); }},
        {"image combo box", Variant(2),
         [](HostProgram& t) {
             return EditorOn<TcxImageComboBox>(t, [](TcxImageComboBox* e) {
                 for (auto [value, text] : {std::pair{1, "one"}, std::pair{2, "two"}}) {
                     TcxImageComboBoxItem* item = e->Properties()->Items()->Add();
                     item->SetValue(Variant(value));
                     item->SetDescription(text);
                 }
             });
         }},
        {"check box", Variant(true), [](HostProgram& t) { return EditorOn<TcxCheckBox>(t); }},
        {"radio group", Variant(1),
         [](HostProgram& t) {
             return EditorOn<TcxRadioGroup>(t, [](TcxRadioGroup* e) {
                 e->Properties()->AddItem("甲", Variant(0));
                 e->Properties()->AddItem("乙", Variant(1));
             });
         }},
    };
}

// The text editors' field with all of its text selected (what a cut or a clear takes).
void SelectAllOf(HostSubject& s)
{
    if (auto* e = EditorOf<TcxCustomTextEdit>(s))
        e->SelectAll();
}

std::vector<HostCall> EditorCalls()
{
    std::vector<HostCall> calls;
    for (const EditorKindOf& kind : Editors()) {
        const Variant value = kind.value;
        calls.push_back({kind.name + ": SetEditValue", kind.build,
                         [value](HostSubject& s) { EditorOf<TcxCustomEdit>(s)->SetEditValue(value); }});
        // Clear empties a value that was set first.
        calls.push_back({kind.name + ": Clear",
                         [build = kind.build, value](HostProgram& t) {
                             HostSubject s = build(t);
                             EditorOf<TcxCustomEdit>(s)->SetEditValue(value);
                             return s;
                         },
                         [](HostSubject& s) { EditorOf<TcxCustomEdit>(s)->Clear(); }});
        calls.push_back({kind.name + ": the style controller's colour", kind.build, [](HostSubject& s) {
                             dynamic_cast<TcxEditStyleController*>(s.holders[2].object)->Style()->SetColor(clYellow);
                         }});
    }
    // The text family: the clipboard and the selection.
    for (const EditorKindOf& kind : Editors()) {
        if (kind.name == "check box" || kind.name == "radio group" || kind.name == "image combo box")
            continue;
        const Variant value = kind.value;
        const std::string text = VarToStr(value);
        // What a paste or a typed selection puts in place of the value: its text again, with a
        // digit more (a number stays a number, a date a date).
        const std::string other = kind.name == "date editor"   ? VarToStr(Variant::FromDate(45001.0))
                                  : kind.name == "time editor" ? VarToStr(Variant::FromDate(0.75))
                                                               : text + "1";
        auto withText = [build = kind.build, value](HostProgram& t) {
            HostSubject s = build(t);
            EditorOf<TcxCustomEdit>(s)->SetEditValue(value);
            SelectAllOf(s);
            return s;
        };
        calls.push_back({kind.name + ": SetText", kind.build,
                         [text](HostSubject& s) { EditorOf<TcxCustomTextEdit>(s)->SetText(text); }});
        calls.push_back({kind.name + ": PasteFromClipboard", withText, [other](HostSubject& s) {
                             Clipboard()->SetAsText(other);
                             EditorOf<TcxCustomTextEdit>(s)->PasteFromClipboard();
                         }});
        calls.push_back({kind.name + ": SetSelText", withText,
                         [other](HostSubject& s) { EditorOf<TcxCustomTextEdit>(s)->SetSelText(other); }});
        if (kind.name != "time editor")   // its mask keeps every place of a time: nothing to clear
            calls.push_back({kind.name + ": ClearSelection", withText,
                             [](HostSubject& s) { EditorOf<TcxCustomTextEdit>(s)->ClearSelection(); }});
        calls.push_back({kind.name + ": CutToClipboard", withText,
                         [](HostSubject& s) { EditorOf<TcxCustomTextEdit>(s)->CutToClipboard(); }});
    }
    // Each kind's own setters, and the posting of a value the user would have typed.
    auto kindOf = [](const std::string& name) {
        for (const EditorKindOf& k : Editors())
            if (k.name == name)
                return k.build;
        return std::function<HostSubject(HostProgram&)>();
    };
    calls.push_back({"spin editor: SetValue", kindOf("spin editor"), [](HostSubject& s) { EditorOf<TcxSpinEdit>(s)->SetValue(Variant(9)); }});
    calls.push_back({"currency editor: SetValue", kindOf("currency editor"),
                     [](HostSubject& s) { EditorOf<TcxCurrencyEdit>(s)->SetValue(99.5); }});
    calls.push_back({"calculator editor: SetValue", kindOf("calculator editor"),
                     [](HostSubject& s) { EditorOf<TcxCalcEdit>(s)->SetValue(42.0); }});
    calls.push_back({"date editor: SetDate", kindOf("date editor"), [](HostSubject& s) { EditorOf<TcxDateEdit>(s)->SetDate(45100.0); }});
    calls.push_back({"time editor: SetTime", kindOf("time editor"), [](HostSubject& s) { EditorOf<TcxTimeEdit>(s)->SetTime(0.25); }});
    calls.push_back({"combo box: SetItemIndex", kindOf("combo box"), [](HostSubject& s) { EditorOf<TcxComboBox>(s)->SetItemIndex(2); }});
    calls.push_back({"check box: SetChecked", kindOf("check box"), [](HostSubject& s) { EditorOf<TcxCheckBox>(s)->SetChecked(true); }});
    calls.push_back({"check box: Toggle", kindOf("check box"), [](HostSubject& s) { EditorOf<TcxCheckBox>(s)->Toggle(); }});
    calls.push_back({"radio group: SetItemIndex", kindOf("radio group"),
                     [](HostSubject& s) { EditorOf<TcxRadioGroup>(s)->SetItemIndex(1); }});
    // The unit's default style controller, which styles every editor without one of its own: its
    // style changed and put back, its handler dropped with the call (the controller outlives the
    // row). What a handler may free is the editor, its panel or its form, never the unit's own.
    calls.push_back({"text editor: the default style controller's colour",
                     [](HostProgram& t) {
                         auto* e = new TcxTextEdit(t.Form());
                         e->SetParent(t.Panel());
                         e->SetBounds(10, 10, 220, 24);
                         e->HandleNeeded();
                         HostProgram::Settle();
                         return HostSubject{{{e}, {e->Properties()}, {DefaultEditStyleController()}},
                                            {{"the editor", e}, {"its panel", t.Panel()}, {"its form", t.Form()}}};
                     },
                     [](HostSubject&) {
                         TcxEditStyleController* c = DefaultEditStyleController();
                         const vcl::UndoScope putBack(vcl::Unwatched(), [c] {
                             c->OnStyleChanged = nullptr;
                             c->GetStyle()->RestoreDefaults();
                         });
                         c->GetStyle()->SetColor(clYellow);
                     }});
    // The program opens a drop-down's list and moves the focus itself.
    calls.push_back({"combo box: SetDroppedDown", kindOf("combo box"),
                     [](HostSubject& s) { EditorOf<TcxComboBox>(s)->SetDroppedDown(true); }});
    calls.push_back({"date editor: SetDroppedDown", kindOf("date editor"),
                     [](HostSubject& s) { EditorOf<TcxDateEdit>(s)->SetDroppedDown(true); }});
    // The program closes a list it opened, by SetDroppedDown or by CloseUp with the user's reason
    // (an Enter takes what the list shows), and opens the lists of the kinds above.
    for (const char* name : {"combo box", "date editor", "calculator editor"}) {
        const auto opened = [build = kindOf(name)](HostProgram& t) {
            HostSubject s = build(t);
            EditorOf<TcxCustomDropDownEdit>(s)->SetDroppedDown(true);
            HostProgram::Settle();
            return s;
        };
        if (std::string(name) == "calculator editor")
            calls.push_back({std::string(name) + ": SetDroppedDown", kindOf(name),
                             [](HostSubject& s) { EditorOf<TcxCustomDropDownEdit>(s)->SetDroppedDown(true); }});
        calls.push_back({std::string(name) + ": SetDroppedDown(false) after the program opened it", opened,
                         [](HostSubject& s) { EditorOf<TcxCustomDropDownEdit>(s)->SetDroppedDown(false); }, true});
        calls.push_back({std::string(name) + ": CloseUp(crEnter) after the program opened it", opened,
                         [](HostSubject& s) { EditorOf<TcxCustomDropDownEdit>(s)->CloseUp(crEnter); }, true});
    }
    // The other drop-downs' lists opened by the program: the MRU list, the image combo box's and
    // the BLOB editor's memo (its text the program set first); the last two closed by it too.
    const auto blob = [](HostProgram& t) {
        HostSubject s = EditorOn<TcxBlobEdit>(t);
        EditorOf<TcxCustomEdit>(s)->SetEditValue(Variant(std::string("备注")));
        return s;
    };
    for (const auto& [name, build] : std::vector<std::pair<std::string, std::function<HostSubject(HostProgram&)>>>{
             {"MRU editor", kindOf("MRU editor")}, {"image combo box", kindOf("image combo box")}, {"BLOB editor", blob}}) {
        calls.push_back({name + ": SetDroppedDown", build,
                         [](HostSubject& s) { EditorOf<TcxCustomDropDownEdit>(s)->SetDroppedDown(true); }});
        const auto opened = [build = build](HostProgram& t) {
            HostSubject s = build(t);
            EditorOf<TcxCustomDropDownEdit>(s)->SetDroppedDown(true);
            HostProgram::Settle();
            return s;
        };
        if (name != "MRU editor")   // its list of no items stays closed
            calls.push_back({name + ": CloseUp(crEnter) after the program opened it", opened,
                             [](HostSubject& s) { EditorOf<TcxCustomDropDownEdit>(s)->CloseUp(crEnter); }, true});
    }
    // The program undoes what the user typed.
    for (const char* name : {"text editor", "mask editor", "spin editor", "memo"})
        calls.push_back({std::string(name) + ": Undo after a typed value",
                         [build = kindOf(name)](HostProgram& t) {
                             HostSubject s = build(t);
                             auto* e = EditorOf<TcxCustomTextEdit>(s);
                             e->SetFocus();
                             HostProgram::Settle();
                             HostProgram::Type(QStringLiteral("5"));
                             return s;
                         },
                         [](HostSubject& s) { EditorOf<TcxCustomTextEdit>(s)->Undo(); }});
    calls.push_back({"text editor: SetFocus", kindOf("text editor"), [](HostSubject& s) { EditorOf<TcxTextEdit>(s)->SetFocus(); }});
    for (const char* name : {"text editor", "spin editor", "currency editor"}) {
        calls.push_back({std::string(name) + ": PostEditValue after a typed value",
                         [build = kindOf(name)](HostProgram& t) {
                             HostSubject s = build(t);
                             auto* e = EditorOf<TcxCustomTextEdit>(s);
                             e->SetFocus();
                             HostProgram::Settle();
                             HostProgram::Type(QStringLiteral("3"));
                             return s;
                         },
                         [](HostSubject& s) { EditorOf<TcxCustomEdit>(s)->PostEditValue(); }});
        calls.push_back({std::string(name) + ": ValidateEdit after a typed value",
                         [build = kindOf(name)](HostProgram& t) {
                             HostSubject s = build(t);
                             auto* e = EditorOf<TcxCustomTextEdit>(s);
                             e->SetFocus();
                             HostProgram::Settle();
                             HostProgram::Type(QStringLiteral("4"));
                             return s;
                         },
                         [](HostSubject& s) { EditorOf<TcxCustomEdit>(s)->ValidateEdit(false); }});
    }
    // What the user typed put back, or taken from the field by the program: the focus taken by
    // disabling or hiding the field posts it on the way out.
    const auto typedIn = [kindOf](const char* name) {
        return [build = kindOf(name)](HostProgram& t) {
            HostSubject s = build(t);
            auto* e = EditorOf<TcxCustomTextEdit>(s);
            e->SetFocus();
            HostProgram::Settle();
            HostProgram::Type(QStringLiteral("6"));
            return s;
        };
    };
    calls.push_back({"text editor: Reset after a typed value", typedIn("text editor"),
                     [](HostSubject& s) { EditorOf<TcxCustomEdit>(s)->Reset(); }});
    calls.push_back({"text editor: SetEnabled(false) after a typed value", typedIn("text editor"),
                     [](HostSubject& s) { EditorOf<TcxCustomEdit>(s)->SetEnabled(false); }});
    calls.push_back({"spin editor: SetVisible(false) after a typed value", typedIn("spin editor"),
                     [](HostSubject& s) { EditorOf<TcxCustomEdit>(s)->SetVisible(false); }});
    calls.push_back({"text editor: SetEditValue after a typed value", typedIn("text editor"),
                     [](HostSubject& s) { EditorOf<TcxCustomEdit>(s)->SetEditValue(Variant(std::string("程序"))); }});
    // A property change that changes the text shown.
    calls.push_back({"mask editor: its properties' EditMask", kindOf("mask editor"),
                     [](HostSubject& s) { EditorOf<TcxMaskEdit>(s)->Properties()->SetEditMask("000"); }});
    calls.push_back({"check box: SetState", kindOf("check box"),
                     [](HostSubject& s) { EditorOf<TcxCheckBox>(s)->SetState(cbsChecked); }});
    return calls;
}

// A container on the panel styled by a style controller.
HostSubject ContainerOn(HostProgram& t)
{
    auto* controller = new TcxStyleController(t.Form());
    auto* c = new TcxContainer(t.Form());
    c->SetParent(t.Panel());
    c->SetBounds(10, 10, 200, 100);
    c->Style()->SetStyleController(controller);
    c->HandleNeeded();
    HostProgram::Settle();
    return HostSubject{{{c}, {controller}},
                       {{"the container", c}, {"its panel", t.Panel()}, {"its form", t.Form()}, {"its style controller", controller}}};
}

std::vector<HostCall> ContainerCalls()
{
    auto controller = [](HostSubject& s) { return dynamic_cast<TcxStyleController*>(s.holders[1].object); };
    return {
        {"container: the style controller's colour", ContainerOn, [controller](HostSubject& s) { controller(s)->GetStyle()->SetColor(clYellow); }},
        {"container: the style controller's border", ContainerOn,
         [controller](HostSubject& s) { controller(s)->GetStyle()->SetBorderStyle(cbsThick); }},
        // Changes made in one update, told at its end; the styles put back; the font scaled.
        {"container: the style controller's colour and border in one update", ContainerOn,
         [controller](HostSubject& s) {
             TcxContainerStyle* style = controller(s)->GetStyle();
             style->BeginUpdate();
             style->SetColor(clYellow);
             style->SetBorderStyle(cbsThick);
             style->EndUpdate();
         }},
        {"container: the style controller's RestoreStyles after a colour", [controller](HostProgram& t) {
             HostSubject s = ContainerOn(t);
             controller(s)->GetStyle()->SetColor(clYellow);
             return s;
         },
         [controller](HostSubject& s) { controller(s)->RestoreStyles(); }},
        {"container: the style controller's ChangeFontScale", ContainerOn,
         [controller](HostSubject& s) { controller(s)->ChangeFontScale(3, 2); }},
        // The toolkit's push button clicked by the program.
        {"button: Click",
         [](HostProgram& t) {
             auto* b = new TcxButton(t.Form());
             b->SetParent(t.Panel());
             b->SetBounds(10, 10, 90, 30);
             b->SetCaption("确定");
             b->HandleNeeded();
             HostProgram::Settle();
             return HostSubject{{{b}}, {{"the button", b}, {"its panel", t.Panel()}, {"its form", t.Form()}}};
         },
         [](HostSubject& s) { dynamic_cast<TcxButton*>(s.holders[0].object)->Click(); }},
    };
}

// A vertical grid on the panel with a category of three text rows holding their captions.
HostSubject GridOn(HostProgram& t)
{
    auto* grid = new TcxVerticalGrid(t.Form());
    grid->SetParent(t.Panel());
    grid->SetBounds(0, 0, 300, 200);
    auto* category = grid->Add<TcxCategoryRow>();
    category->Properties()->SetCaption("分类");
    std::vector<Holder> holders{{grid}};
    for (int i = 0; i < 3; ++i) {
        auto* row = grid->AddChild<TcxEditorRow>(category);
        const std::string name(1, char('a' + i));
        row->Properties()->SetCaption(name);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        row->Properties()->SetValue(Variant(name));
        holders.push_back({row->Properties()});
    }
    grid->HandleNeeded();
    grid->LayoutChanged();
    HostProgram::Settle();
    auto* row = grid->Rows()->GetRow(2);
    return HostSubject{holders, {{"the grid", grid}, {"its panel", t.Panel()}, {"its form", t.Form()}, {"a row", row}}};
}

TcxVerticalGrid* GridOf(HostSubject& s) { return dynamic_cast<TcxVerticalGrid*>(s.holders[0].object); }
TcxEditorRow* RowOf(HostSubject& s, int index) { return dynamic_cast<TcxEditorRow*>(GridOf(s)->Rows()->GetRow(index)); }

// The grid above with its data controller among the holders: the handlers of the grid's own data
// (a record changed, the data changed, a record filtered) free what the call works on.
HostSubject GridAndDataControllerOn(HostProgram& t)
{
    HostSubject s = GridOn(t);
    auto* dc = GridOf(s)->DataController();
    s.holders.push_back({dc});
    s.holders.push_back({dc->Filter()});
    return s;
}

std::vector<HostCall> GridCalls()
{
    auto editing = [](HostProgram& t) {
        HostSubject s = GridOn(t);
        GridOf(s)->SetFocus();
        GridOf(s)->FocusRow(RowOf(s, 2));
        GridOf(s)->ShowEdit();
        HostProgram::Settle();
        return s;
    };
    return {
        {"vertical grid: SetFocusedRow", GridOn, [](HostSubject& s) { GridOf(s)->SetFocusedRow(RowOf(s, 2)); }},
        {"vertical grid: FocusRow", GridOn, [](HostSubject& s) { GridOf(s)->FocusRow(RowOf(s, 3)); }},
        {"vertical grid: SetTopVisibleRowIndex", GridOn, [](HostSubject& s) { GridOf(s)->SetTopVisibleRowIndex(2); }},
        {"vertical grid: Add", GridOn, [](HostSubject& s) { GridOf(s)->Add<TcxEditorRow>()->Properties()->SetCaption("新"); }},
        {"vertical grid: Remove", GridOn, [](HostSubject& s) { GridOf(s)->Remove(RowOf(s, 1)); }},
        {"vertical grid: ClearRows", GridOn, [](HostSubject& s) { GridOf(s)->ClearRows(); }},
        {"vertical grid: FullCollapse", GridOn, [](HostSubject& s) { GridOf(s)->FullCollapse(); }},
        {"vertical grid: a row's SetValue", GridOn, [](HostSubject& s) { RowOf(s, 2)->Properties()->SetValue(Variant(std::string("新值"))); }},
        {"vertical grid: a row's SetVisible", GridOn, [](HostSubject& s) { RowOf(s, 2)->SetVisible(false); }},
        {"vertical grid: ShowEdit", [](HostProgram& t) {
             HostSubject s = GridOn(t);
             GridOf(s)->SetFocus();
             GridOf(s)->FocusRow(RowOf(s, 2));
             HostProgram::Settle();
             return s;
         },
         [](HostSubject& s) { GridOf(s)->ShowEdit(); }},
        {"vertical grid: HideEdit", editing, [](HostSubject& s) { GridOf(s)->HideEdit(); }},
        {"vertical grid: CancelEdit", editing, [](HostSubject& s) { GridOf(s)->CancelEdit(); }},
        {"vertical grid: its editor's SetEditValue", editing,
         [](HostSubject& s) { GridOf(s)->GetInplaceEditor()->SetEditValue(Variant(std::string("新值"))); }},
        {"vertical grid: its data controller's SetValue", GridOn,
         [](HostSubject& s) { GridOf(s)->DataController()->SetValue(0, 1, Variant(std::string("新值"))); }},
        {"vertical grid: FullExpand after FullCollapse", [](HostProgram& t) {
             HostSubject s = GridOn(t);
             GridOf(s)->FullCollapse();
             HostProgram::Settle();
             return s;
         },
         [](HostSubject& s) { GridOf(s)->FullExpand(); }},
        {"vertical grid: a category's SetExpanded(false)", GridOn,
         [](HostSubject& s) { GridOf(s)->Rows()->GetRow(0)->SetExpanded(false); }},
        {"vertical grid: its customization shown", GridOn,
         [](HostSubject& s) { GridOf(s)->Customizing()->SetVisible(true); }},
        {"vertical grid: SetLayoutStyle", GridOn, [](HostSubject& s) { GridOf(s)->SetLayoutStyle(ulsBandsView); }},
        // The grid's own data controller's handlers: they free the grid, its panel, its form or a row.
        {"vertical grid: its data controller's SetValue, its handlers", GridAndDataControllerOn,
         [](HostSubject& s) { GridOf(s)->DataController()->SetValue(0, 1, Variant(std::string("新值"))); }},
        {"vertical grid: a row's SetValue, its data controller's handlers", GridAndDataControllerOn,
         [](HostSubject& s) { RowOf(s, 2)->Properties()->SetValue(Variant(std::string("新值"))); }},
        {"vertical grid: its editor's SetEditValue, its data controller's handlers", [](HostProgram& t) {
             HostSubject s = GridAndDataControllerOn(t);
             GridOf(s)->SetFocus();
             GridOf(s)->FocusRow(RowOf(s, 2));
             GridOf(s)->ShowEdit();
             HostProgram::Settle();
             return s;
         },
         [](HostSubject& s) { GridOf(s)->GetInplaceEditor()->SetEditValue(Variant(std::string("新值"))); }},
        {"vertical grid: its data controller's Refresh", GridAndDataControllerOn,
         [](HostSubject& s) { GridOf(s)->DataController()->Refresh(); }},
    };
}

// A multi-record grid on the panel: three text rows over six records, the second focused, its data
// controller and filter among the holders (a record focused, posted, deleted or filtered away
// tells the grid, whose handlers free what the call works on).
HostSubject MultiRecordGridOn(HostProgram& t)
{
    auto* grid = new TcxVirtualVerticalGrid(t.Form());
    grid->SetParent(t.Panel());
    grid->SetBounds(0, 0, 400, 200);
    grid->SetLayoutStyle(lsMultiRecordView);
    grid->OptionsView()->SetRowHeaderWidth(60);
    grid->OptionsView()->SetValueWidth(60);
    std::vector<Holder> holders{{grid}};
    std::vector<TcxEditorRow*> rows;
    for (int i = 0; i < 3; ++i) {
        auto* row = grid->Add<TcxEditorRow>();
        row->Properties()->SetCaption(std::string(1, char('a' + i)));
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        holders.push_back({row->Properties()});
        rows.push_back(row);
    }
    auto* dc = grid->DataController();
    dc->SetRecordCount(6);
    const char* const names[] = {"apple", "banana", "cherry", "date", "elder", "fig"};
    for (int r = 0; r < 6; ++r)
        for (TcxEditorRow* row : rows)
            dc->SetValue(r, row->Properties()->EditContainer()->DataItemIndex(), Variant(std::string(names[r])));
    grid->SetFocusedRecordIndex(1);
    holders.push_back({dc});
    holders.push_back({dc->Filter()});
    grid->HandleNeeded();
    grid->LayoutChanged();
    HostProgram::Settle();
    return HostSubject{holders, {{"the grid", grid}, {"its panel", t.Panel()}, {"its form", t.Form()}, {"a row", rows[2]}}};
}

TcxVirtualVerticalGrid* MultiGridOf(HostSubject& s) { return dynamic_cast<TcxVirtualVerticalGrid*>(s.holders[0].object); }
TcxEditorRow* MultiRowOf(HostSubject& s, int index) { return dynamic_cast<TcxEditorRow*>(MultiGridOf(s)->Rows()->GetRow(index)); }
int FieldOf(HostSubject& s, int row) { return MultiRowOf(s, row)->Properties()->EditContainer()->DataItemIndex(); }

std::vector<HostCall> MultiRecordGridCallsAsBuilt();

// Each grid is laid out and painted before the call: a paint the host's timer waits through would
// otherwise ask the rows' display texts before the call is made.
std::vector<HostCall> MultiRecordGridCalls()
{
    std::vector<HostCall> calls = MultiRecordGridCallsAsBuilt();
    for (HostCall& c : calls)
        c.build = [build = c.build](HostProgram& t) {
            HostSubject s = build(t);
            HostProgram::Settle();
            return s;
        };
    return calls;
}

std::vector<HostCall> MultiRecordGridCallsAsBuilt()
{
    // The grid focused on its second record's last value, its editor open, a value typed in it.
    const auto typedIn = [](HostProgram& t) {
        HostSubject s = MultiRecordGridOn(t);
        MultiGridOf(s)->SetFocus();
        MultiGridOf(s)->FocusRow(MultiRowOf(s, 2));
        MultiGridOf(s)->ShowEdit();
        HostProgram::Settle();
        HostProgram::Type(QStringLiteral("7"));
        return s;
    };
    const auto filtered = [](HostProgram& t) {
        HostSubject s = MultiRecordGridOn(t);
        auto* dc = MultiGridOf(s)->DataController();
        dc->Filter()->AddItem(nullptr, MultiRowOf(s, 0)->Properties()->EditContainer(), foGreater, Variant(std::string("c")), "c");
        HostProgram::Settle();
        return s;
    };
    return {
        {"multi-record grid: SetFocusedRecordIndex", MultiRecordGridOn, [](HostSubject& s) { MultiGridOf(s)->SetFocusedRecordIndex(4); }},
        {"multi-record grid: ApplyFilter", filtered, [](HostSubject& s) { MultiGridOf(s)->ApplyFilter(); }},
        {"multi-record grid: its filter cleared while active",
         [filtered](HostProgram& t) {
             HostSubject s = filtered(t);
             MultiGridOf(s)->ApplyFilter();
             HostProgram::Settle();
             return s;
         },
         [](HostSubject& s) { MultiGridOf(s)->DataController()->Filter()->Clear(); }},
        {"multi-record grid: its data controller's DeleteFocused", MultiRecordGridOn,
         [](HostSubject& s) { MultiGridOf(s)->DataController()->DeleteFocused(); }},
        {"multi-record grid: its data controller's Append", MultiRecordGridOn,
         [](HostSubject& s) { MultiGridOf(s)->DataController()->Append(); }},
        {"multi-record grid: its data controller's Insert", MultiRecordGridOn,
         [](HostSubject& s) { MultiGridOf(s)->DataController()->Insert(); }},
        {"multi-record grid: its data controller's SetRecordCount below the focused record",
         [](HostProgram& t) {
             HostSubject s = MultiRecordGridOn(t);
             MultiGridOf(s)->SetFocusedRecordIndex(5);
             return s;
         },
         [](HostSubject& s) { MultiGridOf(s)->DataController()->SetRecordCount(2); }},
        {"multi-record grid: its data controller's SetValue of the focused record", MultiRecordGridOn,
         [](HostSubject& s) { MultiGridOf(s)->DataController()->SetValue(1, FieldOf(s, 2), Variant(std::string("新"))); }},
        {"multi-record grid: its data controller's ChangeSorting", MultiRecordGridOn,
         [](HostSubject& s) { MultiGridOf(s)->DataController()->ChangeSorting(FieldOf(s, 0), soDescending); }},
        {"multi-record grid: SetFocusedRecordIndex over a typed value", typedIn,
         [](HostSubject& s) { MultiGridOf(s)->SetFocusedRecordIndex(3); }},
        {"multi-record grid: its data controller's GotoLast", MultiRecordGridOn,
         [](HostSubject& s) { (void)MultiGridOf(s)->DataController()->GotoLast(); }},
    };
}

// A data controller of the host's own (no control shows it): two fields, three records, the
// first focused.
HostSubject DataControllerOf(HostProgram& t)
{
    auto* dc = t.Loose(new cxtest::TTestDataController);
    dc->AddColumn(TcxStringValueType::Class());
    dc->AddColumn(TcxIntegerValueType::Class());
    dc->SetRecordCount(3);
    for (int r = 0; r < 3; ++r) {
        dc->SetValue(r, 0, Variant(std::string(1, char('c' - r))));
        dc->SetValue(r, 1, Variant(r));
    }
    dc->ChangeFocusedRecordIndex(0);
    return HostSubject{{{dc}, {dc->Filter()}}, {{"the data controller", dc}}};
}

cxtest::TTestDataController* ControllerOf(HostSubject& s) { return dynamic_cast<cxtest::TTestDataController*>(s.holders[0].object); }

std::vector<HostCall> DataControllerCalls()
{
    // (A value the host sets in a record of its own is posted at once: SetEditValue posts.)
    return {
        {"data controller: SetEditValue", DataControllerOf,
         [](HostSubject& s) { ControllerOf(s)->SetEditValue(0, Variant(std::string("新")), evsValue); }},
        {"data controller: Append", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->Append(); }},
        {"data controller: Insert", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->Insert(); }},
        {"data controller: DeleteFocused", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->DeleteFocused(); }},
        {"data controller: DeleteRecord", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->DeleteRecord(1); }},
        {"data controller: AppendRecord", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->AppendRecord(); }},
        {"data controller: SetRecordCount", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->SetRecordCount(5); }},
        {"data controller: SetValue", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->SetValue(2, 0, Variant(std::string("a"))); }},
        {"data controller: ChangeSorting", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->ChangeSorting(0, soAscending); }},
        {"data controller: ChangeFocusedRecordIndex", DataControllerOf,
         [](HostSubject& s) { ControllerOf(s)->ChangeFocusedRecordIndex(2); }},
        {"data controller: Refresh", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->Refresh(); }},
        {"data controller: Edit", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->Edit(); }},
        {"data controller: ChangeGrouping", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->Groups()->ChangeGrouping(0, 0); }},
        {"data controller: the filter made active", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->Filter()->AddItem(nullptr, ControllerOf(s)->Items[1], foGreater, 0, "0");
             return s;
         },
         [](HostSubject& s) { ControllerOf(s)->Filter()->SetActive(true); }},
        {"data controller: DeleteSelection after SelectAll", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->SetMultiSelect(true);
             ControllerOf(s)->SelectAll();
             return s;
         },
         [](HostSubject& s) { ControllerOf(s)->DeleteSelection(); }},
        {"data controller: SetDisplayText", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->SetDisplayText(1, 0, "文"); }},
        {"data controller: GotoLast", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->GotoLast(); }},
        {"data controller: GotoBookmark", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->ChangeFocusedRecordIndex(2);
             ControllerOf(s)->SaveBookmark();
             ControllerOf(s)->ChangeFocusedRecordIndex(0);
             return s;
         },
         [](HostSubject& s) { ControllerOf(s)->GotoBookmark(); }},
        {"data controller: ClearSorting after a sort", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->ChangeSorting(0, soAscending);
             return s;
         },
         [](HostSubject& s) { ControllerOf(s)->ClearSorting(false); }},
        {"data controller: SetIncrementalFilter", DataControllerOf,
         [](HostSubject& s) { ControllerOf(s)->SetIncrementalFilter(0, "b"); }},
        {"data controller: LoadFromStream", DataControllerOf, [](HostSubject& s) {
             TMemoryStream stream;
             ControllerOf(s)->SaveToStream(&stream);
             stream.SetPosition(0);
             ControllerOf(s)->LoadFromStream(&stream);
         }},
        {"data controller: SetFocusedRowIndex", DataControllerOf, [](HostSubject& s) { ControllerOf(s)->SetFocusedRowIndex(2); }},
        {"data controller: GotoNext", DataControllerOf, [](HostSubject& s) { (void)ControllerOf(s)->GotoNext(); }},
        {"data controller: ChangeRowSelection", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->SetMultiSelect(true);
             return s;
         },
         [](HostSubject& s) { ControllerOf(s)->ChangeRowSelection(1, true); }},
        {"data controller: ClearGrouping after a grouping", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->Groups()->ChangeGrouping(0, 0);
             return s;
         },
         [](HostSubject& s) { ControllerOf(s)->Groups()->ClearGrouping(); }},
        {"data controller: Search's Locate", DataControllerOf, [](HostSubject& s) { (void)ControllerOf(s)->Search()->Locate(0, "b"); }},
        // The focus walked back; a selection made and cleared; the filter and the grouping undone.
        {"data controller: GotoFirst", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->ChangeFocusedRecordIndex(2);
             return s;
         },
         [](HostSubject& s) { (void)ControllerOf(s)->GotoFirst(); }},
        {"data controller: GotoPrev", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->ChangeFocusedRecordIndex(2);
             return s;
         },
         [](HostSubject& s) { (void)ControllerOf(s)->GotoPrev(); }},
        {"data controller: InsertRecord", DataControllerOf, [](HostSubject& s) { (void)ControllerOf(s)->InsertRecord(1); }},
        {"data controller: SelectAll", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->SetMultiSelect(true);
             return s;
         },
         [](HostSubject& s) { ControllerOf(s)->SelectAll(); }},
        {"data controller: ClearSelection after SelectAll", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->SetMultiSelect(true);
             ControllerOf(s)->SelectAll();
             return s;
         },
         [](HostSubject& s) { ControllerOf(s)->ClearSelection(); }},
        {"data controller: the active filter cleared", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->Filter()->AddItem(nullptr, ControllerOf(s)->Items[1], foGreater, 0, "0");
             ControllerOf(s)->Filter()->SetActive(true);
             return s;
         },
         [](HostSubject& s) { ControllerOf(s)->Filter()->Clear(); }},
        {"data controller: the filter made inactive", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->Filter()->AddItem(nullptr, ControllerOf(s)->Items[1], foGreater, 0, "0");
             ControllerOf(s)->Filter()->SetActive(true);
             return s;
         },
         [](HostSubject& s) { ControllerOf(s)->Filter()->SetActive(false); }},
        {"data controller: a group collapsed", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->Groups()->ChangeGrouping(0, 0);
             ControllerOf(s)->Groups()->FullExpand();
             return s;
         },
         [](HostSubject& s) { ControllerOf(s)->Groups()->ChangeExpanding(0, false, false); }},
        // The editing, sorting, search and incremental-filter calls a host makes on its own.
        // (Setting a filter-record handler refilters, which cancels an edit: the edit is begun by
        // the call itself.)
        {"data controller: Append, then Post", DataControllerOf, [](HostSubject& s) {
             ControllerOf(s)->Append();
             ControllerOf(s)->Post(true);
         }},
        {"data controller: Append, then Cancel", DataControllerOf, [](HostSubject& s) {
             ControllerOf(s)->Append();
             ControllerOf(s)->Cancel();
         }},
        {"data controller: Edit, SetValue, then Post", DataControllerOf, [](HostSubject& s) {
             ControllerOf(s)->Edit();
             ControllerOf(s)->SetValue(0, 0, Variant(std::string("新")));
             ControllerOf(s)->Post(false);
         }},
        {"data controller: ChangeItemSortingIndex after a sort", DataControllerOf, [](HostSubject& s) {
             ControllerOf(s)->ChangeSorting(0, soAscending);
             ControllerOf(s)->ChangeSorting(1, soDescending);
             ControllerOf(s)->ChangeItemSortingIndex(1, 0);
         }},
        {"data controller: FindRecordByFields", DataControllerOf, [](HostSubject& s) {
             (void)ControllerOf(s)->FindRecordByFields(2, {ControllerOf(s)->Fields(0), ControllerOf(s)->Fields(1)});
         }},
        {"data controller: ChangeIncrementalFilterText", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             (void)ControllerOf(s)->SetIncrementalFilter(0, "c");
             return s;
         },
         [](HostSubject& s) { (void)ControllerOf(s)->ChangeIncrementalFilterText("b"); }},
        {"data controller: SetUseNewItemRowForEditing", DataControllerOf,
         [](HostSubject& s) { ControllerOf(s)->SetUseNewItemRowForEditing(true); }},
        {"data controller: EndUpdate", [](HostProgram& t) {
             HostSubject s = DataControllerOf(t);
             ControllerOf(s)->BeginUpdate();
             ControllerOf(s)->SetValue(1, 0, Variant(std::string("z")));
             return s;
         },
         [](HostSubject& s) { ControllerOf(s)->EndUpdate(); }},
    };
}

const std::vector<HostCall>& AllCalls()
{
    static const std::vector<HostCall> all = [] {
        std::vector<HostCall> calls;
        for (auto family : {EditorCalls, ContainerCalls, GridCalls, MultiRecordGridCalls, DataControllerCalls})
            for (HostCall& c : family())
                calls.push_back(std::move(c));
        return calls;
    }();
    return all;
}

class EveryCall : public HostProgram, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EveryCall, HandlersThatFreeWhatTheCallWorksOnLeaveItWholeUntilTheLoop)
{
    const HostCall& c = AllCalls()[GetParam()];
    const char* only = std::getenv("HOST_ROWS");
    const bool trace = std::getenv("HOST_TRACE") != nullptr;
    const auto events = EventsFired(c);
    if (events.empty())
        GTEST_SKIP() << c.name << " fires no handler";
    std::vector<std::string> targets;
    NewForm();
    for (const auto& target : c.build(*this).targets)
        targets.push_back(target.first);
    ClearForm();
    const int sample = RowSample();
    int candidate = 0, rows = 0;
    for (const auto& [holder, event] : events) {
        for (std::size_t target = 0; target < targets.size(); ++target)
            for (const auto& [road, how] : kHostRoads) {
                if (c.closedByAPress && road == HostRoad::InsideAnEvent)
                    continue;
                const std::string row = c.name + ": " + event->Key() + " frees " + targets[target] + ", " + how;
                if (only && !Matches(row, only))
                    continue;
                if (candidate++ % sample != 0)
                    continue;
                if (trace)
                    std::fprintf(stderr, "row: %s\n", row.c_str());
                SCOPED_TRACE(row);
                RunRow(c, holder, *event, target, road);
                ++rows;
                if (HasFatalFailure())
                    return;
            }
        for (const OtherAct& other : kOtherActs)
            for (const HostRoad road : other.roads) {
                if (c.closedByAPress && road == HostRoad::InsideAnEvent)
                    continue;
                const std::string row = c.name + ": " + event->Key() + " " + other.how + ", " + hostroads::HostRoadName(road);
                if ((only && !Matches(row, only)) || candidate++ % sample != 0)
                    continue;
                if (trace)
                    std::fprintf(stderr, "row: %s\n", row.c_str());
                SCOPED_TRACE(row);
                RunRow(c, holder, *event, 0, road, other.act);
                ++rows;
                if (HasFatalFailure())
                    return;
            }
    }
    RecordProperty("rows", rows);
}

INSTANTIATE_TEST_SUITE_P(HostProgram, EveryCall, ::testing::Range<std::size_t>(0, AllCalls().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return testnames::Of(AllCalls()[info.param].name); });

} // namespace
