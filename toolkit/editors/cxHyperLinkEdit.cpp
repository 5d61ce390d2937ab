// The hyperlink editor: the prefix, the strict address rule and the opener, link colour and
// underline, the start triggers and the hand cursor, the filter helper and the unit's start-up.
#include "toolkit/editors/cxHyperLinkEdit.h"

#include <QDesktopServices>
#include <QUrl>

#include <algorithm>
#include <functional>

#include "platform/rtl/Filer.h"
#include "platform/vcl/Alive.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SystemFacade.h"
#include "toolkit/controls/cxControlsTimers.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditRepositoryItems.h"

namespace cx {

// ---- opener and address rule -------------------------------------------------------------------

namespace {
// A function-local static is built on first use, so an opener can be installed from another unit's
// start-up code whatever the order. An empty function means that none is installed, and DoStart
// then uses the desktop.
TcxHyperLinkOpener& InstalledOpener()
{
    static TcxHyperLinkOpener opener;
    return opener;
}

// The address is already percent-encoded by HyperLinkAddress, so it is parsed as encoded text.
// Strict mode makes Qt reject a malformed one instead of repairing it into something else.
bool OpenWithDesktop(const std::string& url)
{
    return QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode));
}

// Compares ranges instead of calling the C library, whose answer depends on the locale and which
// must not be given negative char values.
bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsAscii(std::string_view s)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Host names: dot-separated labels of letters, digits and inner hyphens (an IPv4 address is such
// a name too).
bool IsHostName(std::string_view host)
{
    // 253 and 63 are the DNS limits for a whole name and for one label.
    if (host.empty() || host.size() > 253)
        return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        const std::string_view label = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        // An empty label also refuses "a..b", a leading dot and a trailing one ("a.b."), because
        // the text after the last dot is checked as a label too.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!IsAlnum(c) && c != '-')
                return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

// A host as a browser sends it: a name with characters beyond ASCII ("电表.cn") in its ASCII form
// (IDNA, "xn--..."). Empty when it is no host name either way.
std::string AsciiHost(std::string_view host)
{
    // An ASCII host is kept as written, including its letter case. A failed conversion gives an
    // empty string, which IsHostName refuses.
    std::string ascii(host);
    if (!IsAscii(host))
        ascii = QUrl::toAce(QString::fromUtf8(host.data(), qsizetype(host.size()))).toStdString();
    return IsHostName(ascii) ? ascii : std::string();
}

// What an address carries past its host, as a browser sends it: printable ASCII without spaces,
// quotes, angle brackets and the other characters that must be escaped; every other character
// (a Chinese word of a path or a query) percent-encoded as UTF-8, unless it is a space, a control
// or formatting character, or not a character at all. False when the tail is refused.
bool EncodeTail(std::string_view tail, std::string& out)
{
    const QByteArray bytes(tail.data(), qsizetype(tail.size()));
    const QString text = QString::fromUtf8(bytes);
    // Decoding replaces broken bytes with a substitute character, so broken input does not encode
    // back to the same bytes.
    if (text.toUtf8() != bytes)
        return false;   // not UTF-8
    static const char hex[] = "0123456789ABCDEF";
    // Goes by whole code points, not UTF-16 units, so a character outside the basic plane is
    // judged and encoded as one. On a refusal out may already hold part of the tail, so callers
    // must discard it.
    for (char32_t c : text.toUcs4()) {
        if (c < 0x80) {
            // A percent sign is let through as it is, so a tail that is already escaped, such as
            // "%20", is not escaped twice.
            if (c <= 0x20 || c == 0x7F || std::string_view("\"<>\\^`{|}").find(char(c)) != std::string_view::npos)
                return false;
            out += char(c);
            continue;
        }
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return false;
        default: break;
        }
        // Each UTF-8 byte becomes a percent sign and two digits: "é" is the bytes C3 A9 and gives
        // "%C3%A9". The unsigned copy matters, since shifting a negative char would give an index
        // outside the digit table.
        for (char b : QString::fromUcs4(&c, 1).toUtf8()) {
            const auto u = static_cast<unsigned char>(b);
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return true;
}

// Takes what follows "mailto:" and returns the complete address, or an empty string when refused.
// The part before the first question mark must hold exactly one @ with something in front of it,
// so a list of recipients is refused. The rest, such as "?subject=x", goes through EncodeTail like
// the tail of a web address.
std::string MailAddress(std::string_view address)
{
    const std::size_t query = address.find('?');
    const std::string_view box = address.substr(0, query);
    const std::size_t at = box.find('@');
    if (at == std::string_view::npos || at == 0 || box.find('@', at + 1) != std::string_view::npos)
        return {};
    const std::string_view local = box.substr(0, at);
    for (char c : local)
        if (!IsAlnum(c) && std::string_view(".!#$%&'*+/=?^_~-").find(c) == std::string_view::npos)
            return {};
    const std::string host = AsciiHost(box.substr(at + 1));
    std::string out = "mailto:" + std::string(local) + "@" + host;
    if (host.empty() || (query != std::string_view::npos && !EncodeTail(address.substr(query), out)))
        return {};
    return out;
}

// The entries must stay in lower case, because StartsWithScheme lowers only the text it tests.
// None is the start of another, so their order does not matter.
const char* const kLinkSchemes[] = {"http://", "https://", "ftp://"};

// A text shorter than the prefix simply compares unequal, but an empty prefix matches everything;
// AddPrefixTo therefore tests for an empty prefix first.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A scheme names itself in any letter case ("HTTP://h" is "http://h"); the address handed on
// spells it as the table does.
bool StartsWithScheme(std::string_view s, std::string_view scheme)
{
    // Needed before the loop, which indexes the text by the scheme's length.
    if (s.size() < scheme.size())
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if ((s[i] >= 'A' && s[i] <= 'Z' ? char(s[i] - 'A' + 'a') : s[i]) != scheme[i])
            return false;
    return true;
}

// `ownStart` answers whether a text starts with a spelling the field counts as its own.
bool HasAddressScheme(std::string_view s, const std::function<bool(std::string_view, const std::string&)>& ownStart)
{
    for (const char* scheme : kLinkSchemes)
        if (ownStart(s, scheme))
            return true;
    return ownStart(s, "mailto:");
}
} // namespace

// Returns the previous opener so that the caller can put it back later. Installing an empty one
// brings back the desktop.
TcxHyperLinkOpener SetHyperLinkOpener(TcxHyperLinkOpener opener)
{
    TcxHyperLinkOpener old = std::move(InstalledOpener());
    InstalledOpener() = std::move(opener);
    return old;
}

std::string HyperLinkAddress(const std::string& url)
{
    if (StartsWithScheme(url, "mailto:"))
        return MailAddress(std::string_view(url).substr(7));
    for (const char* scheme : kLinkSchemes) {
        if (!StartsWithScheme(url, scheme))
            continue;
        const std::string_view rest = std::string_view(url).substr(std::char_traits<char>::length(scheme));
        const std::size_t end = rest.find_first_of("/?#");
        // When no slash, question mark or hash follows, end is npos and the whole rest is the
        // authority.
        std::string_view authority = rest.substr(0, end);
        std::string_view port;
        if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
            port = authority.substr(colon);
            // The size includes the colon, so this allows one to five digits; "h:" with nothing
            // after the colon is refused.
            if (port.size() < 2 || port.size() > 6)
                return {};
            for (char c : port.substr(1))
                if (c < '0' || c > '9')
                    return {};
            authority = authority.substr(0, colon);
        }
        // A user name before the host ("u@h") is refused here, as @ is not a host character. With
        // a password ("u:p@h") the digit check on the port has already refused it.
        const std::string host = AsciiHost(authority);
        if (host.empty())
            return {};
        std::string out = scheme + host + std::string(port);
        if (end != std::string_view::npos && !EncodeTail(rest.substr(end), out))
            return {};
        return out;
    }
    return {};
}

// ---- properties -------------------------------------------------------------------------------------

TcxCustomHyperLinkEditProperties::TcxCustomHyperLinkEditProperties(TPersistent* owner)
    : TcxCustomTextEditProperties(owner), prefix_(cxGetResourceString(&scxSHyperLinkPrefix))
{
    SetAutoSelect(false);
}

void TcxCustomHyperLinkEditProperties::DefineProperties(TFiler* filer)
{
    TcxCustomTextEditProperties::DefineProperties(filer);
    // The last argument decides whether the prefix is written: only when it differs from the
    // resource text. A form that keeps the default therefore follows whatever that text is when it
    // is loaded.
    filer->DefineProperty(
        "Prefix", [this](TReader* r) { SetPrefix(r->ReadString()); }, [this](TWriter* w) { w->WriteString(prefix_); },
        prefix_ != cxGetResourceString(&scxSHyperLinkPrefix));
}

// Prefix, start key and prefix mode are copied straight into their fields and call no Changed of
// their own, while the two setters do so when the value differs. The surrounding update keeps
// those calls from acting on a half-copied set.
void TcxCustomHyperLinkEditProperties::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TcxCustomHyperLinkEditProperties*>(source);
    if (!s)
        return TcxCustomTextEditProperties::Assign(source);
    BeginUpdate();
    TcxCustomTextEditProperties::Assign(source);
    SetLinkColor(s->linkColor_);
    prefix_ = s->prefix_;
    SetSingleClick(s->singleClick_);
    startKey_ = s->startKey_;
    usePrefix_ = s->usePrefix_;
    OnStartClick = s->OnStartClick;
    EndUpdate();
}

