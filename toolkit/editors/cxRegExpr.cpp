/*
 * Compiles a regular expression into a nondeterministic automaton and checks text against it one
 * character at a time, as an editor does while the user types. Compile scans and parses the
 * source, and the automaton's constructor wires the parser tree into linked states. Next replaces
 * the set of current states by those that accept the character and keeps the old set in a history,
 * from which Prev steps back. With updating on, Update adds characters that the expression leaves
 * no choice about and ReUpdate takes them back, both reported through events. Stepping needs a
 * successful Compile first.
 */
#include "toolkit/editors/cxRegExpr.h"

#include <algorithm>

#include "platform/rtl/Locale.h"
#include "platform/rtl/Unicode.h"
#include "toolkit/core/cxClasses.h"
#include "toolkit/core/cxDateUtils.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxNumericChars.h"

namespace cx {

namespace {

char16_t UpperChar(char16_t ch)
{
    return WideUpperCase(std::u16string(1, ch))[0];
}

char16_t Separator(char value)
{
    // The cast through unsigned char matters where plain char is signed: byte 0xB7 becomes 0x00B7,
    // while a direct conversion would extend the sign to 0xFFB7.
    return char16_t(static_cast<unsigned char>(value));
}

// The locale's separator, typed as itself or in the full-width form a Chinese input method types
// (－, ／, ：), as the date and time readers take it; it goes in as the separator.
bool TakeSeparator(char16_t& ch, char separator)
{
    const char16_t sep = Separator(separator);
    if (ch != sep && cxNarrowDateChar(ch) != sep)
        return false;
    ch = sep;
    return true;
}

std::string JoinMessages(const TcxRegExprErrors& errors)
{
    std::string result;
    for (int i = 0; i < errors.Count(); ++i) {
        if (i > 0)
            result += "\r\n";
        result += errors.Items(i).GetFullMessage();
    }
    return result;
}

} // namespace

// ---- errors -----------------------------------------------------------------------------------

std::string TcxRegExprError::GetFullMessage() const
{
    // Without a line the message stands alone, as for the errors Compile raises itself before
    // scanning. A line without a column leaves out only the character part.
    if (Line <= 0)
        return Message;
    std::string result = cxGetResourceString(&scxRegExprLine) + std::to_string(Line);
    if (Column > 0)
        result += ", " + cxGetResourceString(&scxRegExprChar) + std::to_string(Column);
    return result + ": " + Message;
}

// The base is initialised before the member, so JoinMessages reads the errors while they are still
// there; only then are they moved into Errors.
EcxRegExprError::EcxRegExprError(TcxRegExprErrors errors)
    : EcxEditError(JoinMessages(errors)), Errors(std::move(errors))
{
}

// ---- character items --------------------------------------------------------------------------

// Where an expression takes a digit, a point, a comma or a sign (a literal, a range, \d), the
// full-width forms a Chinese input method types stand for the ASCII ones and go in as those.
bool TcxRegExprSymbol::Check(char16_t& ch, bool caseInsensitive) const
{
    const bool match = caseInsensitive ? UpperChar(ch) == UpperChar(ch_) : ch == ch_;
    if (!match && NumericTypedChar(ch) != ch_)
        return false;
    // The character goes in as the expression writes it: with caseInsensitive set, a typed "b"
    // accepted by the symbol "B" comes out as "B".
    ch = ch_;
    return true;
}

bool TcxRegExprSubrange::Check(char16_t& ch, bool) const
{
    // The character is tried as typed first, so a range that itself holds full-width characters
    // keeps them. Otherwise a full-width 5 against the range 0 to 9 fails here, is narrowed to "5"
    // below and goes in as that.
    if (ch >= start_ && ch <= finish_)
        return true;
    const char16_t ascii = NumericTypedChar(ch);
    if (ascii == ch || ascii < start_ || ascii > finish_)
        return false;
    ch = ascii;
    return true;
}

std::unique_ptr<TcxRegExprItem> TcxRegExprUserEnumeration::Clone() const
{
    auto result = std::make_unique<TcxRegExprUserEnumeration>(inverse_);
    for (const auto& item : items_)
        result->Add(item->Clone());
    return result;
}

// The first item that accepts ends the search and may have rewritten ch. An enumeration without
// items matches nothing. The inverse flag plays no part in this answer.
bool TcxRegExprUserEnumeration::Matches(char16_t& ch, bool caseInsensitive) const
{
    for (const auto& item : items_)
        if (item->Check(ch, caseInsensitive))
            return true;
    return false;
}

bool TcxRegExprDigit::DigitMatches(char16_t& ch, bool inverse)
{
    const char16_t digit = NarrowDigit(ch);
    if (digit < u'0' || digit > u'9')
        return false;
    if (!inverse)
        ch = digit;   // a full-width digit goes in as the digit it stands for
    return true;
}

// Letters are the ASCII ones only, so an accented letter is refused. Digits are left to
// DigitMatches, which also narrows full-width ones unless the item is inverse.
bool TcxRegExprIdLetter::Matches(char16_t& ch, bool) const
{
    if (ch == u'_' || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'))
        return true;
    return TcxRegExprDigit::DigitMatches(ch, inverse_);
}

// Character 0 counts as blank, the vertical tab (11) does not. Compile uses the same set to
// recognise an empty expression.
bool TcxRegExprSpace::Matches(char16_t& ch, bool) const
{
    return ch == 0 || ch == 9 || ch == 10 || ch == 12 || ch == 13 || ch == 32;
}

// The separator is read from the locale settings at each check instead of being stored when the
// expression is compiled. ForcedChar reads the same setting, so typed and completed separators
// agree.
bool TcxRegExprDateSeparator::Check(char16_t& ch, bool) const
{
    return TakeSeparator(ch, LocaleService().FormatSettings().DateSeparator);
}

bool TcxRegExprDateSeparator::ForcedChar(char16_t& ch) const
{
    ch = Separator(LocaleService().FormatSettings().DateSeparator);
    return true;
}

bool TcxRegExprTimeSeparator::Check(char16_t& ch, bool) const
{
    return TakeSeparator(ch, LocaleService().FormatSettings().TimeSeparator);
}

bool TcxRegExprTimeSeparator::ForcedChar(char16_t& ch) const
{
    ch = Separator(LocaleService().FormatSettings().TimeSeparator);
    return true;
}

// ---- state sets -------------------------------------------------------------------------------

bool TcxRegExprStates::IsFinal() const
{
    for (auto* state : items_)
        if (state->Final)
            return true;
    return false;
}

// Answers whether all states of the set force one and the same character, and gives it in ch.
// States forcing "-" and "-" do, "-" and "/" do not. The automaton's start state has no item, so a
// set holding it is never forced. ch may be overwritten even when the answer is false, so read it
// only after true.
bool TcxRegExprStates::Equ(char16_t& ch) const
{
    if (items_.empty())
        return false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        char16_t c;
        if (!items_[i]->Item() || !items_[i]->Item()->ForcedChar(c) || (i > 0 && c != ch))
            return false;
        ch = c;
    }
    return true;
}

// ---- parser tree ------------------------------------------------------------------------------

TcxRegExprParserItem::TcxRegExprParserItem() : quantifier_(std::make_unique<TcxRegExprSimpleQuantifier>()) {}

TcxRegExprParserSimpleItem::TcxRegExprParserSimpleItem(std::unique_ptr<TcxRegExprItem> item)
    : state_(std::make_unique<TcxRegExprSimpleState>(std::move(item)))
{
}

std::unique_ptr<TcxRegExprParserItem> TcxRegExprParserSimpleItem::Clone() const
{
    // The copy gets a new state without successors; links are not copied, so a clone has to be
    // wired by Connect on its own.
    auto result = std::make_unique<TcxRegExprParserSimpleItem>(state_->Item()->Clone());
    result->SetQuantifier(quantifier_->Clone());
    return result;
}

void TcxRegExprParserSimpleItem::Print(std::string& out) const
{
    out += "item --> " + quantifier_->Print() + "\r\n";
}

// An alternative without items can match nothing, so it answers true.
bool TcxRegExprParserAlt::CanEmpty() const
{
    for (const auto& item : Items)
        if (!item->CanEmpty())
            return false;
    return true;
}

std::unique_ptr<TcxRegExprParserAlt> TcxRegExprParserAlt::Clone() const
{
    auto result = std::make_unique<TcxRegExprParserAlt>();
    for (const auto& item : Items)
        result->Items.push_back(item->Clone());
    return result;
}

// The last item is final, and earlier ones while everything after them can match nothing.
void TcxRegExprParserAlt::SetFinal()
{
    for (auto it = Items.rbegin(); it != Items.rend(); ++it) {
        (*it)->SetFinal();
        // For "ab?c?" the walk marks c, then b, then a, and stops there because a cannot be
        // missing.
        if (!(*it)->CanEmpty())
            return;
    }
}

long long TcxRegExprParserAlt::StateCount() const
{
    long long result = 0;
    for (const auto& item : Items)
        result += item->StateCount();
    return result;
}

int TcxRegExprParserAlt::Depth() const
{
    int result = 0;
    for (const auto& item : Items)
        result = std::max(result, item->Depth());
    return result;
}

// The alternative owns the junction. The pointer handed out stays valid while the list grows,
// because the list holds pointers and not the states themselves.
TcxRegExprBlockState* TcxRegExprParserAlt::AddJunction()
{
    junctions_.push_back(std::make_unique<TcxRegExprBlockState>());
    return junctions_.back().get();
}

TcxRegExprParserBlockItem::TcxRegExprParserBlockItem()
    : start_(std::make_unique<TcxRegExprBlockState>()), finish_(std::make_unique<TcxRegExprBlockState>())
{
}

bool TcxRegExprParserBlockItem::CanEmpty() const
{
    return CanMissing() || altCanEmpty_;
}

// Has to run once Alts is complete, since the state count, depth and altCanEmpty_ are stored and
// not refreshed later. Nested blocks must be closed before the outer one. The 2 stands for the
// block's own start and end states: alternatives of 2 and 1 states give 5.
void TcxRegExprParserBlockItem::Close()
{
    stateCount_ = 2;
    depth_ = 1;
    altCanEmpty_ = false;
    for (const auto& alt : Alts) {
        stateCount_ += alt->StateCount();
        depth_ = std::max(depth_, alt->Depth() + 1);
        altCanEmpty_ = altCanEmpty_ || alt->CanEmpty();
    }
}

std::unique_ptr<TcxRegExprParserItem> TcxRegExprParserBlockItem::Clone() const
{
    auto result = std::make_unique<TcxRegExprParserBlockItem>();
    result->SetQuantifier(quantifier_->Clone());
    for (const auto& alt : Alts)
        result->Alts.push_back(alt->Clone());
    // The stored figures are not copied, so they are worked out again once all alternatives are in
    // place.
    result->Close();
    return result;
}

void TcxRegExprParserBlockItem::Print(std::string& out) const
{
    out += "<Start_Block>\r\n";
    for (const auto& alt : Alts) {
        out += "<Start_Alt>\r\n";
        for (const auto& item : alt->Items)
            item->Print(out);
        out += "<Finish_Alt>\r\n";
    }
    out += "<Finish_Block> --> " + quantifier_->Print() + "\r\n";
}

void TcxRegExprParserBlockItem::SetFinal()
{
    // Any alternative may be the one that ends the text, so each gets its own final states.
    for (auto& alt : Alts)
        alt->SetFinal();
}

// ---- wiring -----------------------------------------------------------------------------------

namespace {

TcxRegExprState* Connect(TcxRegExprParserAlt& alt, TcxRegExprState* finish, long long& junctions);

// All alternatives are entered from the block's start state and leave through its end state. For
// an empty alternative Connect gives back the end state itself, so the start leads straight to it.
void ConnectBlock(TcxRegExprParserBlockItem& block, long long& junctions)
{
    for (auto& alt : block.Alts)
        block.StartState()->Add(Connect(*alt, block.EndState(), junctions));
}

// Wires an alternative whose way out is `finish` (none at the top level) and answers the state
// that enters it. Built from the end: each item leads on to the entry of the items after it,
// and an item that can be missing is entered through a junction that also leads past it. So a
// run of optional items costs one junction each (counted in `junctions`), and the walks through
// transparent states reach every item that may come next.
TcxRegExprState* Connect(TcxRegExprParserAlt& alt, TcxRegExprState* finish, long long& junctions)
{
    TcxRegExprState* next = finish;
    for (std::size_t i = alt.Items.size(); i-- > 0;) {
        auto& item = *alt.Items[i];
        if (auto* block = dynamic_cast<TcxRegExprParserBlockItem*>(&item))
            ConnectBlock(*block, junctions);
        if (next)
            item.EndState()->Add(next);
        // The loop back for a repeated item goes from its end to its own start, so a repetition
        // adds an edge and no states.
        if (item.CanRepeat())
            item.EndState()->Add(item.StartState());
        // For "a?b" the junction leads to a and to b, and whatever comes before enters through it.
        // After the last item of the top level there is nothing to lead to, so no junction is
        // made; SetFinal covers that case by marking the items before it final.
        if (item.CanMissing() && next) {
            TcxRegExprBlockState* junction = alt.AddJunction();
            ++junctions;
            junction->Add(item.StartState());
            junction->Add(next);
            next = junction;
        } else {
            next = item.StartState();
        }
    }
    return next;
}

} // namespace

// ---- automaton --------------------------------------------------------------------------------

TcxRegExprAutomat::TcxRegExprAutomat(TcxRegExprParserAlts alts)
    : alts_(std::move(alts)), start_(std::make_unique<TcxRegExprSimpleState>(nullptr))
{
    for (auto& alt : alts_) {
        // Connect adds the junctions it creates straight to stateCount_; the states of the items
        // themselves are added below.
        start_->Add(Connect(*alt, nullptr, stateCount_));
        alt->SetFinal();
        // If an alternative can match nothing, the text is acceptable before a character is typed.
        if (alt->CanEmpty())
            start_->Final = true;
        stateCount_ += alt->StateCount();
    }
    Reset();
}

// The simple states reached from the members of `from` through their successors, walking
// through transparent block states; accept decides which of them join. Each state is visited
// once per walk, so the set holds no duplicates and cycles of block states end.
template <class Accept>
TcxRegExprStates TcxRegExprAutomat::Walk(const TcxRegExprStates& from, Accept accept)
{
    // A new stamp makes all marks of earlier walks void without clearing them. The marks live in
    // the states, so accept must not start another walk.
    const unsigned long long stamp = ++stamp_;
    TcxRegExprStates result;
    std::vector<TcxRegExprState*> pending;
    for (int i = 0; i < from.Count(); ++i) {
        const auto& successors = from.State(i)->Successors();
        // Pushed in reverse because the list is taken from its end: states are then visited in the
        // order in which the successors were added.
        pending.assign(successors.rbegin(), successors.rend());
        while (!pending.empty()) {
            TcxRegExprState* state = pending.back();
            pending.pop_back();
            if (state->Stamp == stamp)
                continue;
            // Marked before accept is asked, so a state that refuses is not asked again when
            // another path reaches it.
            state->Stamp = stamp;
            if (state->IsBlock())
                pending.insert(pending.end(), state->Successors().rbegin(), state->Successors().rend());
            else if (accept(static_cast<TcxRegExprSimpleState*>(state)))
                result.Add(static_cast<TcxRegExprSimpleState*>(state));
        }
    }
    return result;
}

bool TcxRegExprAutomat::Next(char16_t& ch, bool caseInsensitive)
{
    // ch is shared by all the checks, so once a state rewrites it, for example to narrow a digit,
    // the states visited later test the rewritten character. Order of the walk therefore matters.
    TcxRegExprStates next = Walk(current_, [&](TcxRegExprSimpleState* s) { return s->Check(ch, caseInsensitive); });
    // A refused character changes neither the current set nor the history, so the caller can
    // simply try another one.
    if (next.Count() == 0)
        return false;
    Push(std::move(next));
    return true;
}

TcxRegExprStates TcxRegExprAutomat::AllNextStates(const TcxRegExprStates& states)
{
    return Walk(states, [](TcxRegExprSimpleState*) { return true; });
}

// Each accepted or completed character adds one entry to the history, which is why Prev undoes
// exactly one of them.
void TcxRegExprAutomat::Push(TcxRegExprStates next)
{
    history_.push_back(std::move(current_));
    current_ = std::move(next);
}

// Hands out the last set without touching current_, so that ReUpdate can look at it and still put
// it back. Prev passes current_ itself and so makes the step real.
bool TcxRegExprAutomat::Pop(TcxRegExprStates& previous)
{
    if (history_.empty())
        return false;
    previous = std::move(history_.back());
    history_.pop_back();
    return true;
}

bool TcxRegExprAutomat::Prev()
{
    return Pop(current_);
}

void TcxRegExprAutomat::Reset()
{
    history_.clear();
    current_.Clear();
    current_.Add(start_.get());
}

void TcxRegExprAutomat::Print(std::string& out) const
{
    for (const auto& alt : alts_) {
        out += "<Start_Alt>\r\n";
        for (const auto& item : alt->Items)
            item->Print(out);
        out += "<Finish_Alt>\r\n";
    }
}

// ---- the expression ---------------------------------------------------------------------------

TcxRegExpr::TcxRegExpr() = default;
TcxRegExpr::~TcxRegExpr() = default;

void TcxRegExpr::ClearState()
{
    stream_.reset();
    source_.clear();
    errors_.Clear();
    lexems_.clear();
    automat_.reset();
    compiled_ = false;
}

void TcxRegExpr::Compile(TStream* stream)
{
    // Everything from an earlier expression goes first, so after a failed compile the object
    // counts as not compiled and does not fall back to the old one.
    ClearState();
    if (!stream) {
        errors_.Add({0, 0, cxGetResourceString(&scxRegExprNotAssignedSourceStream)});
        throw EcxRegExprError(errors_);
    }
    stream_ = std::make_unique<TMemoryStream>();
    // Copying starts at the beginning even if the caller has already read from the stream; its
    // position is changed by this.
    stream->SetPosition(0);
    stream_->CopyFrom(stream, 0);
    const auto& bytes = stream_->Bytes();
    source_ = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    bool blank = true;
    for (char16_t ch : source_)
        blank = blank && (ch == 0 || ch == 9 || ch == 10 || ch == 12 || ch == 13 || ch == 32);
    if (blank) {
        errors_.Add({0, 0, cxGetResourceString(&scxRegExprEmptySourceStream)});
        throw EcxRegExprError(errors_);
    }
    cxRegExprScan(source_, lexems_, errors_);
    // Parsing starts only after a scan without errors. Any error from either step drops the
    // automaton, and all those collected are thrown together.
    if (errors_.Count() == 0)
        automat_ = cxRegExprParse(lexems_, errors_);
    if (errors_.Count() > 0 || !automat_) {
        automat_.reset();
        throw EcxRegExprError(errors_);
    }
    // Set before Update so that a handler called from there can already use the methods guarded by
    // CheckCompiled. Characters forced at the very start are reported during Compile, so the
    // handler has to be assigned earlier.
    compiled_ = true;
    if (updateOn_)
        Update();
}

void TcxRegExpr::Compile(const std::u16string& expression)
{
    const std::string utf8 = Utf16ToUtf8(expression);
    TMemoryStream stream(std::vector<Byte>(utf8.begin(), utf8.end()));
    Compile(&stream);
}

void TcxRegExpr::CheckCompiled() const
{
    if (!compiled_)
        throw EcxEditError(cxGetResourceString(&scxRegExprNotCompiled));
}

bool TcxRegExpr::Next(char16_t& ch)
{
    CheckCompiled();
    if (!automat_->Next(ch, CaseInsensitive))
        return false;
    // Completion stops where the text could already end, so optional parts are not added unasked.
    // ch holds the character as accepted, which may differ from the one passed in.
    if (updateOn_ && !automat_->IsFinal())
        Update();
    return true;
}

// Refused characters are skipped and the rest still tried: two digits against "1x2" give "12".
// Completed characters are reported only through OnSymbolUpdate and do not appear in accepted.
void TcxRegExpr::NextEx(const std::u16string& s, std::u16string& accepted)
{
    accepted.clear();
    for (char16_t ch : s)
        if (Next(ch))
            accepted += ch;
}

bool TcxRegExpr::Prev()
{
    CheckCompiled();
    // Completed characters go first, then the step below removes the typed one before them. At the
    // start there is nothing to remove and the answer is false.
    if (updateOn_)
        ReUpdate();
    return automat_->Prev();
}

void TcxRegExpr::Reset()
{
    CheckCompiled();
    automat_->Reset();
}

bool TcxRegExpr::IsFinal() const
{
    CheckCompiled();
    return automat_->IsFinal();
}

bool TcxRegExpr::IsStart() const
{
    CheckCompiled();
    return automat_->IsStart();
}

long long TcxRegExpr::StateCount() const
{
    return automat_ ? automat_->StateCount() : 0;
}

std::string TcxRegExpr::Print() const
{
    CheckCompiled();
    std::string out;
    automat_->Print(out);
    return out;
}

void TcxRegExpr::SetUpdateOn(bool value, bool updateNow)
{
    updateOn_ = value;
    if (value && updateNow && compiled_)
        Update();
}

// Takes the characters the expression forces. A forced run never needs more steps than there
// are states unless it cycles, so the bound only cuts such a cycle.
void TcxRegExpr::Update()
{
    for (long long guard = 2 * automat_->StateCount() + 2; guard > 0 && !automat_->IsFinal(); --guard) {
        TcxRegExprStates next = automat_->AllNextStates(automat_->Current());
        char16_t ch;
        // Ends at the first point where the user has a choice, or where nothing can follow. With a
        // date separator after two digits, the separator is added behind the second digit and the
        // loop then looks at what comes next.
        if (!next.Equ(ch))
            return;
        (void)vcl::Fire(this, OnSymbolUpdate, ch);
        // No check is needed, since all the following states take this same character. The handler
        // has run by now, so it still saw the automaton before the step.
        automat_->Push(std::move(next));
    }
}

// Before a step back: gives back the characters that completion added after the last typed one.
void TcxRegExpr::ReUpdate()
{
    char16_t ch;
    while (automat_->Current().Equ(ch)) {
        TcxRegExprStates previous;
        if (!automat_->Pop(previous))
            return;
        char16_t forced;
        // Tells a typed character from a completed one. Completion would not have gone on from a
        // final set, nor from one whose next character is open, so in both cases the character was
        // typed.
        if (previous.IsFinal() || !automat_->AllNextStates(previous).Equ(forced)) {
            // The set goes back into the history because Prev takes the typed character off right
            // after this. With "12" and a completed separator, the loop removes the separator and
            // Prev the 2, leaving "1".
            automat_->PushHistory(std::move(previous));
            return;
        }
        (void)vcl::Fire(this, OnSymbolDelete);
        automat_->SetCurrent(std::move(previous));
    }
}

namespace cxRegExpr {

// Accepts text that is only the beginning of a match, so empty text passes. A faulty expression
// throws from Compile instead of giving false.
bool IsTextValid(const std::u16string& text, const std::u16string& expression)
{
    TcxRegExpr expr;
    expr.Compile(expression);
    for (char16_t ch : text)
        if (!expr.Next(ch))
            return false;
    return true;
}

bool IsTextFullValid(const std::u16string& text, const std::u16string& expression)
{
    TcxRegExpr expr;
    expr.Compile(expression);
    for (char16_t ch : text)
        if (!expr.Next(ch))
            return false;
    // Besides accepting every character, the automaton must have reached a state where the text
    // may end.
    return expr.IsFinal();
}

} // namespace cxRegExpr

} // namespace cx
