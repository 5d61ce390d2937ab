// Which class declares which event, and the reading of the headers that this list is checked
// against.
#include "tests/toolkit/lifetime/EveryEvent.h"

#include "toolkit/controls/cxControlsListBox.h"
#include "toolkit/controls/cxScrollBar.h"
#include "toolkit/editors/cxButtons.h"
#include "toolkit/editors/cxGroupBox.h"
#include "toolkit/grid/cxFilterControl.h"
#include "toolkit/grid/cxVGridStyles.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace lifetime {

const std::vector<EventInfo>& ControlEvents()
{
    static const std::vector<EventInfo> events = {
        // platform/vcl
        LIFETIME_EVENT(TControl, OnDragOver),
        LIFETIME_EVENT(TControl, OnDragDrop),
        LIFETIME_EVENT(TControl, OnStartDrag),
        LIFETIME_EVENT(TControl, OnEndDrag),
        LIFETIME_EVENT(TControl, OnClick),
        LIFETIME_EVENT(TControl, OnDblClick),
        LIFETIME_EVENT(TControl, OnResize),
        LIFETIME_EVENT(TControl, OnMouseEnter),
        LIFETIME_EVENT(TControl, OnMouseLeave),
        LIFETIME_EVENT(TControl, OnMouseDown),
        LIFETIME_EVENT(TControl, OnMouseUp),
        LIFETIME_EVENT(TControl, OnMouseMove),
        LIFETIME_EVENT(TControl, OnContextPopup),
        LIFETIME_EVENT(TControl, OnMouseWheel),
        LIFETIME_EVENT(TWinControl, OnEnter),
        LIFETIME_EVENT(TWinControl, OnExit),
        LIFETIME_EVENT(TWinControl, OnKeyDown),
        LIFETIME_EVENT(TWinControl, OnKeyUp),
        LIFETIME_EVENT(TWinControl, OnKeyPress),
        LIFETIME_EVENT(TCustomControl, OnPaint),
        LIFETIME_EVENT(TCustomForm, OnShow),
        LIFETIME_EVENT(TCustomForm, OnHide),
        LIFETIME_EVENT(TCustomForm, OnActivate),
        LIFETIME_EVENT(TCustomForm, OnDeactivate),
        LIFETIME_EVENT(TCustomForm, OnDestroy),
        LIFETIME_EVENT(TCustomForm, OnClose),
        LIFETIME_EVENT(TCustomForm, OnCloseQuery),
        LIFETIME_EVENT(TCustomListBox, OnDrawItem),
        LIFETIME_EVENT(TCustomListBox, OnMeasureItem),
        LIFETIME_EVENT(TCustomListBox, OnDataFind),
        LIFETIME_EVENT(TCustomListBox, OnScrolled),
        LIFETIME_EVENT(TCustomEdit, OnChange),
        LIFETIME_EVENT(TMenuItem, OnClick),
        LIFETIME_EVENT(TPopupMenu, OnPopup),
        LIFETIME_EVENT(TBasicAction, OnExecute),
        // toolkit/controls
        LIFETIME_EVENT(TcxControl, OnFocusChanged),
        LIFETIME_EVENT(TcxScrollBar, OnChange),
        LIFETIME_EVENT(TcxScrollBar, OnScroll),
        // toolkit/editors
        LIFETIME_EVENT(TcxCustomEditProperties, OnButtonClick),
        LIFETIME_EVENT(TcxCustomEditProperties, OnChange),
        LIFETIME_EVENT(TcxCustomEditProperties, OnPopupClosed),
        LIFETIME_EVENT(TcxCustomEditProperties, OnEditValueChanged),
        LIFETIME_EVENT(TcxCustomEditProperties, OnValidate),
        LIFETIME_EVENT(TcxCustomEdit, OnAfterKeyDown),
        LIFETIME_EVENT(TcxCustomEdit, OnEditing),
        LIFETIME_EVENT(TcxCustomEdit, OnPostEditValue),
        LIFETIME_EVENT(TcxCustomTextEditProperties, OnNewLookupDisplayText),
        LIFETIME_EVENT(TcxCustomSpinEditProperties, OnGetValue),
        LIFETIME_EVENT(TcxCustomDropDownEditProperties, OnCloseQuery),
        LIFETIME_EVENT(TcxCustomDropDownEditProperties, OnCloseUp),
        LIFETIME_EVENT(TcxCustomDropDownEditProperties, OnInitPopup),
        LIFETIME_EVENT(TcxCustomDropDownEditProperties, OnPopup),
        LIFETIME_EVENT(TcxCustomDropDownEditProperties, OnPopupFinalized),
        LIFETIME_EVENT(TcxCustomDropDownEdit, OnClosePopup),
        LIFETIME_EVENT(TcxCustomComboBoxProperties, OnDrawItem),
        LIFETIME_EVENT(TcxCustomComboBoxProperties, OnMeasureItem),
        LIFETIME_EVENT(TcxCustomMRUEditProperties, OnButtonClick),
        LIFETIME_EVENT(TcxCustomMRUEditProperties, OnDeleteLookupItem),
        LIFETIME_EVENT(TcxCustomBlobEditProperties, OnAssignPicture),
        LIFETIME_EVENT(TcxCustomBlobEditProperties, OnGetGraphicClass),
        LIFETIME_EVENT(TcxCustomBlobEdit, OnGetGraphicClass),
        LIFETIME_EVENT(TcxCustomImageProperties, OnAssignPicture),
        LIFETIME_EVENT(TcxCustomImageProperties, OnCustomClick),
        LIFETIME_EVENT(TcxCustomImageProperties, OnGetGraphicClass),
        LIFETIME_EVENT(TcxCustomImage, OnGetGraphicClass),
        LIFETIME_EVENT(TcxCustomHyperLinkEditProperties, OnStartClick),
        LIFETIME_EVENT(TcxCustomHyperLinkEdit, OnOpenFailed),
        LIFETIME_EVENT(TcxCustomGroupBox, OnCustomDraw),
        LIFETIME_EVENT(TcxCustomButton, OnDropDownMenuPopup),
        LIFETIME_EVENT(TcxCustomButton, OnGetDrawParams),
        LIFETIME_EVENT_SET(TcxNavigatorButton, OnClick),
        LIFETIME_EVENT_SET(TcxCustomNavigatorButtons, OnButtonClick),
        // toolkit/grid
        LIFETIME_EVENT(TcxEditingControl, OnInitEdit),
        LIFETIME_EVENT(TcxEditingControl, OnEditChanged),
        LIFETIME_EVENT(TcxEditingControl, OnItemEdited),
        LIFETIME_EVENT(TcxEditingControl, OnItemEditing),
        LIFETIME_EVENT(TcxEditingControl, OnItemEditValueChanged),
        LIFETIME_EVENT(TcxEditingControl, OnCustomDrawCell),
        LIFETIME_EVENT(TcxCustomInplaceEditContainer, OnGetEditProperties),
        LIFETIME_EVENT(TcxCustomInplaceEditContainer, OnGetEditingProperties),
        LIFETIME_EVENT(TcxCustomEditorRowProperties, OnGetDisplayText),
        LIFETIME_EVENT(TcxCustomVerticalGrid, OnCustomizationFormVisibleChanged),
        LIFETIME_EVENT(TcxCustomVerticalGrid, OnLayoutChanged),
        LIFETIME_EVENT(TcxCustomVerticalGrid, OnTopRowIndexChanged),
        LIFETIME_EVENT(TcxCustomVerticalGrid, OnLeftVisibleBandIndexChanged),
        LIFETIME_EVENT(TcxCustomVerticalGrid, OnItemChanged),
        LIFETIME_EVENT(TcxCustomVerticalGrid, OnEdited),
        LIFETIME_EVENT(TcxCustomVerticalGrid, OnEditing),
        LIFETIME_EVENT(TcxCustomVerticalGrid, OnEditValueChanged),
        LIFETIME_EVENT(TcxCustomVerticalGrid, OnDrawBackground),
        LIFETIME_EVENT(TcxCustomVerticalGrid, OnDrawRowHeader),
        LIFETIME_EVENT(TcxCustomVerticalGrid, OnDrawValue),
        LIFETIME_EVENT(TcxVerticalGridStyles, OnGetCategoryStyle),
        LIFETIME_EVENT(TcxVerticalGridStyles, OnGetHeaderStyle),
        LIFETIME_EVENT(TcxVerticalGridStyles, OnGetContentStyle),
        LIFETIME_EVENT(TcxVirtualVerticalGrid, OnFilterControlDialogShow),
        LIFETIME_EVENT(TcxVirtualVerticalGrid, OnFocusedRecordChanged),
        LIFETIME_EVENT(TcxVirtualVerticalGrid, OnLeftVisibleRecordIndexChanged),
        LIFETIME_EVENT_SET(TcxVirtualVerticalGrid, OnFilterRecord),
        LIFETIME_EVENT(TcxCustomFilterControl, OnApplyFilter),
    };
    return events;
}