void TcxCustomHyperLinkEditProperties::SetLinkColor(TColor value)
{
    if (value == linkColor_)
        return;
    linkColor_ = value;
    Changed();
}

void TcxCustomHyperLinkEditProperties::SetSingleClick(bool value)
{
    if (value == singleClick_)
        return;
    singleClick_ = value;
    Changed();
}

std::string TcxCustomHyperLinkEditProperties::AddPrefixTo(const std::string& text)
{
    const std::string s = Trim(text);
    // The prefix and the schemes count as spelt, or as the field shows them when it forces one
    // letter case: what an upper-case field stored as its own "HTTP://" is not prefixed again on
    // every later edit, while "HTTP://x" in a field of mixed case still gets the prefix.
    const auto ownStart = [this](std::string_view given, const std::string& spelt) {
        std::string shown = spelt;
        CheckCharsRegister(shown, CharCase());
        return StartsWith(given, spelt) || StartsWith(given, shown);
    };
    // An address that names its own scheme keeps it ("ftp://h" never becomes "http://ftp://h").
    if (prefix_.empty() || s.empty() || ownStart(s, prefix_) || HasAddressScheme(s, ownStart))
        return s;
    return Trim(prefix_ + s);
}

void TcxCustomHyperLinkEditProperties::ValidateDisplayValue(Variant& displayValue, std::string& errorText,
                                                            bool& error, IcxEditValidationTarget* edit)
{
    // The target may be null or another kind of editor; link is then null and the prefix is added.
    // Text that the editor recognises as set by the program keeps its form. The prefix goes on
    // before the inherited validation, which thus checks the final text.
    auto* link = dynamic_cast<TcxCustomHyperLinkEdit*>(edit);
    if (usePrefix_ == upAlways && !(link && link->IsProgramText(VarToStr(displayValue))))
        displayValue = Variant(AddPrefixTo(VarToStr(displayValue)));
    TcxCustomTextEditProperties::ValidateDisplayValue(displayValue, errorText, error, edit);
}

