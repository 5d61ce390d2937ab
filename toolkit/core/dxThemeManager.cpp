/*
 * Keeps a table of theme handles indexed by element kind, filled on demand by OpenTheme and
 * emptied when a handle is closed or the theme changes. The availability queries check the active
 * flag and the loaded library, and asking about a particular kind also opens its handle. A theme
 * change closes the handles, renews the flag and calls the registered notificators; later queries
 * then reopen what they need. Initialize must run after the library is bound, because that is when
 * it decides whether theme changes are acted on.
 */
#include "toolkit/core/dxThemeManager.h"

#include "platform/rtl/Unicode.h"
#include "platform/vcl/Alive.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <vector>

namespace cx {

namespace {

// Indexed by TdxThemedObjectType, so the order must match the enum: totButton (0) gives "Button",
// totWindow (24) gives "Window".
const std::array<std::u16string, dxThemedObjectTypeCount> defaultClassNames = {
    u"Button", u"Clock", u"ComboBox", u"Edit", u"ExplorerBar", u"Header", u"ListBox", u"ListView",
    u"Menu", u"Page", u"Progress", u"Rebar", u"ScrollBar", u"Spin", u"StartPanel", u"Status", u"Tab",
    u"TaskBand", u"TaskBar", u"ToolBar", u"ToolTip", u"TrackBar", u"TrayNotify", u"TreeView", u"Window"};

std::array<TdxThemeData, dxThemedObjectTypeCount> themes;
bool visualStylesActive = false;
bool receiverAlive = false;
std::vector<TdxThemeChangedNotificator*> notificators;
rtl::Event<void(const std::exception&)> exceptionHandler;
int initCount = 0;

std::u16string Upper(const std::u16string& s)
{
    std::u16string r = s;
    for (char16_t& c : r)
        c = char16_t(std::towupper(wint_t(c)));
    return r;
}

// The file-name part of a path, upper-cased.
std::u16string UpperFileName(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return Upper(slash == std::u16string::npos ? path : path.substr(slash + 1));
}

} // namespace

const std::u16string& dxThemeDefaultClassName(TdxThemedObjectType type) { return defaultClassNames[type]; }

const TdxThemeData& dxThemeData(TdxThemedObjectType type) { return themes[type]; }

bool VisualStylesActive() { return visualStylesActive; }

HTHEME OpenTheme(TdxThemedObjectType type, const std::u16string* className)
{
    // With no argument this picks the set overload, whose empty set opens nothing; the single-type
    // overload would call back into OpenTheme without end.
    if (!AreVisualStylesAvailable())
        return nullptr;
    TdxThemeData& data = themes[type];
    if (data.Theme) {
        // Names compare without regard to case, so "BUTTON" reuses a handle opened as "Button",
        // while a different name closes that handle first.
        if (!className || Upper(*className) == Upper(data.ClassName))
            return data.Theme;
        CloseTheme(type);
    }
    std::u16string name = className ? *className : data.ClassName;
    if (name.empty())
        name = defaultClassNames[type];
    data.Theme = OpenThemeData(0, name);
    // A failed open forgets the name too, so the next call without one falls back to the type's
    // default.
    data.ClassName = data.Theme ? name : std::u16string();
    return data.Theme;
}

HRESULT CloseTheme(TdxThemedObjectType type)
{
    if (!AreVisualStylesAvailable())
        return S_FALSE;
    TdxThemeData& data = themes[type];
    if (!data.Theme)
        return S_OK;
    const HRESULT result = CloseThemeData(data.Theme);
    data.Theme = nullptr;
    data.ClassName.clear();
    return result;
}

void CloseAllThemes()
{
    // Calls the library directly because CloseTheme does nothing once visualStylesActive is false,
    // as it already is when Finalize gets here.
    for (TdxThemeData& data : themes)
        if (data.Theme) {
            CloseThemeData(data.Theme);
            data.Theme = nullptr;
        }
}

bool AreVisualStylesAvailable(TdxThemedObjectType type)
{
    return visualStylesActive && IsThemeLibraryLoaded() && OpenTheme(type) != nullptr;
}

bool AreVisualStylesAvailable(TdxThemedObjectTypes types)
{
    if (!visualStylesActive || !IsThemeLibraryLoaded())
        return false;
    // Stops at the first type that fails to open; handles opened before it stay open. An empty set
    // skips the loop's opens and yields true.
    for (int t = 0; t < dxThemedObjectTypeCount; ++t)
        if (types.Contains(TdxThemedObjectType(t)) && !OpenTheme(TdxThemedObjectType(t)))
            return false;
    return true;
}

bool IsStandardTheme()
{
    if (!AreVisualStylesAvailable())
        return false;
    std::u16string fileName;
    if (GetCurrentThemeName(fileName, nullptr, nullptr) != S_OK)
        return false;
    // Only the file name counts: "Themes\Luna.msstyles" becomes "LUNA.MSSTYLES" and matches.
    const std::u16string name = UpperFileName(fileName);
    return name == u"LUNA.MSSTYLES" || name == u"ROYALE.MSSTYLES";
}

TdxThemeChangedNotificator::TdxThemeChangedNotificator()
{
    if (IsThemeLibraryLoaded())
        notificators.push_back(this);
}

TdxThemeChangedNotificator::~TdxThemeChangedNotificator()
{
    std::erase(notificators, this);
}

void dxThemeManagerThemeChanged()
{
    if (!receiverAlive)
        return;
    try {
        CloseAllThemes();
        visualStylesActive = IsThemeActive();
        // A notificator may free itself or others: walk a copy and skip the departed.
        const std::vector<TdxThemeChangedNotificator*> list = notificators;
        // Notificators added during the round are not in the copy, so they first hear of the next
        // change.
        for (TdxThemeChangedNotificator* n : list)
            if (std::find(notificators.begin(), notificators.end(), n) != notificators.end())
                (void)vcl::Fire(n, n->OnThemeChanged);
    } catch (const std::exception& e) {
        if (exceptionHandler.Assigned())
            exceptionHandler(e);
    }
}

void dxSetThemeChangeExceptionHandler(rtl::Event<void(const std::exception&)> handler)
{
    exceptionHandler = std::move(handler);
}

namespace dxThemeManagerUnit {

void Initialize()
{
    if (initCount++ > 0)
        return;
    for (TdxThemeData& data : themes)
        data = {};
    visualStylesActive = false;
    if (IsThemeLibraryLoaded()) {
        visualStylesActive = IsThemeActive();
        receiverAlive = true; // stands for the hidden window that hears theme changes
        // Starts with an empty list, so a notificator must be constructed after the first
        // Initialize to be called.
        notificators.clear();
    }
}

void Finalize()
{
    // Only the call matching the first Initialize tears down; a surplus call finds zero and
    // returns before the count can go negative.
    if (initCount == 0 || --initCount > 0)
        return;
    if (receiverAlive) {
        receiverAlive = false;
        visualStylesActive = false;
        CloseAllThemes();
        notificators.clear();
    }
    for (TdxThemeData& data : themes)
        data = {};
}

} // namespace dxThemeManagerUnit

} // namespace cx
