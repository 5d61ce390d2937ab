// The table's kinds of the platform layer and of the control layer.
#include "tests/toolkit/lifetime/EveryEvent.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ListBox.h"
#include "toolkit/controls/cxControlsListBox.h"
#include "toolkit/controls/cxScrollBar.h"

namespace lifetime {

namespace {

template <class C>
C* Put(C* c, TWinControl* parent, TRect r)
{
    c->SetParent(parent);
    c->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    return c;
}

Subject Single(TControl* c) { return Subject(c, {Holder(c)}); }

// The list boxes: thirty items, so that the bars show.
void Fill(TCustomListBox* list)
{
    for (int i = 0; i < 30; ++i)
        list->Items()->Add("项目 " + std::to_string(i));
}

// The down arrow of a list box's vertical bar.
TPoint DownArrow(TCustomListBox* list)
{
    const TListBoxScrollBar bar = list->ScrollBarState(sbVertical);
    return {(bar.Rect.Left + bar.Rect.Right) / 2, bar.Rect.Bottom - 4};
}

// The ways a list box fires its own events; `arrow` finds its vertical bar's down arrow (the
// control and the point in it).
std::map<std::string, Ways> ListBoxWays(std::function<TCustomListBox*(Subject&)> list,
                                        std::function<std::pair<TControl*, TPoint>(Subject&)> arrow)
{
    return {
        {"TCustomListBox.OnScrolled",
         {Act("its bar's down arrow held (freed on the first repeat)",
              [arrow](EveryEvent& t, Subject& s) {
                  const auto [c, p] = arrow(s);
                  t.HoldAt(c, p);
              },
              2),
          Act("its bar's down arrow clicked", [arrow](EveryEvent& t, Subject& s) {
              const auto [c, p] = arrow(s);
              t.ClickAt(c, p);
          }),
          Act("the wheel", [list](EveryEvent& t, Subject& s) {
              t.FocusSubject(s);
              t.WheelAt(list(s), {20, 20});
          })}},
        {"TCustomListBox.OnDrawItem", {Act("a repaint of an owner-drawn list", [list](EveryEvent& t, Subject& s) {
             list(s)->SetStyle(lbOwnerDrawFixed);
             t.Expose();
         })}},
        // No user action measures items: the host's change of the style or the items does.
        {"TCustomListBox.OnMeasureItem", {Act("the host making the rows variable (the items are measured)", [list](EveryEvent& t, Subject& s) {
             list(s)->SetStyle(lbOwnerDrawVariable);
             t.Expose();
         })}},
        {"TCustomListBox.OnDataFind", {Act("a typed letter searched in a virtual list", [list](EveryEvent& t, Subject& s) {
             TCustomListBox* l = list(s);
             l->SetStyle(lbVirtual);
             l->SetCount(30);
             t.FocusSubject(s);
             t.Type(QStringLiteral("b"));
         })}},
        {"TControl.OnClick",
         {Act("a press on an item", [list](EveryEvent& t, Subject& s) { t.ClickAt(list(s), {30, 12}); }),
          Act("Down", [](EveryEvent& t, Subject& s) {
              t.FocusSubject(s);
              t.Key(Qt::Key_Down);
          })}},
    };
}

// A button, check box or radio button: a double click is two clicks.
const char* const twoClicks = "a button takes a double click as a second click (no double-click style)";


} // namespace

std::vector<Kind> PlatformKinds()
{
    std::vector<Kind> kinds;
    kinds.push_back({"button", [](EveryEvent& t) {
                         auto* b = Put(new TButton(t.Form()), t.Form(), {10, 10, 100, 35});
                         b->SetCaption("确定");
                         return Single(b);
                     },
                     {{"TWinControl.OnKeyPress", {Act("a typed character", [](EveryEvent& t, Subject& s) {
                           t.FocusSubject(s);
                           t.Type(QStringLiteral("a"));
                       })}},
                      {"TControl.OnClick", {Act("a click", [](EveryEvent& t, Subject& s) { t.ClickAt(s); }),
                                            Act("the space bar", [](EveryEvent& t, Subject& s) {
                                                t.FocusSubject(s);
                                                t.Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                                            })}}},
                     {{"TControl.OnDblClick", twoClicks}, {"TCustomControl.OnPaint", drawsItself}}});
    kinds.push_back({"check box", [](EveryEvent& t) {
                         auto* b = Put(new TCheckBox(t.Form()), t.Form(), {10, 10, 140, 27});
                         b->SetCaption("选中");
                         Subject s = Single(b);
                         s.point = {8, 8};
                         return s;
                     },
                     {},
                     {{"TControl.OnDblClick", twoClicks}, {"TCustomControl.OnPaint", drawsItself}}});
    kinds.push_back({"radio button", [](EveryEvent& t) {
                         auto* b = Put(new TRadioButton(t.Form()), t.Form(), {10, 10, 140, 27});
                         b->SetCaption("单选");
                         Subject s = Single(b);
                         s.point = {8, 8};
                         return s;
                     },
                     {},
                     {{"TControl.OnDblClick", twoClicks}, {"TCustomControl.OnPaint", drawsItself}}});
    kinds.push_back({"edit", [](EveryEvent& t) { return Single(Put(new TEdit(t.Form()), t.Form(), {10, 10, 200, 34})); },
                     {{"TCustomEdit.OnChange",
                       {Act("a typed character", [](EveryEvent& t, Subject& s) {
                            t.FocusSubject(s);
                            t.Type(QStringLiteral("a"));
                        }),
                        Act("an input-method commit", [](EveryEvent& t, Subject& s) {
                            t.FocusSubject(s);
                            t.Commit(QStringLiteral("电表"));
                        })}}},
                     {}});
    kinds.push_back({"memo", [](EveryEvent& t) { return Single(Put(new TMemo(t.Form()), t.Form(), {10, 10, 200, 90})); },
                     {{"TCustomEdit.OnChange",
                       {Act("a typed character", [](EveryEvent& t, Subject& s) {
                            t.FocusSubject(s);
                            t.Type(QStringLiteral("a"));
                        }),
                        Act("Enter", [](EveryEvent& t, Subject& s) {
                            t.FocusSubject(s);
                            t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                        })}}},
                     {{"TControl.OnMouseWheel", "the memo scrolls its lines on the wheel without asking OnMouseWheel"}}});
    kinds.push_back({"label", [](EveryEvent& t) {
                         auto* l = Put(new TLabel(t.Form()), t.Form(), {10, 10, 120, 24});
                         l->SetCaption("标签");
                         return Single(l);
                     },
                     {},
                     {{"TControl.OnMouseWheel", wheelToFocus},
                      // The platform turns a right click into a context-menu request for windows
                      // only; a label (no window) never gets one, so its menu never shows.
                      {"TControl.OnContextPopup", "a right click on a control without a window makes no context-menu request"},
                      {"TPopupMenu.OnPopup", "a right click on a control without a window makes no context-menu request"},
                      {"TMenuItem.OnClick", "a right click on a control without a window makes no context-menu request"}}});
    kinds.push_back({"panel", [](EveryEvent& t) { return Single(Put(new TPanel(t.Form()), t.Form(), {10, 10, 200, 120})); },
                     {{"TMenuItem.OnClick", {Act("its popup menu's item, taken after a right click", [](EveryEvent& t, Subject& s) {
                           t.ClickAt(s, Qt::RightButton);
                       })}}},
                     {{"TCustomControl.OnPaint", drawsItself},
                      {"TWinControl.OnEnter", noFocus},
                      {"TWinControl.OnExit", noFocus},
                      {"TWinControl.OnKeyDown", noFocus},
                      {"TWinControl.OnKeyUp", noFocus},
                      {"TWinControl.OnKeyPress", noFocus},
                      {"TControl.OnMouseWheel", wheelToFocus}}});
    {
        Kind list{"list box", [](EveryEvent& t) {
                      auto* l = Put(new TListBox(t.Form()), t.Form(), {10, 10, 170, 130});
                      Fill(l);
                      Subject s = Single(l);
                      s.point = {30, 12};
                      return s;
                  },
                  ListBoxWays([](Subject& s) { return static_cast<TCustomListBox*>(s.control); },
                              [](Subject& s) {
                                  auto* l = static_cast<TCustomListBox*>(s.control);
                                  return std::pair<TControl*, TPoint>{l, DownArrow(l)};
                              }),
                  {}};
        // The platform list box itself searches no typed text through OnDataFind (the toolkit's
        // inner list box does), and it reports no double click.
        list.ways.erase("TCustomListBox.OnDataFind");
        list.notFired = {{"TCustomListBox.OnDataFind", "the platform list box asks it nowhere; the toolkit's inner list box does"},
                         {"TControl.OnDblClick", "the platform list box has no click events style: it reports no double click"}};
        kinds.push_back(list);
        list.name = "customize list box";
        list.build = [](EveryEvent& t) {
            auto* l = Put(new cx::TcxCustomizeListBox(t.Form()), t.Form(), {10, 10, 170, 130});
            Fill(l);
            Subject s = Single(l);
            s.point = {30, 12};
            return s;
        };
        kinds.push_back(list);
    }
    kinds.push_back(
        {"form",
         [](EveryEvent& t) {
             auto* f = new TForm(t.Form());
             f->SetBounds(560, 100, 300, 200);
             EXPECT_TRUE(Activate(f));
             Subject s = Single(f);
             s.point = {150, 100};
             s.focus = [](EveryEvent&, Subject& s) {
                 EXPECT_TRUE(Activate(static_cast<TForm*>(s.control)));
             };
             return s;
         },
         {{"TCustomForm.OnShow", {Act("shown again by a button's click", [](EveryEvent& t, Subject& s) {
               auto* f = static_cast<TForm*>(s.control);
               f->SetVisible(false);
               auto* b = Put(new TButton(t.Form()), t.Form(), {10, 10, 100, 35});
               b->OnClick = [f](TObject*) { f->Show(); };
               t.ClickAt(b, {20, 10});
           })}},
          {"TCustomForm.OnHide", {Act("closed by the window system", [](EveryEvent& t, Subject& s) {
               static_cast<TForm*>(s.control)->Peer()->close();
               t.Spin();
           })}},
          {"TCustomForm.OnClose", {Act("closed by the window system", [](EveryEvent& t, Subject& s) {
               static_cast<TForm*>(s.control)->Peer()->close();
               t.Spin();
           })}},
          {"TCustomForm.OnCloseQuery", {Act("closed by the window system", [](EveryEvent& t, Subject& s) {
               static_cast<TForm*>(s.control)->Peer()->close();
               t.Spin();
           })}},
          {"TCustomForm.OnActivate", {Act("activated after the main form", [](EveryEvent& t, Subject& s) {
               EXPECT_TRUE(Activate(t.Form()));
               auto* f = static_cast<TForm*>(s.control);
               f->Peer()->activateWindow();
               t.WaitFor([f] { return f->Active(); });
           })}},
          {"TCustomForm.OnDeactivate", {Act("the main form activated", [](EveryEvent& t, Subject&) {
               EXPECT_TRUE(Activate(t.Form()));
           })}}},
         {{"TCustomForm.OnDestroy", "fired by the form's Free itself: freeing it again is a second free of one object"},
          {"TWinControl.OnEnter", "a form is the focus's container, not a field: entering is its fields' event"},
          {"TWinControl.OnExit", "a form is the focus's container, not a field: leaving is its fields' event"},
          {"TControl.OnDragOver", "a form is no drop target of its own fields here"},
          {"TControl.OnDragDrop", "a form is no drop target of its own fields here"}}});
    return kinds;
}

std::vector<Kind> ControlLayerKinds()
{
    const char* const barNoFocus = "a scroll bar takes no focus (it is not a tab stop and a press does not focus it)";
    std::vector<Kind> kinds;
    const auto line = [](cx::TcxScrollBar* bar) { return TPoint{bar->Width() - 5, 8}; };
    kinds.push_back({"scroll bar",
                     [](EveryEvent& t) {
                         auto* bar = Put(new cx::TcxScrollBar(t.Form()), t.Form(), {10, 10, 210, 27});
                         return Single(bar);
                     },
                     {{"TcxScrollBar.OnScroll",
                       {Act("a click on its line arrow",
                            [line](EveryEvent& t, Subject& s) {
                                auto* bar = static_cast<cx::TcxScrollBar*>(s.control);
                                t.ClickAt(bar, line(bar));
                            }),
                        Act("its line arrow held (freed on a repeat)",
                            [line](EveryEvent& t, Subject& s) {
                                auto* bar = static_cast<cx::TcxScrollBar*>(s.control);
                                t.HoldAt(bar, line(bar));
                            },
                            3)}},
                      {"TcxScrollBar.OnChange",
                       {Act("a click on its page area", [](EveryEvent& t, Subject& s) { t.ClickAt(s.control, {s.control->Width() - 30, 8}); })}}},
                     {{"TWinControl.OnEnter", barNoFocus},
                      {"TWinControl.OnExit", barNoFocus},
                      {"TWinControl.OnKeyDown", barNoFocus},
                      {"TWinControl.OnKeyUp", barNoFocus},
                      {"TWinControl.OnKeyPress", barNoFocus},
                      {"TControl.OnMouseWheel", "the wheel goes to the focused control, and a scroll bar takes no focus"},
                      {"TBasicAction.OnExecute", "a press on a scroll bar scrolls; it has no click to run an action"},
                      {"TControl.OnClick", "a press on a scroll bar scrolls; it has no click events"},
                      {"TControl.OnDblClick", "a press on a scroll bar scrolls; it has no click events"},
                      {"TCustomControl.OnPaint", drawsItself}}});
    kinds.back().ways["TMenuItem.OnClick"] = {Act("its popup menu's item, taken after a right click", [](EveryEvent& t, Subject& s) {
        t.ClickAt(s, Qt::RightButton);
    })};
    {
        // The container with an inner list box: the list box's events reach the container's
        // handlers, and its own list events are the container's too.
        Kind k{"container with an inner list box",
               [](EveryEvent& t) {
                   auto* container = Put(new cx::TcxContainer(t.Form()), t.Form(), {10, 10, 170, 130});
                   auto* list = new cx::TcxCustomInnerListBox(container);
                   list->SetBounds(0, 0, 170, 130);
                   list->SetParent(container);
                   list->SetContainer(container);
                   Fill(list);
                   Subject s(container, {Holder(container), Holder(list, &TCustomControl::StaticClass())});
                   s.target = list;
                   s.point = {30, 12};
                   return s;
               },
               // The inner list box scrolls by the toolkit's bars, which it places beside itself.
               ListBoxWays([](Subject& s) { return static_cast<TCustomListBox*>(s.target); },
                           [](Subject& s) {
                               cx::TcxScrollBar* bar = static_cast<cx::TcxCustomInnerListBox*>(s.target)->VScrollBar();
                               return std::pair<TControl*, TPoint>{bar, {bar->Width() / 2, bar->Height() - 5}};
                           }),
               {}};
        k.notFired["TCustomControl.OnPaint"] = drawsItself;
        k.notFired["TControl.OnContextPopup"] = "the inner list box shows the container's menu without asking the container's OnContextPopup";
        k.ways["TCustomListBox.OnScrolled"].erase(k.ways["TCustomListBox.OnScrolled"].begin(), k.ways["TCustomListBox.OnScrolled"].begin() + 2);
        k.notFired["TControl.OnDblClick"] = "its inner list box reports no double click";
        k.notFired["TControl.OnStartDrag"] = "the container has no area of its own outside its list box; a drag starts by the list box's drag mode";
        k.notFired["TControl.OnEndDrag"] = "the container has no area of its own outside its list box; a drag starts by the list box's drag mode";
        k.ways["TWinControl.OnKeyDown"] = {Act("Down in the inner list", [](EveryEvent& t, Subject& s) {
            t.FocusSubject(s);
            t.Key(Qt::Key_Down);
        })};
        kinds.push_back(k);
    }
    return kinds;
}

} // namespace lifetime