TcxEditSupportedOperations TcxCustomHyperLinkEditProperties::GetSupportedOperations()
{
    TcxEditSupportedOperations result = TcxCustomTextEditProperties::GetSupportedOperations();
    // In single-click mode the link has to react to the mouse without being focused first.
    if (singleClick_)
        result.Include(esoAlwaysHotTrack);
    return result;
}

TcxContainerStyleClass TcxCustomHyperLinkEditProperties::GetStyleClass() const
{
    return TcxContainerStyleClass::Of<TcxHyperLinkStyle>();
}

TcxCustomEditViewInfoClass TcxCustomHyperLinkEditProperties::GetViewInfoClass() const
{
    return TcxCustomEditViewInfoClass::Of<TcxHyperLinkEditViewInfo>();
}

const TClassMeta* TcxCustomHyperLinkEditProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxHyperLinkEdit>().Meta();
}

// ---- style and view info -------------------------------------------------------------------------------

TColor TcxHyperLinkStyle::GetTextColor() const
{
    // In direct access mode the style's own colour applies; otherwise the colour comes from the
    // editor's active properties, which may belong to a repository item.
    if (DirectAccessMode())
        return TcxEditStyle::GetTextColor();
    auto* edit = dynamic_cast<TcxCustomHyperLinkEdit*>(GetEdit());
    if (!edit || !edit->Properties())
        return clBlue;
    return edit->ActiveProperties()->LinkColor();
}

