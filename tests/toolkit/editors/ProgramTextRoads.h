#pragma once
// The program's Text beside a user's paste, for the tables that compare them over editor kinds: a
// kind (how its editor is made, the value it starts from), the roads a text takes in (the
// program's Text on the shown form, on the focused editor, before the window is made, WM_SETTEXT;
// the user's Ctrl+V or another of the user's roads), and the value the editor holds once the text
// came by a road and the focus left.
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace programtext {

// A text with its line breaks and tabs written out, for a failure's message.
inline std::string Escaped(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
    return out;
}

struct Kind {
    const char* name;
    std::function<cx::TcxCustomTextEdit*(rtl::TComponent*)> make;
    rtl::Variant value;
};

inline const Kind& KindNamed(const std::vector<Kind>& kinds, const std::string& name)
{
    return *std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.name == name; });
}

enum Road { ByCtrlV, TextOnTheShownForm, TextOnTheFocusedEditor, TextBeforeAWindow, BySetTextMessage, ByUserRoad };
inline constexpr Road kProgramRoads[] = {TextOnTheShownForm, TextOnTheFocusedEditor, TextBeforeAWindow,
                                         BySetTextMessage};
inline const char* ProgramRoadName(Road road)
{
    const char* names[] = {"Ctrl+V", "Text on the shown form", "Text on the focused editor",
                           "Text before a window", "WM_SETTEXT", "a user's road"};
    return names[road];
}

// The value of what ValueBy answers, without what was raised or told on the way.
inline std::string ValueOnly(const std::string& seen)
{
    std::size_t cut = seen.size();
    for (const char* word : {", the road raised", ", the focus moving raised", ", told "})
        cut = std::min(cut, seen.find(word));
    return seen.substr(0, cut);
}

// Base: the fixture whose form the editors stand on (TextFamilyTest with the units of the kinds).
template <class Base>
class ProgramTextRoads : public Base {
protected:
    using Base::Base;

public:
    // The value the kind's editor holds when the text came by the road and the focus left (a memo
    // on a taller field); what a call raised and the word a user was told follow it.
    std::string ValueBy(const Kind& kind, const char* given, Road road,
                        TextInputTest::TextRoad userRoad = TextInputTest::ByPaste)
    {
        cx::TcxCustomTextEdit* e = kind.make(this->form);
        e->SetEditValue(kind.value);
        std::string raised;
        try {
            if (road == TextBeforeAWindow)
                e->SetText(given);
            this->Place(e, 10, dynamic_cast<cx::TcxMemo*>(e) ? 80 : 24);
            switch (road) {
            case ByCtrlV:
            case ByUserRoad:
                this->Focus(e);
                Base::Key(e, Qt::Key_A, Qt::ControlModifier);
                TextInputTest::Give(e, QString::fromUtf8(given), road == ByCtrlV ? TextInputTest::ByPaste : userRoad);
                break;
            case TextOnTheShownForm: e->SetText(given); break;
            case TextOnTheFocusedEditor:
                this->Focus(e);
                e->SetText(given);
                break;
            case TextBeforeAWindow: break;
            case BySetTextMessage: e->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(given)); break;
            }
        } catch (const std::exception& x) {
            raised = std::string(", the road raised \"") + x.what() + "\"";
        }
        try {
            this->Focus(e);
            this->Focus(this->other);
        } catch (const std::exception& x) {
            raised += std::string(", the focus moving raised \"") + x.what() + "\"";
        }
        std::string out = TextInputTest::ValueShown(e->EditValue()) + raised;
        if (!this->shown.empty())
            out += ", told " + this->shown[0];
        this->shown.clear();
        if (auto* dropDown = dynamic_cast<cx::TcxCustomDropDownEdit*>(e); dropDown && dropDown->DroppedDown())
            dropDown->SetDroppedDown(false);
        e->Free();
        return Escaped(out);
    }
};

} // namespace programtext
