// The roads by which a control stops showing while the user holds the mouse on it, for tests of
// what the mouse mode does then: each road's act takes the control off the screen, its undo puts
// it back for the next road. The control stands on `panel` on `form`; `hidden` is a panel of the
// form that is not shown.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include <functional>
#include <vector>

namespace offthescreen {

struct Road {
    const char* name;
    std::function<void(TControl* c, TPanel* panel, TPanel* hidden, TForm* form)> act;
    std::function<void(TControl* c, TPanel* panel, TForm* form)> undo;
};

// It, or what it stands on, hidden.
inline const std::vector<Road>& RoadsHiding()
{
    static const std::vector<Road> roads = {
        {"it is hidden", [](TControl* c, TPanel*, TPanel*, TForm*) { c->SetVisible(false); },
         [](TControl* c, TPanel*, TForm*) { c->SetVisible(true); }},
        {"its panel is hidden", [](TControl*, TPanel* p, TPanel*, TForm*) { p->SetVisible(false); },
         [](TControl*, TPanel* p, TForm*) { p->SetVisible(true); }},
        {"its form is hidden", [](TControl*, TPanel*, TPanel*, TForm* f) { f->Hide(); },
         [](TControl*, TPanel*, TForm* f) { f->Show(); }},
        {"its form closes", [](TControl*, TPanel*, TPanel*, TForm* f) { f->Close(); },
         [](TControl*, TPanel*, TForm* f) { f->Show(); }},
    };
    return roads;
}

// It, or what it stands on, taken out of the window or moved: its window goes with the capture,
// also when it moves onto another parent that shows.
inline const std::vector<Road>& RoadsOutOfTheWindow()
{
    static const std::vector<Road> roads = {
        {"it is taken out of its panel", [](TControl* c, TPanel*, TPanel*, TForm*) { c->SetParent(nullptr); },
         [](TControl* c, TPanel* p, TForm*) { c->SetParent(p); }},
        {"its panel is taken out of the form", [](TControl*, TPanel* p, TPanel*, TForm*) { p->SetParent(nullptr); },
         [](TControl*, TPanel* p, TForm* f) { p->SetParent(f); }},
        {"it is moved onto a panel that is not shown",
         [](TControl* c, TPanel*, TPanel* hidden, TForm*) { c->SetParent(hidden); },
         [](TControl* c, TPanel* p, TForm*) { c->SetParent(p); }},
        {"it is moved from its panel onto the form, both shown",
         [](TControl* c, TPanel*, TPanel*, TForm* f) { c->SetParent(f); },
         [](TControl* c, TPanel* p, TForm*) { c->SetParent(p); }},
    };
    return roads;
}

// Its window, or the window of what it stands on, made again while it stays where it is (the
// program changed a setting that needs a new window): the capture goes with the old window.
inline const std::vector<Road>& RoadsRemakingTheWindow()
{
    static const std::vector<Road> roads = {
        {"its window is made again",
         [](TControl* c, TPanel*, TPanel*, TForm*) {
             if (auto* w = dynamic_cast<TWinControl*>(c))
                 w->RecreateWnd();
         },
         [](TControl*, TPanel*, TForm*) {}},
        {"its panel's window is made again", [](TControl*, TPanel* p, TPanel*, TForm*) { p->RecreateWnd(); },
         [](TControl*, TPanel*, TForm*) {}},
    };
    return roads;
}

inline std::vector<Road> RoadsOffTheScreen()
{
    std::vector<Road> all = RoadsHiding();
    all.insert(all.end(), RoadsOutOfTheWindow().begin(), RoadsOutOfTheWindow().end());
    return all;
}

} // namespace offthescreen