TFontStyles TcxHyperLinkStyle::GetTextStyle() const
{
    return TcxEditStyle::GetTextStyle() | FontStyle(fsUnderline);
}

TcxCustomHyperLinkEditProperties* TcxHyperLinkEditViewInfo::LinkProperties() const
{
    return dynamic_cast<TcxCustomHyperLinkEditProperties*>(EditProperties);
}

TColor TcxHyperLinkEditViewInfo::GetHyperLinkTextColor() const
{
    TcxCustomHyperLinkEditProperties* p = LinkProperties();
    const TColor color = p ? p->LinkColor() : clBlue;
    // clBlue doubles as the mark for "not chosen": with a painter present it gives way to the
    // painter's link colour, even if it was set on purpose. Any other colour is used as it is.
    if (color == clBlue && Painter)
        return Painter->DefaultHyperlinkTextColor();
    return color;
}

void TcxHyperLinkEditViewInfo::GetColorSettingsByPainter(TColor& background, TColor& textColor) const
{
    TcxCustomTextEditViewInfo::GetColorSettingsByPainter(background, textColor);
    // Has to follow the inherited call, which fills in both colours; only the text colour is
    // replaced.
    textColor = GetHyperLinkTextColor();
}

bool TcxHyperLinkEditViewInfo::IsHotTrack() const
{
    TcxCustomHyperLinkEditProperties* p = LinkProperties();
    return TcxCustomTextEditViewInfo::IsHotTrack() || (p && p->SingleClick());
}

bool TcxHyperLinkEditViewInfo::IsHotTrack(const TPoint& pt) const
{
    TcxCustomHyperLinkEditProperties* p = LinkProperties();
    // In single-click mode the answer is true for every point, not just those over the text.
    return TcxCustomTextEditViewInfo::IsHotTrack(pt) || (p && p->SingleClick());
}

void TcxHyperLinkEditViewInfo::PrepareCanvasFont(TCanvas* canvas)
{
    TcxCustomTextEditViewInfo::PrepareCanvasFont(canvas);
    // Applies to cells painted without an editor; with one, TcxHyperLinkStyle supplies the
    // underline and the colour. A selected cell keeps the selection's text colour, since the link
    // colour could be hard to read on that background.
    if (Edit)
        return;
    canvas->Font()->SetStyle(canvas->Font()->GetStyle() | FontStyle(fsUnderline));
    canvas->Font()->SetColor(IsSelected ? TextColor : GetHyperLinkTextColor());
}

// ---- control -------------------------------------------------------------------------------------------

namespace {
TcxEditClasses HyperLinkEditClasses(bool published)
{
    TcxEditClasses c;
    c.Properties = published ? TcxCustomEditPropertiesClass::Of<TcxHyperLinkEditProperties>()
                             : TcxCustomEditPropertiesClass::Of<TcxCustomHyperLinkEditProperties>();
    c.InnerEdit = TcxInnerEditClass::Of<TcxCustomInnerTextEdit>();
    return c;
}
} // namespace