std::vector<std::pair<std::size_t, const EventInfo*>> EventsOf(const Subject& s)
{
    std::vector<std::pair<std::size_t, const EventInfo*>> events;
    for (std::size_t i = 0; i < s.holders.size(); ++i)
        for (const rtl::TClassMeta* meta = &s.holders[i].object->ClassType(); meta && meta != s.holders[i].upTo;
             meta = meta->ClassParent())
            for (const EventInfo& e : ControlEvents())
                if (e.declaredBy == meta)
                    events.emplace_back(i, &e);
    return events;
}

bool Matches(const std::string& row, const std::string& texts)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = texts.find('|', start);
        const std::string text = texts.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!text.empty() && row.find(text) != std::string::npos)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

const std::map<std::string, std::string>& OtherEvents()
{
    static const std::string application = "the application's, not a control's";
    static const std::string own =
        "the control's own wiring: the control sets this handler on a part of its own, a host "
        "never does (setting it would cut the control off from its part)";
    static const std::string viewInfo =
        "a view info's painting hook, set by the editor on a view info it makes anew at every "
        "calculation; a host has no hold on that object";
    static const std::map<std::string, std::string> events = {
        {"TApplication.OnActivate", application},
        {"TApplication.OnDeactivate", application},
        {"TApplication.OnException", application},
        {"TApplication.OnIdle", application},
        {"TApplication.OnShowHint", application},
        {"TBasicAction.OnUpdate", "nothing in the project asks an action to update (no idle updating)"},
        {"TBasicActionLink.OnChange", own},
        {"TChangeLink.OnChange", own},
        {"TCustomImageList.OnChange", "an image list is a component of its own, changed by code, not by a user"},
        {"TGraphicsObject.OnChange", own},
        {"TPicture.OnChange", own},
        {"TTimer.OnTimer", "a timer is a component of its own, not a control"},
        {"TcxTimer.OnTimer", "a timer is a component of its own, not a control"},
        {"TcxDesignController.OnDesignerModified", "design time only"},
        {"TcxStyleController.OnStyleChanged", "a style controller is a component of its own, changed by code"},
        {"TcxDefaultEditStyleController.OnStyleChanged", "the editors' shared default style controller, changed by code"},
        {"TcxContainerStyle.OnChanged", own},
        {"TcxContainerStyles.OnChanged", own},
        {"TcxCustomPopupWindow.OnClosed", own},
        {"TcxCustomPopupWindow.OnClosing", own},
        {"TcxCustomPopupWindow.OnShowed", own},
        {"TcxCustomPopupWindow.OnShowing", own},
        {"TcxButtonGlyph.OnChange", own},
        {"TcxEditButtons.OnChange", own},
        {"TcxEditAlignment.OnChanged", own},
        {"TcxCustomEditProperties.OnPropertiesChanged", own},
        {"TcxCustomCalculator.OnButtonClick", own + " (the calculator editor's popup calculator)"},
        {"TcxCustomCalculator.OnDisplayChange", own + " (the calculator editor's popup calculator)"},
        {"TcxCustomCalculator.OnHidePopup", own + " (the calculator editor's popup calculator)"},
        {"TcxCustomCalculator.OnResult", own + " (the calculator editor's popup calculator)"},
        {"TcxCustomCalendar.OnDateTimeChanged", own + " (the date editor's popup calendar)"},
        {"TcxPopupCalendar.OnHidePopup", own + " (the date editor's popup calendar)"},
        {"TcxCustomEditListBox.OnSelectItem", own + " (a drop-down editor's list)"},
        {"TcxCustomTextEditLookupData.OnCurrentKeyChanged", own + " (a text editor's lookup data)"},
        {"TcxCustomTextEditLookupData.OnSelectItem", own + " (a text editor's lookup data)"},
        {"TcxCustomInnerTextEdit.OnSelChange", own + " (a text editor's inner field)"},
        {"TcxCustomInnerMemo.OnSelChange", own + " (a memo's inner field)"},
        {"TcxInnerTextEditAdapter.OnChange", own + " (a text editor's inner field)"},
        {"TcxInnerTextEditAdapter.OnSelChange", own + " (a text editor's inner field)"},
        {"IcxCustomInnerEdit.OnChange", own + " (the inner field's interface)"},
        {"IcxInnerTextEdit.OnSelChange", own + " (the inner field's interface)"},
        {"TcxRegExpr.OnSymbolDelete", own + " (the mask editor's expression)"},
        {"TcxRegExpr.OnSymbolUpdate", own + " (the mask editor's expression)"},
        {"TcxCustomEditPopupWindowViewInfo.OnCustomDrawBorder", viewInfo},
        {"TcxCustomEditViewData.OnGetDefaultButtonWidth", viewInfo},
        {"TcxCustomEditViewData.OnGetDisplayText", viewInfo},
        {"TcxCustomEditViewInfo.OnDrawBackground", viewInfo},
        {"TcxCustomEditViewInfo.OnDrawButton", viewInfo},
        {"TcxCustomEditViewInfo.OnDrawButtonBackground", viewInfo},
        {"TcxCustomEditViewInfo.OnDrawButtonBorder", viewInfo},
        {"TcxCustomEditViewInfo.OnGetButtonState", viewInfo},
        {"TcxCustomEditViewInfo.OnPaint", viewInfo},
    };
    return events;
}

