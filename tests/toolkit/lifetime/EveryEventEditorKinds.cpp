// The table's kinds of the editors, each on its own on the form.
#include "tests/toolkit/lifetime/EveryEvent.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "toolkit/editors/cxButtons.h"
#include "toolkit/editors/cxGroupBox.h"

#include <QClipboard>
#include <QImage>

namespace lifetime {

namespace {

// The ways the editors share: typed text fires the change and the editing request, the focus
// leaving posts (validation, value changed, post), a navigation key the editor does not use
// comes after the key handling, F4 drops a drop-down editor's popup and Esc closes it.
Way Typed(const QString& text)
{
    return Act("typed text", [text](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Type(text);
    });
}
Way Committed(const QString& text)
{
    return Act("an input-method commit", [text](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Commit(text);
    });
}
Way CommittedThenLeft()
{
    return Act("an input-method commit, then the focus going to another field", [](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Commit(QStringLiteral("电表"));
        t.FocusOther();
    });
}
Way TypedThenLeft(const QString& text)
{
    return Act("typed text, then the focus going to another field", [text](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Type(text);
        t.FocusOther();
    });
}
Way TypedThenEnter(const QString& text)
{
    return Act("typed text, then Enter", [text](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Type(text);
        t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    });
}
Way Dropped(const char* how = "F4 dropping its popup")
{
    return Act(how, [](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.DropDown(s.control, {});
    });
}
Way DroppedAndClosed(Qt::Key close = Qt::Key_Escape)
{
    const char* how = close == Qt::Key_Escape ? "F4 dropping its popup, Esc closing it"
                      : close == Qt::Key_F4   ? "F4 dropping its popup, F4 closing it"
                                              : "F4 dropping its popup, Enter closing it";
    return Act(how, [close](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.DropDown(s.control, [close](EveryEvent& t) {
            t.Key(close, Qt::NoModifier, close == Qt::Key_Return ? QStringLiteral("\r") : QString());
        });
    });
}
// The popup closed by the window system (Alt+F4 on it), which asks whether it may close.
Way DroppedAndWindowClosed()
{
    return Act("F4 dropping its popup, the window system closing it", [](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.DropDown(s.control, [](EveryEvent& t) {
            if (cx::cxPopupWindowCount() > 0)
                cx::cxPopupWindow(cx::cxPopupWindowCount() - 1)->Peer()->close();
            t.Spin();
        });
    });
}
// A kind the user reaches by Tab from the other field: a click on it drops its popup.
void FocusedByTab(Kind& kind)
{
    auto build = kind.build;
    kind.build = [build](EveryEvent& t) {
        Subject s = build(t);
        s.focus = [](EveryEvent& t, Subject&) {
            t.FocusOther();
            t.Key(Qt::Key_Tab);
        };
        return s;
    };
}
// A list editor with items keeps every navigation key.
const char* const listKeys =
    "its arrows and page keys scroll its list and its other navigation keys move the caret: no key is left over";
// A click on one of the editor's buttons.
Way ButtonClicked(int index, const char* how = "a click on its button")
{
    return Act(how, [index](EveryEvent& t, Subject& s) {
        auto* e = static_cast<cx::TcxCustomEdit*>(s.control);
        const auto& buttons = e->EditViewInfo()->ButtonsInfo;
        ASSERT_GT(int(buttons.size()), index);
        t.ClickAt(e, Centre(buttons[std::size_t(index)]->Bounds));
    });
}

std::map<std::string, Ways> Merge(std::map<std::string, Ways> base, const std::map<std::string, Ways>& over)
{
    for (const auto& [key, ways] : over)
        base[key] = ways;
    return base;
}

// What a text editor fires for its text.
std::map<std::string, Ways> TextWays(const QString& text, bool commits)
{
    Ways change{Typed(text)};
    if (commits)
        change.push_back(Committed(QStringLiteral("电表")));
    return {
        {"TcxCustomEditProperties.OnChange", change},
        {"TcxCustomEditProperties.OnEditValueChanged", {TypedThenLeft(text)}},
        {"TcxCustomEditProperties.OnValidate", {TypedThenLeft(text)}},
        {"TcxCustomEdit.OnEditing", {Typed(text)}},
        {"TcxCustomEdit.OnAfterKeyDown", {Act("Down", [](EveryEvent& t, Subject& s) {
             t.FocusSubject(s);
             t.Key(Qt::Key_Down);
         })}},
        {"TcxCustomTextEditProperties.OnNewLookupDisplayText", {Act("a new text typed where lookup items are, then the focus leaving", [text](EveryEvent& t, Subject& s) {
             static_cast<cx::TcxCustomTextEdit*>(s.control)->Properties()->SetLookupItems({"甲乙"});
             t.FocusSubject(s);
             t.Type(text);
             t.FocusOther();
         })}},
    };
}

// What a drop-down editor fires for its popup.
std::map<std::string, Ways> PopupWays(Qt::Key close = Qt::Key_Escape)
{
    return {
        {"TcxCustomEditProperties.OnPopupClosed", {DroppedAndClosed(close)}},
        {"TcxCustomDropDownEditProperties.OnInitPopup", {Dropped()}},
        {"TcxCustomDropDownEditProperties.OnPopup", {Dropped()}},
        {"TcxCustomDropDownEditProperties.OnCloseQuery", {DroppedAndWindowClosed()}},
        {"TcxCustomDropDownEditProperties.OnCloseUp", {DroppedAndClosed(close)}},
        {"TcxCustomDropDownEditProperties.OnPopupFinalized", {DroppedAndClosed(close)}},
        {"TcxCustomDropDownEdit.OnClosePopup", {DroppedAndClosed(close)}},
        {"TControl.OnDblClick", {Act("a double click", [](EveryEvent& t, Subject& s) { t.DoubleClickAt(s); })}},
    };
}

const char* const noButton = "it has no button";
const char* const spinKeys = "a spin editor uses every navigation key itself: none comes after its key handling";
const char* const noPopup = "it has no popup";
const char* const dropButton = "its button drops the popup; no button click is reported";
const std::map<std::string, std::string> dropDown = {{"TcxCustomEditProperties.OnButtonClick", dropButton}};

// Only an editor in place posts its value through OnPostEditValue (its grid's hook).
const char* const postsInPlace = "only an editor in place posts through OnPostEditValue; a stand-alone one stores its value";

// Drags that start on, pass over or drop onto the editor's own area: where an inner field covers
// the editor, its frame (the inner field takes the pointer inside, starts no drag of the editor
// and takes text drops itself).
TPoint DragPoint(EveryEvent& t, Subject& s)
{
    auto* c = dynamic_cast<cx::TcxContainer*>(s.control);
    return c && c->InnerControl() ? TPoint{1, 1} : t.PointOf(s);
}
const std::map<std::string, Ways>& EditorDrags()
{
    static const std::map<std::string, Ways> ways = {
        {"TControl.OnStartDrag", {Act("a drag begun on it", [](EveryEvent& t, Subject& s) {
             s.control->DragMode = dmAutomatic;
             t.DragFromTo(s.control, DragPoint(t, s), t.Other(), {10, 10});
         })}},
        {"TControl.OnEndDrag", {Act("a drag begun on it and ended", [](EveryEvent& t, Subject& s) {
             s.control->DragMode = dmAutomatic;
             t.DragFromTo(s.control, DragPoint(t, s), t.Other(), {10, 10});
         })}},
        {"TControl.OnDragOver", {Act("a drag from another control over it", [](EveryEvent& t, Subject& s) {
             t.DragFromTo(t.DragSource(), {10, 10}, s.control, DragPoint(t, s));
         })}},
        {"TControl.OnDragDrop", {Act("a drop from another control onto it", [](EveryEvent& t, Subject& s) {
             s.control->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; };
             t.DragFromTo(t.DragSource(), {10, 10}, s.control, DragPoint(t, s));
         })}},
    };
    return ways;
}

// An editor of class E on the form, `setup` run on it before the row.
template <class E>
Kind EditorKind(std::string name, int height, std::function<void(E*, EveryEvent&)> setup, std::map<std::string, Ways> ways,
                std::map<std::string, std::string> notFired)
{
    return Kind{std::move(name),
                [height, setup](EveryEvent& t) {
                    auto* e = new E(t.Form());
                    e->SetParent(t.Form());
                    e->SetBounds(10, 10, 220, height);
                    if (setup)
                        setup(e, t);
                    e->HandleNeeded();
                    t.Spin();
                    return Subject{e, {{e}, {e->Properties()}}};
                },
                // What does not fire has no ways (the shared ones of a family may name it).
                [&ways, &notFired] {
                    auto w = std::move(ways);
                    for (const auto& [key, drags] : EditorDrags())
                        w.emplace(key, drags);
                    for (const auto& [key, why] : notFired)
                        w.erase(key);
                    w.erase("TcxCustomEdit.OnPostEditValue");
                    return w;
                }(),
                [&notFired] {
                    auto n = notFired;
                    n.emplace("TcxCustomEdit.OnPostEditValue", postsInPlace);
                    n.emplace("TCustomControl.OnPaint", drawsItself);
                    return n;
                }()};
}

std::map<std::string, std::string> With(std::map<std::string, std::string> a, const std::map<std::string, std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

} // namespace

std::vector<Kind> EditorKinds()
{
    using namespace cx;
    std::vector<Kind> kinds;
    const std::map<std::string, std::string> plain = {{"TcxCustomEditProperties.OnButtonClick", noButton},
                                                      {"TcxCustomEditProperties.OnPopupClosed", noPopup}};
    kinds.push_back(EditorKind<TcxTextEdit>("text editor", 24, nullptr, TextWays(QStringLiteral("ab"), true), plain));
    kinds.push_back(EditorKind<TcxMaskEdit>("mask editor", 24, nullptr,
                                            Merge(TextWays(QStringLiteral("12"), true),
                                                  {{"TcxCustomEditProperties.OnValidate",
                                                    {TypedThenLeft(QStringLiteral("12")), TypedThenEnter(QStringLiteral("12"))}}}),
                                            plain));
    kinds.push_back(EditorKind<TcxButtonEdit>("button editor", 24, nullptr,
                                              Merge(TextWays(QStringLiteral("ab"), true),
                                                    {{"TcxCustomEditProperties.OnButtonClick", {ButtonClicked(0)}}}),
                                              {{"TcxCustomEditProperties.OnPopupClosed", noPopup}}));
    kinds.push_back(EditorKind<TcxSpinEdit>(
        "spin editor", 24, nullptr,
        Merge(TextWays(QStringLiteral("5"), false),
              {{"TcxCustomEditProperties.OnChange",
                {Typed(QStringLiteral("5")), ButtonClicked(sebForward, "a click on its up button"),
                 Act("Up", [](EveryEvent& t, Subject& s) {
                     t.FocusSubject(s);
                     t.Key(Qt::Key_Up);
                 }),
                 Act("the wheel", [](EveryEvent& t, Subject& s) {
                     t.FocusSubject(s);
                     t.WheelAt(s, 120);
                 })}},
               // The handler is asked for text that is no number.
               {"TcxCustomSpinEditProperties.OnGetValue", {TypedThenLeft(QStringLiteral("-"))}},
               {"TWinControl.OnKeyPress", {Typed(QStringLiteral("5"))}}}),
        With(plain, {{"TControl.OnMouseWheel", "the wheel steps the value in its field; the editor's OnMouseWheel is not asked"},
                     {"TcxCustomEdit.OnAfterKeyDown", spinKeys}})));
    kinds.push_back(EditorKind<TcxTimeEdit>("time editor", 24, nullptr,
                                            Merge(TextWays(QStringLiteral("1"), false),
                                                  {{"TcxCustomEditProperties.OnChange", {Act("Up", [](EveryEvent& t, Subject& s) {
                                                        t.FocusSubject(s);
                                                        t.Key(Qt::Key_Up);
                                                    })}},
                                                   {"TWinControl.OnKeyPress", {Typed(QStringLiteral("1"))}}}),
                                            With(plain, {{"TControl.OnMouseWheel", "the wheel steps the value in its field; the editor's OnMouseWheel is not asked"},
                                                         {"TcxCustomEdit.OnAfterKeyDown", spinKeys},
                                                         {"TcxCustomSpinEditProperties.OnGetValue", "the time editor reads its text as a time itself; the number handler is never asked"}})));
    kinds.push_back(EditorKind<TcxCurrencyEdit>("currency editor", 24, nullptr,
                                                Merge(TextWays(QStringLiteral("5"), false), {{"TWinControl.OnKeyPress", {Typed(QStringLiteral("5"))}}}),
                                                plain));
    kinds.push_back(EditorKind<TcxCalcEdit>("calculator editor", 24, nullptr,
                                            Merge(Merge(TextWays(QStringLiteral("5"), false), PopupWays()),
                                                  {{"TWinControl.OnKeyPress", {Typed(QStringLiteral("5"))}},
                                                   {"TcxCustomEditProperties.OnPopupClosed", {DroppedAndClosed(), DroppedAndClosed(Qt::Key_Return)}}}),
                                            dropDown));
    // A whole date: a number alone is no date, and the editor refuses it unchanged.
    kinds.push_back(EditorKind<TcxDateEdit>("date editor", 24, nullptr,
                                            Merge(Merge(TextWays(QStringLiteral("2024-3-5"), false), PopupWays()),
                                                  {{"TWinControl.OnKeyPress", {Typed(QStringLiteral("1"))}}}),
                                            dropDown));
    kinds.push_back(EditorKind<TcxComboBox>(
        "combo box", 24, [](TcxComboBox* e, EveryEvent&) { e->Properties()->SetItems({"一", "二", "三"}); },
        Merge(Merge(TextWays(QStringLiteral("二"), true), PopupWays()),
              {{"TcxCustomEditProperties.OnChange",
                {Typed(QStringLiteral("x")), Committed(QStringLiteral("电表")),
                 Act("an item picked in its list", [](EveryEvent& t, Subject& s) {
                     t.FocusSubject(s);
                     t.DropDown(s.control, [](EveryEvent& t) {
                         t.Key(Qt::Key_Down);
                         t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                     });
                 }),
                 Act("Down", [](EveryEvent& t, Subject& s) {
                     t.FocusSubject(s);
                     t.Key(Qt::Key_Down);
                 })}},
               {"TcxCustomComboBoxProperties.OnDrawItem", {Dropped()}},
               {"TcxCustomComboBoxProperties.OnMeasureItem", {Dropped()}}}),
        With(dropDown, {{"TcxCustomEdit.OnAfterKeyDown", listKeys}})));
    kinds.push_back(EditorKind<TcxComboBox>(
        "fixed-list combo box", 24,
        [](TcxComboBox* e, EveryEvent&) {
            e->Properties()->SetItems({"apple", "banana"});
            e->Properties()->SetDropDownListStyle(lsFixedList);
        },
        Merge(PopupWays(), {{"TcxCustomEditProperties.OnChange", {Typed(QStringLiteral("b"))}},
                            {"TcxCustomEditProperties.OnEditValueChanged", {TypedThenLeft(QStringLiteral("b"))}},
                            {"TcxCustomEditProperties.OnValidate", {TypedThenLeft(QStringLiteral("b"))}},
                            {"TcxCustomEdit.OnEditing", {Typed(QStringLiteral("b"))}},
                            {"TcxCustomComboBoxProperties.OnDrawItem", {Dropped()}},
                            {"TcxCustomComboBoxProperties.OnMeasureItem", {Dropped()}}}),
        With(dropDown, {{"TcxCustomTextEditProperties.OnNewLookupDisplayText", "a fixed list takes no new text"},
         {"TcxCustomEdit.OnAfterKeyDown", "a fixed list uses every navigation key"}})));
    FocusedByTab(kinds.back());
    kinds.push_back(EditorKind<TcxImageComboBox>(
        "image combo box", 24,
        [](TcxImageComboBox* e, EveryEvent&) {
            for (auto [value, text] : {std::pair{1, "one"}, std::pair{2, "two"}}) {
                TcxImageComboBoxItem* item = e->Properties()->Items()->Add();
                item->SetValue(Variant(value));
                item->SetDescription(text);
            }
        },
        Merge(PopupWays(), {{"TcxCustomEditProperties.OnChange", {Act("Down", [](EveryEvent& t, Subject& s) {
                                 t.FocusSubject(s);
                                 t.Key(Qt::Key_Down);
                             })}},
                            {"TcxCustomEditProperties.OnEditValueChanged", {TypedThenLeft(QStringLiteral("t"))}},
                            {"TcxCustomEditProperties.OnValidate", {TypedThenLeft(QStringLiteral("t"))}},
                            {"TcxCustomEdit.OnEditing", {Typed(QStringLiteral("t"))}},
                            {"TcxCustomComboBoxProperties.OnDrawItem", {Dropped()}},
                            {"TcxCustomComboBoxProperties.OnMeasureItem", {Dropped()}}}),
        With(dropDown, {{"TcxCustomTextEditProperties.OnNewLookupDisplayText", "an image combo box takes no new text"},
         {"TcxCustomEdit.OnAfterKeyDown", "an image combo box uses every navigation key"}})));
    FocusedByTab(kinds.back());
    kinds.push_back(EditorKind<TcxMRUEdit>(
        "MRU editor", 24,
        [](TcxMRUEdit* e, EveryEvent&) {
            e->Properties()->SetShowEllipsis(true);
            e->Properties()->SetLookupItems({"甲"});
        },
        Merge(Merge(TextWays(QStringLiteral("乙"), true), PopupWays()),
              {{"TcxCustomMRUEditProperties.OnButtonClick", {ButtonClicked(1, "a click on its ellipsis button")}},
               {"TcxCustomMRUEditProperties.OnDeleteLookupItem",
                {Act("a new text entered past the most items it keeps", [](EveryEvent& t, Subject& s) {
                    static_cast<TcxMRUEdit*>(s.control)->Properties()->SetMaxItemCount(1);
                    t.FocusSubject(s);
                    t.Type(QStringLiteral("乙"));
                    t.FocusOther();
                })}},
               {"TcxCustomComboBoxProperties.OnDrawItem", {Dropped()}},
               {"TcxCustomComboBoxProperties.OnMeasureItem", {Dropped()}}}),
        With(dropDown, {{"TcxCustomEdit.OnAfterKeyDown", listKeys}})));
    // A picture BLOB: its popup loads the picture (asking the graphic class), a pasted picture taken
    // with Enter is stored (and told to OnAssignPicture).
    const auto pictureDropped = [](bool paste) {
        return [paste](EveryEvent& t, Subject& s) {
            static_cast<TcxBlobEdit*>(s.control)->Properties()->SetBlobEditKind(bekPict);
            if (paste)
                PictureOnClipboard();
            t.FocusSubject(s);
            t.DropDown(s.control, [paste](EveryEvent& t) {
                if (!paste)
                    return;
                t.Key(Qt::Key_Insert, Qt::ShiftModifier);
                t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            });
        };
    };
    // A memo BLOB: a text typed in its popup memo and taken with Ctrl+Enter is its new value.
    const auto memoTaken = [](bool leave) {
        return Act(leave ? "a text typed in its popup memo, taken with Ctrl+Enter, then the focus leaving"
                         : "a text typed in its popup memo, taken with Ctrl+Enter",
                   [leave](EveryEvent& t, Subject& s) {
                       static_cast<TcxBlobEdit*>(s.control)->Properties()->SetBlobEditKind(bekMemo);
                       t.FocusSubject(s);
                       t.DropDown(s.control, [](EveryEvent& t) {
                           t.Type(QStringLiteral("ab"));
                           t.Key(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
                       });
                       if (leave)
                           t.FocusOther();
                   });
    };
    kinds.push_back(EditorKind<TcxBlobEdit>("BLOB editor", 24, nullptr,
                                            Merge(PopupWays(),
                                                  {{"TcxCustomBlobEdit.OnGetGraphicClass", {Act("F4 dropping its picture", pictureDropped(false))}},
                                                   {"TcxCustomBlobEditProperties.OnAssignPicture",
                                                    {Act("a picture pasted in its popup and taken with Enter", pictureDropped(true))}},
                                                   {"TcxCustomEdit.OnEditing", {memoTaken(false)}},
                                                   {"TcxCustomEditProperties.OnEditValueChanged", {memoTaken(false)}},
                                                   {"TcxCustomEditProperties.OnValidate", {memoTaken(true)}},
                                                   {"TcxCustomEdit.OnAfterKeyDown", {Act("Page Down", [](EveryEvent& t, Subject& s) {
                                                        t.FocusSubject(s);
                                                        t.Key(Qt::Key_PageDown);
                                                    })}}}),
                                            With(dropDown, {{"TcxCustomEditProperties.OnChange", "its text is the value's kind, not typed"},
                                                           {"TcxCustomTextEditProperties.OnNewLookupDisplayText", "its text is the value's kind: nothing typed is looked up"},
                                                           {"TcxCustomBlobEditProperties.OnGetGraphicClass", "asked in place only; a stand-alone editor asks its own"}})));
    FocusedByTab(kinds.back());
    kinds.push_back(EditorKind<TcxPopupEdit>(
        "popup editor", 24,
        [](TcxPopupEdit* e, EveryEvent& t) {
            auto* panel = new TPanel(t.Form());
            panel->SetBounds(0, 0, 120, 80);
            panel->SetVisible(false);
            e->Properties()->SetPopupControl(panel);
        },
        // A typed letter drops its popup (where it goes) instead of editing the text: its text
        // comes from the input method.
        Merge(Merge(TextWays(QStringLiteral("ab"), true), PopupWays()),
              {{"TcxCustomEdit.OnEditing", {Committed(QStringLiteral("电表"))}},
               {"TcxCustomEditProperties.OnChange", {Committed(QStringLiteral("电表"))}},
               {"TcxCustomEditProperties.OnEditValueChanged", {CommittedThenLeft()}},
               {"TcxCustomEditProperties.OnValidate", {CommittedThenLeft()}},
               {"TcxCustomTextEditProperties.OnNewLookupDisplayText",
                {Act("a new text committed where lookup items are, then the focus leaving", [](EveryEvent& t, Subject& s) {
                     static_cast<cx::TcxCustomTextEdit*>(s.control)->Properties()->SetLookupItems({"甲乙"});
                     t.FocusSubject(s);
                     t.Commit(QStringLiteral("电表"));
                     t.FocusOther();
                 })}}}),
        dropDown));
    kinds.push_back(EditorKind<TcxHyperLinkEdit>(
        "hyperlink editor", 24,
        [](TcxHyperLinkEdit* e, EveryEvent&) { e->SetEditValue(Variant(std::string("http://a.example"))); },
        Merge(TextWays(QStringLiteral("ab"), true),
              {{"TcxCustomHyperLinkEditProperties.OnStartClick", {Act("Ctrl+Enter", [](EveryEvent& t, Subject& s) {
                    t.FocusSubject(s);
                    t.Key(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
                })}},
               {"TcxCustomHyperLinkEdit.OnOpenFailed", {Act("Ctrl+Enter on a link the desktop cannot open", [](EveryEvent& t, Subject& s) {
                    const TcxHyperLinkOpener old = SetHyperLinkOpener([](const std::string&) { return false; });
                    t.FocusSubject(s);
                    t.Key(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
                    SetHyperLinkOpener(old);
                })}}}),
        plain));
    kinds.push_back(EditorKind<TcxMemo>(
        "memo (toolkit)", 60, nullptr, TextWays(QStringLiteral("电表"), true),
        With(plain, {{"TcxCustomEdit.OnAfterKeyDown", "a memo moves its caret with every navigation key: none is left over"},
                     {"TControl.OnMouseWheel", "the memo scrolls its lines on the wheel without asking OnMouseWheel"}})));
    // Arrows are the form's keys between buttons (they move the focus); Page Down reaches the editor.
    const Way pageDown = Act("Page Down", [](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Key(Qt::Key_PageDown);
    });
    kinds.push_back(EditorKind<TcxCheckBox>(
        "check box (toolkit)", 24, nullptr,
        {{"TcxCustomEditProperties.OnChange",
          {Act("a click", [](EveryEvent& t, Subject& s) { t.ClickAt(s.control, {7, 12}); }),
           Act("the space bar", [](EveryEvent& t, Subject& s) {
               t.FocusSubject(s);
               t.Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
           })}},
         {"TcxCustomEditProperties.OnEditValueChanged", {Act("a click", [](EveryEvent& t, Subject& s) { t.ClickAt(s.control, {7, 12}); })}},
         {"TcxCustomEditProperties.OnValidate", {Act("a click, then the focus leaving", [](EveryEvent& t, Subject& s) {
              t.ClickAt(s.control, {7, 12});
              t.FocusOther();
          })}},
         {"TcxCustomEdit.OnEditing", {Act("a click", [](EveryEvent& t, Subject& s) { t.ClickAt(s.control, {7, 12}); })}},
         {"TcxCustomEdit.OnAfterKeyDown", {pageDown}}},
        With(plain, {{"TControl.OnDblClick", "a check box takes a double click as a second click (no double-click style)"}})));
    {
        Kind group = EditorKind<TcxRadioGroup>(
            "radio group", 90,
            [](TcxRadioGroup* e, EveryEvent&) {
                e->Properties()->AddItem("甲");
                e->Properties()->AddItem("乙");
            },
            {},
            With(plain, {{"TcxCustomEditProperties.OnValidate", radioNotValidated},
                         {"TWinControl.OnKeyUp", "its buttons take the focus and hand the group their key downs only"},
                         {"TWinControl.OnKeyPress", "its buttons take the focus and hand the group their key downs only"},
                         {"TcxControl.OnFocusChanged", "the focus goes to its buttons; the group's own window never holds it"}}));
        {
            // The pointer acts on the group's own frame: its buttons cover the rest.
            auto build = group.build;
            group.build = [build](EveryEvent& t) {
                Subject s = build(t);
                s.point = {2, s.control->Height() - 2};
                return s;
            };
            FocusedByTab(group);
        }
        const auto second = [](EveryEvent& t, Subject& s) {
            TControl* b = static_cast<TcxRadioGroup*>(s.control)->RadioButton(1);
            t.ClickAt(b, {8, b->Height() / 2});
        };
        group.ways = {{"TcxCustomEditProperties.OnChange", {Act("a click on its second button", second)}},
                      {"TcxCustomEditProperties.OnEditValueChanged", {Act("a click on its second button", second)}},
                      {"TcxCustomEdit.OnEditing", {Act("a click on its second button", second)}},
                      {"TcxCustomEdit.OnAfterKeyDown", {Act("Down", [second](EveryEvent& t, Subject& s) {
                           second(t, s);
                           t.Key(Qt::Key_Down);
                       })}},
                      {"TcxCustomGroupBox.OnCustomDraw", {Act("the window system repainting the form", [](EveryEvent& t, Subject&) { t.Expose(); })}}};
        kinds.push_back(group);
    }
    const Way pictureAct = Act("a picture pasted (Shift+Insert)", [](EveryEvent& t, Subject& s) {
        PictureOnClipboard();
        t.FocusSubject(s);
        t.Key(Qt::Key_Insert, Qt::ShiftModifier);
    });
    kinds.push_back(EditorKind<TcxImage>(
        "image", 80, [](TcxImage* e, EveryEvent&) { e->Picture()->Bitmap()->SetSize(8, 8); },
        {{"TcxCustomEditProperties.OnChange", {Act("Shift+Delete (cut)", [](EveryEvent& t, Subject& s) {
              t.FocusSubject(s);
              t.Key(Qt::Key_Delete, Qt::ShiftModifier);
          })}},
         {"TcxCustomEditProperties.OnEditValueChanged", {Act("Shift+Delete (cut)", [](EveryEvent& t, Subject& s) {
              t.FocusSubject(s);
              t.Key(Qt::Key_Delete, Qt::ShiftModifier);
          })}},
         {"TcxCustomEditProperties.OnValidate", {Act("Shift+Delete (cut), then the focus leaving", [](EveryEvent& t, Subject& s) {
              t.FocusSubject(s);
              t.Key(Qt::Key_Delete, Qt::ShiftModifier);
              t.FocusOther();
          })}},
         {"TcxCustomEdit.OnEditing", {Act("Shift+Delete (cut)", [](EveryEvent& t, Subject& s) {
              t.FocusSubject(s);
              t.Key(Qt::Key_Delete, Qt::ShiftModifier);
          })}},
         {"TcxCustomEdit.OnAfterKeyDown", {pageDown}},
         {"TcxCustomImageProperties.OnCustomClick", {Act("the Custom item of its own menu", [](EveryEvent& t, Subject& s) {
              // Its own menu shows where it has no popup menu of the host's.
              static_cast<TcxImage*>(s.control)->SetPopupMenu(nullptr);
              TcxPopupMenuLayout* layout = static_cast<TcxImage*>(s.control)->Properties()->PopupMenuLayout();
              TcxPopupMenuItems items = layout->MenuItems();
              items.Include(pmiCustom);
              layout->SetMenuItems(items);
              // The custom item comes last.
              t.ChooseFromMenus([](TPopupMenu* menu) -> TMenuItem* {
                  const int n = menu->Items()->Count();
                  return n > 0 ? menu->Items()->Items(n - 1) : nullptr;
              });
              t.FocusSubject(s);
              t.ClickAt(s, Qt::RightButton);
          })}},
         // The picture is handed over when the pasted value is validated: on leaving.
         {"TcxCustomImageProperties.OnAssignPicture", {Act("a picture pasted (Shift+Insert), then the focus leaving", [](EveryEvent& t, Subject& s) {
              PictureOnClipboard();
              t.FocusSubject(s);
              t.Key(Qt::Key_Insert, Qt::ShiftModifier);
              t.FocusOther();
          })}},
         {"TcxCustomImage.OnGetGraphicClass", {pictureAct}}},
        With(plain, {{"TcxCustomImageProperties.OnGetGraphicClass",
                      "a stand-alone image asks its own OnGetGraphicClass; the properties' one is asked in a grid only (its cells, its editor in place)"}})));
    kinds.push_back(EditorKind<TcxGroupBox>("group box", 90, [](TcxGroupBox* e, EveryEvent&) { e->SetCaption("分组"); },
                                            {{"TcxCustomGroupBox.OnCustomDraw", {Act("the window system repainting the form", [](EveryEvent& t, Subject&) { t.Expose(); })}}},
                                            With(plain, {{"TcxCustomEditProperties.OnChange", "a group box has no value"},
                                                         {"TcxCustomEditProperties.OnEditValueChanged", "a group box has no value"},
                                                         {"TcxCustomEditProperties.OnValidate", "a group box has no value"},
                                                         {"TcxCustomEdit.OnEditing", "a group box has no value"},
                                                         {"TcxCustomEdit.OnAfterKeyDown", "a group box takes no focus"},
                                                         {"TWinControl.OnEnter", "a group box takes no focus"},
                                                         {"TWinControl.OnExit", "a group box takes no focus"},
                                                         {"TWinControl.OnKeyDown", "a group box takes no focus"},
                                                         {"TWinControl.OnKeyUp", "a group box takes no focus"},
                                                         {"TWinControl.OnKeyPress", "a group box takes no focus"},
                                                         {"TcxControl.OnFocusChanged", "a group box takes no focus"},
                                                         {"TControl.OnMouseWheel", wheelToFocus}})));
    kinds.back().ways["TMenuItem.OnClick"] = {Act("its popup menu's item, taken after a right click", [](EveryEvent& t, Subject& s) {
        t.ClickAt(s, Qt::RightButton);
    })};
    kinds.push_back(Kind{"button (toolkit)",
                         [](EveryEvent& t) {
                             auto* b = new TcxButton(t.Form());
                             b->SetParent(t.Form());
                             b->SetBounds(10, 10, 100, 26);
                             b->SetCaption("确定");
                             return Subject{b, {{b}}};
                         },
                         {{"TcxCustomButton.OnDropDownMenuPopup", {Act("a click on a drop-down button", [](EveryEvent& t, Subject& s) {
                               auto* b = static_cast<TcxButton*>(s.control);
                               auto* menu = new TPopupMenu(t.Form());
                               b->SetKind(cxbkDropDown);
                               b->SetDropDownMenu(menu);
                               t.ClickAt(s);
                           })}},
                          {"TcxCustomButton.OnGetDrawParams", {Act("the window system repainting the form", [](EveryEvent& t, Subject&) { t.Expose(); })}}},
                         {{"TControl.OnDblClick", "a button takes a double click as a second click (no double-click style)"},
                          {"TCustomControl.OnPaint", drawsItself}}});
    kinds.push_back(Kind{"radio button (toolkit)",
                         [](EveryEvent& t) {
                             auto* b = new TcxRadioButton(t.Form());
                             b->SetParent(t.Form());
                             b->SetBounds(10, 10, 140, 24);
                             b->SetCaption("单选");
                             Subject s{b, {{b}}};
                             s.point = {8, 12};
                             return s;
                         },
                         {},
                         {{"TControl.OnDblClick", "a button takes a double click as a second click (no double-click style)"},
                          {"TCustomControl.OnPaint", drawsItself}}});
    kinds.push_back(Kind{"navigator",
                         [](EveryEvent& t) {
                             auto* nav = new TcxNavigator(t.Form());
                             nav->SetParent(t.Form());
                             nav->SetBounds(10, 10, 300, 25);
                             auto* grid = new fbtest::HostGrid(t.Form());
                             grid->DataController()->SetRecordCount(3);
                             nav->SetControl(grid);
                             nav->ViewInfo()->Calculate();
                             Subject s{nav, {{nav}, {nav->Buttons()}, {nav->Buttons()->Next()}}};
                             s.point = Centre(nav->ViewInfo()->GetButtonViewInfoByButton(nav->Buttons()->Next())->ButtonBounds);
                             return s;
                         },
                         {},
                         {{"TControl.OnDblClick", "its buttons take a double click as a second click"},
                          {"TWinControl.OnEnter", "a navigator takes no focus"},
                          {"TWinControl.OnExit", "a navigator takes no focus"},
                          {"TWinControl.OnKeyDown", "a navigator takes no focus"},
                          {"TWinControl.OnKeyUp", "a navigator takes no focus"},
                          {"TWinControl.OnKeyPress", "a navigator takes no focus"},
                          {"TcxControl.OnFocusChanged", "a navigator takes no focus"},
                          {"TControl.OnMouseWheel", wheelToFocus},
                          {"TCustomControl.OnPaint", drawsItself}}});
    kinds.back().ways["TcxCustomNavigatorButtons.OnButtonClick"] = {Act("a click on a button", [](EveryEvent& t, Subject& s) { t.ClickAt(s); })};
    kinds.back().ways["TcxNavigatorButton.OnClick"] = {Act("a click on that button", [](EveryEvent& t, Subject& s) { t.ClickAt(s); })};
    kinds.back().ways["TMenuItem.OnClick"] = {Act("its popup menu's item, taken after a right click", [](EveryEvent& t, Subject& s) {
        t.ClickAt(s, Qt::RightButton);
    })};
    return kinds;
}

} // namespace lifetime