TcxCustomHyperLinkEdit::TcxCustomHyperLinkEdit(TComponent* owner, bool isInplace)
    : TcxCustomTextEdit(owner, isInplace, HyperLinkEditClasses(false))
{
    // The base constructor cannot reach this class's override of PropertiesChanged, so it is
    // called again here, once the object is of this class.
    PropertiesChanged(Properties());
}

TcxCustomHyperLinkEdit::TcxCustomHyperLinkEdit(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxCustomTextEdit(owner, isInplace, classes)
{
    PropertiesChanged(Properties());
}

TcxHyperLinkEdit::TcxHyperLinkEdit(TComponent* owner, bool isInplace)
    : TcxCustomHyperLinkEdit(owner, isInplace, HyperLinkEditClasses(true))
{
}

// Tells whether a handler took over the start. The editor's own properties are asked first, then
// those of the repository item, so both handlers can run for one start.
bool TcxCustomHyperLinkEdit::DoOnStartClick()
{
    // A handler may free the editor (and the properties holding the handler): it runs on a copy,
    // and nothing of the editor is read after it.
    bool handled = false;
    if (Properties()->OnStartClick) {
        handled = true;
        // False from Fire means the editor is gone; returning true makes DoStart stop without
        // touching it.
        if (!vcl::Fire(this, Properties()->OnStartClick, this))
            return true;
    }
    // Without the comparison, an editor working on its own properties would fire the same handler
    // twice.
    if (RepositoryItem() && ActiveProperties() != Properties() && ActiveProperties()->OnStartClick) {
        (void)vcl::Fire(this, ActiveProperties()->OnStartClick, this);
        return true;
    }
    return handled;
}

// Runs the handlers first, and one that is set replaces the opening altogether. Otherwise the
// displayed text gets its prefix, unless the mode is upNever, and must pass HyperLinkAddress. An
// empty text ends quietly, a refused one with a beep. The result is true only if a handler ran or
// the opener reported success.
bool TcxCustomHyperLinkEdit::DoStart()
{
    if (DoOnStartClick())
        return true;
    std::string url = Trim(VarToStr(GetDisplayValue()));
    if (ActiveProperties()->UsePrefix() != upNever)
        url = ActiveProperties()->AddPrefixTo(url);
    if (url.empty())
        return false;
    const std::string address = HyperLinkAddress(url);
    if (address.empty()) {
        vcl::System().Beep();
        return false;
    }
    const TcxHyperLinkOpener& opener = InstalledOpener();
    if (opener ? opener(address) : OpenWithDesktop(address))
        return true;
    // The handler receives the text with its prefix, not the encoded address. It may free the
    // editor, so nothing of the editor is used afterwards.
    if (OnOpenFailed)
        (void)vcl::Fire(this, OnOpenFailed, this, url);
    else
        vcl::System().Beep();
    return false;
}

void TcxCustomHyperLinkEdit::KeyDown(std::uint16_t& key, TShiftState shift)
{
    // A key that was already consumed is 0 and would equal a start key of 0, so it must not be
    // compared. The key is cleared before starting, because a handler may free the editor, and the
    // return keeps the inherited code from running on it.
    if (key != 0 && ShortCut(key, shift) == ActiveProperties()->StartKey()) {
        key = 0;
        DoStart();
        return;
    }
    TcxCustomTextEdit::KeyDown(key, shift);
}

void TcxCustomHyperLinkEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxCustomTextEdit::MouseDown(button, shift, x, y);
    // The double click starts the link only when single-click mode is off, since MouseUp does it
    // there; otherwise one double click could open the link several times.
    if (button != mbLeft || !shift.Contains(ssDouble) || ActiveProperties()->SingleClick())
        return;
    if (TcxCustomEditViewInfo* vi = EditViewInfo(); vi && cxRectPtIn(vi->ClientRect, {x, y}))
        DoStart();
}

void TcxCustomHyperLinkEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxCustomTextEdit::MouseUp(button, shift, x, y);
    // Starting on release and not on press lets the user drag over the text: if that left a
    // selection, the link does not open.
    if (button != mbLeft || !ActiveProperties()->SingleClick() || SelLength() > 0)
        return;
    if (TcxCustomEditViewInfo* vi = EditViewInfo(); vi && cxRectPtIn(vi->ClientRect, {x, y}))
        DoStart();
}