namespace {

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Trim(const std::string& s)
{
    const auto a = s.find_first_not_of(" \t\r");
    const auto b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The word after "class " or "struct " at the start of a line that opens a class body (not a
// forward declaration), else empty.
std::string ClassOpened(const std::string& code)
{
    std::string s = Trim(code);
    if (s.rfind("template", 0) == 0) {
        const auto close = s.find('>');
        if (close == std::string::npos)
            return {};
        s = Trim(s.substr(close + 1));
    }
    for (const char* word : {"class ", "struct "}) {
        if (s.rfind(word, 0) != 0)
            continue;
        if (!s.empty() && s.back() == ';')
            return {};
        std::string name;
        for (std::size_t i = std::strlen(word); i < s.size() && IsWordChar(s[i]); ++i)
            name += s[i];
        return name;
    }
    return {};
}

bool IsEventName(const std::string& w)
{
    return w.size() > 2 && w[0] == 'O' && w[1] == 'n' && std::isupper(static_cast<unsigned char>(w[2])) &&
           std::all_of(w.begin(), w.end(), IsWordChar);
}

// The events a member line declares: "Type OnA;" or "Type OnA, OnB;" (no initialiser), the
// last line "OnA;" of a declaration whose long type went on the lines before, or a setter
// "void SetOnA(".
std::vector<std::string> EventsOf(const std::string& code)
{
    std::vector<std::string> out;
    const std::string s = Trim(code);
    if (const auto set = s.find("void SetOn"); set != std::string::npos && (set == 0 || s[set - 1] == ' ')) {
        std::string name;
        for (std::size_t i = set + 8; i < s.size() && IsWordChar(s[i]); ++i)
            name += s[i];
        if (IsEventName(name) && s.find('(', set) == set + 8 + name.size())
            out.push_back(name);
        return out;
    }
    if (s.empty() || s.back() != ';' || s.find('=') != std::string::npos)
        return out;
    // The names from the end back: words separated by commas, before them the type.
    std::string rest = Trim(s.substr(0, s.size() - 1));
    std::vector<std::string> names;
    for (;;) {
        std::size_t i = rest.size();
        while (i > 0 && IsWordChar(rest[i - 1]))
            --i;
        const std::string word = rest.substr(i);
        if (!IsEventName(word))
            return out;
        names.push_back(word);
        rest = Trim(rest.substr(0, i));
        if (!rest.empty() && rest.back() == ',') {
            rest = Trim(rest.substr(0, rest.size() - 1));
            continue;
        }
        break;
    }
    // Names with no type before them end a declaration begun above (a member line, not a
    // statement: only the class's own level is read).
    if (rest == "bool" || rest == "int" || rest == "return")
        return out;
    out.assign(names.rbegin(), names.rend());
    return out;
}

void Scan(const std::filesystem::path& file, std::set<std::string>& found)
{
    std::ifstream in(file);
    std::string line;
    struct Open {
        std::string name;
        int depth;
    };
    std::vector<Open> open;
    std::string pending;
    int depth = 0;
    while (std::getline(in, line)) {
        const std::string code = line.substr(0, line.find("//"));
        if (const std::string name = ClassOpened(code); !name.empty())
            pending = name;
        const int at = depth;
        for (char c : code) {
            if (c == '{') {
                ++depth;
                if (!pending.empty()) {
                    open.push_back({pending, depth});
                    pending.clear();
                }
            } else if (c == '}') {
                if (!open.empty() && open.back().depth == depth)
                    open.pop_back();
                --depth;
            }
        }
        if (open.empty() || open.back().depth != at)
            continue;
        for (const std::string& e : EventsOf(code))
            found.insert(open.back().name + "." + e);
    }
}

} // namespace

std::set<std::string> EventsInHeaders()
{
    const std::filesystem::path root = std::filesystem::path(AMMERLIN_TESTS_DIR).parent_path();
    std::set<std::string> found;
    for (const char* folder : {"platform/vcl", "toolkit/controls", "toolkit/editors", "toolkit/grid"})
        for (const auto& entry : std::filesystem::directory_iterator(root / folder))
            if (entry.path().extension() == ".h")
                Scan(entry.path(), found);
    return found;
}

} // namespace lifetime