void TcxCustomHyperLinkEdit::ShowHandCursor()
{
    // A cursor other than the default was chosen by the program and is left alone. The flag makes
    // a second call harmless, as it would otherwise save the hand as the cursor to restore.
    if (handShown_ || !ActiveProperties()->SingleClick() || Cursor() != crDefault)
        return;
    // The editor and its field show the hand; the screen's cursor is never touched, so a missed
    // leave cannot leave the whole program with it.
    savedCursor_ = Cursor();
    handShown_ = true;
    SetCursor(crcxHandPoint);
    if (TcxCustomInnerTextEdit* inner = InnerTextEditControl())
        inner->SetCursor(crcxHandPoint);
}

void TcxCustomHyperLinkEdit::RestoreCursor()
{
    // The flag limits this to a hand set by ShowHandCursor. The editor gets its saved cursor back,
    // the inner field the text beam.
    if (!handShown_)
        return;
    handShown_ = false;
    SetCursor(savedCursor_);
    if (TcxCustomInnerTextEdit* inner = InnerTextEditControl())
        inner->SetCursor(crIBeam);
}

void TcxCustomHyperLinkEdit::MouseEnter(TControl* control)
{
    TcxCustomTextEdit::MouseEnter(control);
    ShowHandCursor();
}

void TcxCustomHyperLinkEdit::MouseLeave(TControl* control)
{
    TcxCustomTextEdit::MouseLeave(control);
    RestoreCursor();
}

void TcxCustomHyperLinkEdit::ActivateByMouse(TShiftState shift, int x, int y, TcxCustomEditData*& editData)
{
    // An in-place editor can appear under a resting mouse, so the hand is set without waiting for
    // MouseEnter; if that comes later, it finds the flag set.
    ShowHandCursor();
    TcxCustomTextEdit::ActivateByMouse(shift, x, y, editData);
}

// A selection would also keep the link from opening, because MouseUp does nothing while text is
// selected.
void TcxCustomHyperLinkEdit::SelectAll()
{
    // An in-place single-click link does not select on the click that opens it.
    if (IsInplace() && ActiveProperties()->SingleClick())
        return;
    TcxCustomTextEdit::SelectAll();
}

// Keeps the display text as it stands after the value was synchronized. ValidateDisplayValue asks
// IsProgramText about its text so that such a text gets no prefix.
void TcxCustomHyperLinkEdit::SynchronizeDisplayValue()
{
    TcxCustomTextEdit::SynchronizeDisplayValue();
    programText_ = VarToStr(GetDisplayValue());
}

void TcxCustomHyperLinkEdit::PropertiesChanged(TObject* sender)
{
    TcxCustomTextEdit::PropertiesChanged(sender);
    // The text colour of the style is read from the properties, so a change there has to refresh
    // the style as well. Properties() can still be null while the base class is being constructed.
    if (Properties() && !PropertiesChangeLocked() && ChangeEventsCatcher())
        ContainerStyleChanged(Style());
}

// ---- filter helper and start-up --------------------------------------------------------------------------

TcxCustomEditClass TcxFilterHyperLinkEditHelper::GetFilterEditClass() const
{
    return TcxCustomEditClass::Of<TcxHyperLinkEdit>();
}

TcxCustomEditPropertiesClass TcxFilterHyperLinkEditHelper::GetFilterEditPropertiesClass() const
{
    return TcxCustomEditPropertiesClass::Of<TcxHyperLinkEditProperties>();
}

namespace cxHyperLinkEditUnit {
namespace {
// Ties the published properties, the filter helper and the editor class together; Initialize and
// Finalize below work on this one object.
TcxEditKindUnit<TcxHyperLinkEditProperties, TcxFilterHyperLinkEditHelper, TcxHyperLinkEdit> unit;
} // namespace

void Initialize() { unit.Initialize(&scxSEditRepositoryHyperLinkItem); }
void Finalize() { unit.Finalize(); }
} // namespace cxHyperLinkEditUnit

} // namespace cx
