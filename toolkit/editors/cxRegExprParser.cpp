// Lexer and parser of the mask expressions. The lexer turns the source into lexems with their
// line and column; the parser builds the tree of alternatives, items and quantifiers. Both keep
// going after an error so that one compilation reports everything it can.
#include "toolkit/editors/cxRegExpr.h"

#include "platform/rtl/Locale.h"
#include "platform/rtl/Unicode.h"
#include "toolkit/core/cxClasses.h"
#include "toolkit/editors/cxEditConsts.h"

namespace cx {

namespace {

// Layout characters, dropped outside quotes, so an expression may be spaced out freely. A blank
// that should be matched has to stand in quotes or be written \x20.
bool IsRegExprSpace(char16_t ch)
{
    return ch == 0 || ch == 9 || ch == 10 || ch == 12 || ch == 13 || ch == 32;
}

bool IsQuote(char16_t ch)
{
    return ch == u'\'' || ch == u'"';
}

// Text of a single UTF-16 unit for use in an error message.
std::string CharText(char16_t ch)
{
    return Utf16ToUtf8(std::u16string(1, ch));
}

std::string Msg(const TResStringRec& rec)
{
    return cxGetResourceString(&rec);
}

std::string Msg(const TResStringRec& rec, const std::string& arg)
{
    return rtl::Format(cxGetResourceString(&rec), arg);
}

// Returns -1 for anything but a hex digit, so that a caller can tell a bad character from the
// digit 0; "c" and "C" both give 12.
int HexValue(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9') return ch - u'0';
    if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
    if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
    return -1;
}

// The tree of an expression is walked recursively (wiring, copying, printing, freeing it), so its
// height is bounded: parentheses nested deeper, or quantifiers and counts that would wrap an item
// deeper, are refused. The bound leaves room for a{0,1000}, whose optional copies nest.
constexpr int MaxDepth = 1024;

// Makes one pass over the source. Run dispatches each character outside brackets and braces, while
// quotes, "[" and "{" are consumed up to their closing character by loops of their own. Lexems and
// errors go straight into the caller's lists, and the source is held by reference, so all three
// must outlive the object.
class TcxRegExprLexer {
public:
    TcxRegExprLexer(const std::u16string& source, TcxLexems& lexems, TcxRegExprErrors& errors)
        : src_(source), lexems_(lexems), errors_(errors) {}

    // The parentheses are only balanced as a net count here, which has no single position, hence
    // line and column 0. Wrong order such as "a)(" nets to zero and is left to the parser, which
    // reports the ")" where it stands.
    void Run()
    {
        char16_t ch;
        while (ReadNonSpace(ch))
            ScanOutside(ch);
        if (depth_ > 0)
            errors_.Add({0, 0, Msg(scxRegExprMissing, ")")});
        else if (depth_ < 0)
            errors_.Add({0, 0, Msg(scxRegExprUnnecessary, ")")});
    }

private:
    // The one place that advances the index, so line_ and column_ describe the character read
    // last. Columns count from 1. In a CR LF pair the CR moves to the next line and the LF sets
    // the column back to 0, ready for the first character.
    bool Read(char16_t& ch)
    {
        if (index_ >= src_.size())
            return false;
        ch = src_[index_++];
        if (ch == 13)
            ++line_;
        else if (ch == 10)
            column_ = 0;
        else
            ++column_;
        return true;
    }

    bool ReadNonSpace(char16_t& ch)
    {
        while (Read(ch))
            if (!IsRegExprSpace(ch))
                return true;
        return false;
    }

    // Looks ahead without moving the index or the position; ch is set only when the result is
    // true.
    bool PeekNonSpace(char16_t& ch) const
    {
        for (std::size_t i = index_; i < src_.size(); ++i)
            if (!IsRegExprSpace(src_[i])) {
                ch = src_[i];
                return true;
            }
        return false;
    }

    // Uses the position of the last character read, which is right for lexems of one character.
    // Longer ones, such as escapes and integers, save their starting position and go through
    // EmitAt.
    void Emit(TcxRegExprLexemCode code, std::u16string text) { lexems_.push_back({line_, column_, code, std::move(text)}); }
    void EmitAt(int line, int column, TcxRegExprLexemCode code, std::u16string text)
    {
        lexems_.push_back({line, column, code, std::move(text)});
    }
    void Error(const std::string& message) { errors_.Add({line_, column_, message}); }
    // For something missing at the end of the source: the position is one past the last character,
    // where the missing one would have stood.
    void ErrorAtNext(const std::string& message) { errors_.Add({line_, column_ + 1, message}); }

    // Quotes, escapes and the two separators read alike inside and outside brackets.
    bool ScanCommon(char16_t ch)
    {
        // False means that nothing was consumed or emitted and the caller must handle ch itself. A
        // bare "/" or ":" becomes a locale separator; to match the literal character it must be
        // quoted or escaped, as in \/.
        if (IsQuote(ch))
            ScanQuoted(ch);
        else if (ch == u'\\')
            ScanEscape();
        else if (ch == u'/')
            Emit(relcDateSeparator, u"/");
        else if (ch == u':')
            Emit(relcTimeSeparator, u":");
        else
            return false;
        return true;
    }

    void ScanOutside(char16_t ch)
    {
        if (ScanCommon(ch))
            return;
        switch (ch) {
        case u'(':
            // The flag keeps this to one error however many more parentheses follow. The lexem is
            // still emitted so that scanning can go on and find other errors.
            if (++depth_ > MaxDepth && !tooDeep_) {
                tooDeep_ = true;
                Error(Msg(scxRegExprTooDeep));
            }
            Emit(relcSpecial, u"(");
            break;
        case u')': --depth_; Emit(relcSpecial, u")"); break;
        case u'*': case u'+': case u'?': case u'|': Emit(relcSpecial, std::u16string(1, ch)); break;
        case u'.': Emit(relcAll, u"."); break;
        // The opening lexem must go out before the inner scan, which emits the contents and the
        // closing bracket. A "]" or "}" that reaches this switch was not opened and falls to the
        // default as an ordinary symbol.
        case u'[': Emit(relcSpecial, u"["); ScanBrackets(); break;
        case u'{': Emit(relcSpecial, u"{"); ScanBraces(); break;
        default: Emit(relcSymbol, std::u16string(1, ch)); break;
        }
    }

    // Reads with Read, not ReadNonSpace, so blanks count, and backslashes and operators lose their
    // meaning. Each character becomes a lexem of its own: in 'ab'+ the plus applies to "b" alone.
    // An empty pair of quotes emits nothing.
    void ScanQuoted(char16_t quote)
    {
        char16_t ch;
        while (Read(ch)) {
            if (ch == quote) {
                // A doubled quote stands for one: 'it''s' gives i, t, ', s. The other kind of
                // quote needs no doubling.
                if (index_ < src_.size() && src_[index_] == quote) {
                    Read(ch);
                    Emit(relcSymbol, std::u16string(1, quote));
                    continue;
                }
                return;
            }
            Emit(relcSymbol, std::u16string(1, ch));
        }
        ErrorAtNext(Msg(scxRegExprMissing, CharText(quote)));
    }

    void ScanEscape()
    {
        // Saved before the next character is read, so that the lexem points to the backslash and
        // not to the letter or the last hex digit.
        const int line = line_, column = column_;
        char16_t ch;
        if (!Read(ch))
            return;
        auto put = [&](TcxRegExprLexemCode code, char16_t c) { EmitAt(line, column, code, std::u16string(1, c)); };
        // Emitted as a reference even inside brackets; there the parser turns it back into the
        // plain digit. \0 is not in this range and yields the symbol "0".
        if (ch >= u'1' && ch <= u'9')
            return put(relcReference, ch);
        switch (ch) {
        case u'd': return put(relcDigit, ch);
        case u'D': return put(relcNotDigit, ch);
        case u'w': return put(relcId, ch);
        case u'W': return put(relcNotId, ch);
        case u's': return put(relcSpace, ch);
        case u'S': return put(relcNotSpace, ch);
        case u'a': return put(relcSymbol, 7);
        case u'e': return put(relcSymbol, 27);
        case u'f': return put(relcSymbol, 12);
        case u'n': return put(relcSymbol, 10);
        case u'r': return put(relcSymbol, 13);
        case u't': return put(relcSymbol, 9);
        case u'p':
            // Read from the locale now, so the decimal separator is fixed in the compiled
            // expression, while the date and time separators are looked up when matching. The cast
            // to unsigned char keeps a character above 127 from being sign-extended when it is
            // widened.
            return put(relcSymbol, char16_t(static_cast<unsigned char>(LocaleService().FormatSettings().DecimalSeparator)));
        case u'x': return ScanHex(line, column);
        default:
            if (IsRegExprSpace(ch))
                return Error(Msg(scxRegExprIncorrectSpace));
            return put(relcSymbol, ch);
        }
    }

    // Takes exactly two digits, so any further ones are ordinary characters: \x41 gives 4 * 16 + 1
    // = 65, "A", and \x412 gives "A" followed by "2".
    void ScanHex(int line, int column)
    {
        int value = 0;
        for (int i = 0; i < 2; ++i) {
            char16_t ch;
            if (!Read(ch))
                return ErrorAtNext(Msg(scxRegExprHexNumberExpected0));
            const int digit = HexValue(ch);
            if (digit < 0)
                return Error(Msg(scxRegExprHexNumberExpected, CharText(ch)));
            value = value * 16 + digit;
        }
        EmitAt(line, column, relcSymbol, std::u16string(1, char16_t(value)));
    }

    // The first character after "[" stands for itself unless it is "^" or "]": [-a] holds "-"
    // and "a".
    void ScanBrackets()
    {
        char16_t ch;
        bool first = true;
        while (ReadNonSpace(ch)) {
            // The empty branch is deliberate: it falls through to clearing first, so a quoted or
            // escaped character in the first place also counts as the first one, and in ['a'-z]
            // the dash is an operator.
            if (ScanCommon(ch)) {
            } else if (first && (ch == u'^' || ch == u']')) {
                // "^" is special only here; later in the class it is a plain symbol. A "]" in this
                // place ends the class at once, and the parser reports it as empty.
                Emit(relcSpecial, std::u16string(1, ch));
                if (ch == u']')
                    return;
            } else if (ch == u']') {
                return Emit(relcSpecial, u"]");
            } else if (ch == u'-' && !first) {
                // A dash right before the closing bracket stands for itself: [a-] holds "a" and
                // "-", while in [a-z] it is emitted as special and the parser builds a range. next
                // is read only when the peek found a character.
                char16_t next;
                const bool beforeEnd = PeekNonSpace(next) && next == u']';
                Emit(beforeEnd ? relcSymbol : relcSpecial, u"-");
            } else
                Emit(relcSymbol, std::u16string(1, ch));
            first = false;
        }
        ErrorAtNext(Msg(scxRegExprMissing, "]"));
    }

    void ScanBraces()
    {
        char16_t ch;
        while (ReadNonSpace(ch)) {
            // Adjacent digits make one integer lexem, placed at its first digit. Blanks split
            // numbers, so {1 2} gives two integers, which the parser refuses as a count.
            if (ch >= u'0' && ch <= u'9') {
                const int line = line_, column = column_;
                std::u16string digits(1, ch);
                while (index_ < src_.size() && src_[index_] >= u'0' && src_[index_] <= u'9') {
                    Read(ch);
                    digits += ch;
                }
                EmitAt(line, column, relcInteger, digits);
            } else if (ch == u',')
                Emit(relcSpecial, u",");
            else if (ch == u'}')
                return Emit(relcSpecial, u"}");
            else
                Error(Msg(scxRegExprIllegalSymbol, CharText(ch)));
        }
        ErrorAtNext(Msg(scxRegExprMissing, "}"));
    }

    const std::u16string& src_;
    TcxLexems& lexems_;
    TcxRegExprErrors& errors_;
    std::size_t index_ = 0;
    int line_ = 1;
    int column_ = 0;
    // Parentheses opened minus those closed; it goes below zero when there are more closing ones.
    int depth_ = 0;
    bool tooDeep_ = false;
};

// ---- parser -----------------------------------------------------------------------------------

// Expansion of {n,m} clones the item; a count beyond this, or an expression that would grow past
// the state budget, is refused instead of being allocated.
constexpr long long MaxQuantifierCount = 1000;
constexpr long long MaxStates = 100000;

// Why an alternative stopped: a "|" announces another one, a ")" closed the block around it, or
// the lexems ran out.
enum class AltEnd { Bar, Close, End };

using ItemPtr = std::unique_ptr<TcxRegExprParserItem>;

// Every step costs time in proportion to what it builds: items keep their state count, height
// and emptiness, so nothing walks a finished subtree again, and only the blocks that a reference
// names (\1 to \9) keep a copy of themselves.
class TcxRegExprParser {
public:
    TcxRegExprParser(const TcxLexems& lexems, TcxRegExprErrors& errors) : lex_(lexems), errors_(errors) {}

    // The references are collected first because a block is finished before a later \1 to it is
    // reached, and by then it must be known whether to keep a copy.
    std::unique_ptr<TcxRegExprAutomat> Run()
    {
        for (const TcxLexem& l : lex_)
            if (l.Code == relcReference)
                referenced_[l.Text[0] - u'0'] = true;
        TcxRegExprParserAlts alts;
        AltEnd end;
        // Outside a block ParseAlt stops at a bar or at the end. After a trailing "|", as in "a|",
        // the loop runs once more and the empty alternative is reported.
        do {
            auto alt = std::make_unique<TcxRegExprParserAlt>();
            end = ParseAlt(*alt, false);
            alts.push_back(std::move(alt));
        } while (end != AltEnd::End);
        // Counts everything in the caller's list, including errors recorded there before the parse
        // began, so a tree is not wired for an expression that failed to scan.
        if (errors_.Count() > 0)
            return nullptr;
        return std::make_unique<TcxRegExprAutomat>(std::move(alts));
    }

private:
    bool AtEnd() const { return pos_ >= lex_.size(); }
    // The code has to be tested along with the text: a quoted or escaped ")" has the same text but
    // is a symbol.
    static bool IsSpecial(const TcxLexem& l, char16_t ch) { return l.Code == relcSpecial && l.Text[0] == ch; }
    void Error(const TcxLexem& l, const std::string& message) { errors_.Add({l.Line, l.Column, message}); }

    // An item of the given height fits at the current nesting; otherwise the error is recorded:
    // the blocks the mask itself nests are too deep, or what it copies (a {n,m} expansion's chain
    // of optional copies, a reference's block) makes the mask too large.
    bool Fits(const TcxLexem& l, long long depth, const TResStringRec& refusal = scxRegExprTooDeep)
    {
        // nesting_ is the number of blocks open around the item. For a{0,1000} the height asked
        // for is 1 + 2 + 1000 = 1003, which fits within up to 21 open blocks.
        if (nesting_ + depth <= MaxDepth)
            return true;
        Error(l, Msg(refusal));
        return false;
    }

    // Parses items into alt until something ends it, and consumes the lexem that did. Errors do
    // not stop it: after an empty alternative it returns as if the alternative had ended normally,
    // so in "a||b" the caller goes on to parse "b".
    AltEnd ParseAlt(TcxRegExprParserAlt& alt, bool inBlock)
    {
        bool first = true;
        while (!AtEnd()) {
            const TcxLexem& l = lex_[pos_++];
            if (first && IsSpecial(l, u'|')) {
                Error(l, Msg(scxRegExprCantCreateEmptyAlt));
                return AltEnd::Bar;
            }
            // Also reached after a bar, so "(a|)" is refused just like "()". first is cleared by
            // any lexem, even a faulty one, which avoids a second error about emptiness.
            if (first && inBlock && IsSpecial(l, u')')) {
                Error(l, Msg(scxRegExprCantCreateEmptyBlock));
                return AltEnd::Close;
            }
            first = false;
            if (l.Code == relcSpecial) {
                if (IsSpecial(l, u'|'))
                    return AltEnd::Bar;
                if (IsSpecial(l, u')')) {
                    if (inBlock)
                        return AltEnd::Close;
                    Error(l, Msg(scxRegExprIllegalSymbol, ")"));
                } else
                    ParseSpecial(alt, l);
            } else
                ParseOther(alt, l);
        }
        // Running out of lexems at once means an empty expression, a trailing bar or a "(" with
        // nothing after it; there is no lexem to take a position from.
        if (first)
            errors_.Add({0, 0, Msg(scxRegExprCantCreateEmptyAlt)});
        return AltEnd::End;
    }

    // l is already consumed. The handlers for "(", "{" and "[" read on from pos_ up to their own
    // closing lexem; the quantifiers act on the last item of alt.
    void ParseSpecial(TcxRegExprParserAlt& alt, const TcxLexem& l)
    {
        switch (l.Text[0]) {
        case u'(': Append(alt, ParseBlock()); break;
        case u'*': ApplyQuantifier(alt, l, std::make_unique<TcxRegExprStarQuantifier>(), scxRegExprCantUseStarQuantifier); break;
        case u'+': ApplyQuantifier(alt, l, std::make_unique<TcxRegExprPlusQuantifier>(), scxRegExprCantUsePlusQuantifier); break;
        case u'?': ApplyQuantifier(alt, l, std::make_unique<TcxRegExprQuestionQuantifier>(), scxRegExprCantUseStarQuantifier); break;
        case u'{': ParseParameterQuantifier(alt, l); break;
        case u'[': ParseEnumeration(alt); break;
        default: Error(l, Msg(scxRegExprIllegalSymbol, CharText(l.Text[0]))); break;
        }
    }

    void ParseOther(TcxRegExprParserAlt& alt, const TcxLexem& l)
    {
        if (l.Code == relcInteger)
            return Error(l, Msg(scxRegExprIllegalIntegerValue));
        if (l.Code == relcReference) {
            // Only blocks opened so far can be named: in (a)\2(b) the reference comes too early
            // and is refused.
            const std::size_t n = l.Text[0] - u'0';
            if (n > blocks_.size())
                return Error(l, Msg(scxRegExprTooBigReferenceNumber));
            // A reference repeats the pattern, not the text that was typed: (a|b)\1 also accepts
            // "ab". Height is checked before the budget so that a refused copy is not charged, and
            // the copy is pushed directly because Spend has already counted it; Append would count
            // it twice.
            const TcxRegExprParserItem& block = *blocks_[n - 1];
            if (Fits(l, block.Depth(), scxRegExprTooLarge) && Spend(l, block.StateCount()))
                alt.Items.push_back(block.Clone());
            return;
        }
        Append(alt, std::make_unique<TcxRegExprParserSimpleItem>(CharItem(l)));
    }

    // The default takes the lexem's character literally. References and integers must be sorted
    // out by the caller, or they would end up here as symbols.
    static std::unique_ptr<TcxRegExprItem> CharItem(const TcxLexem& l)
    {
        switch (l.Code) {
        case relcAll: return std::make_unique<TcxRegExprAll>();
        case relcId: return std::make_unique<TcxRegExprIdLetter>(false);
        case relcNotId: return std::make_unique<TcxRegExprIdLetter>(true);
        case relcDigit: return std::make_unique<TcxRegExprDigit>(false);
        case relcNotDigit: return std::make_unique<TcxRegExprDigit>(true);
        case relcSpace: return std::make_unique<TcxRegExprSpace>(false);
        case relcNotSpace: return std::make_unique<TcxRegExprSpace>(true);
        case relcDateSeparator: return std::make_unique<TcxRegExprDateSeparator>();
        case relcTimeSeparator: return std::make_unique<TcxRegExprTimeSeparator>();
        default: return std::make_unique<TcxRegExprSymbol>(l.Text[0]);
        }
    }

    // Counts the states without checking the budget, since items written out in the source grow
    // only with its length. Copies can multiply and go through Spend instead.
    void Append(TcxRegExprParserAlt& alt, ItemPtr item)
    {
        states_ += item->StateCount();
        alt.Items.push_back(std::move(item));
    }

    // The lexer refused parentheses nested deeper than the bound, so this recursion is bounded.
    ItemPtr ParseBlock()
    {
        auto block = std::make_unique<TcxRegExprParserBlockItem>();
        // The number is taken before the contents are parsed, so blocks count by their opening
        // parenthesis: in ((a)b) the outer block is 1 and the inner one 2.
        const std::size_t index = blocks_.size();
        blocks_.push_back(block.get());
        ++nesting_;
        AltEnd end;
        // Stops at the end of the lexems as well as at ")", so an unclosed block still returns;
        // the lexer has counted the missing parenthesis.
        do {
            auto alt = std::make_unique<TcxRegExprParserAlt>();
            end = ParseAlt(*alt, true);
            block->Alts.push_back(std::move(alt));
        } while (end == AltEnd::Bar);
        --nesting_;
        block->Close();
        // The block's own states were not counted by Append while its items were.
        states_ -= block->StateCount() - 2;
        // A later quantifier may replace the block itself; a reference clones a copy taken now.
        if (index + 1 < std::size(referenced_) && referenced_[index + 1]) {
            // Taken before any quantifier is read, so in (a)+\1 the reference repeats (a) without
            // the plus. In (a){2}\1 the expansion destroys the original block and the copy is what
            // remains to clone. Entries that no reference names are not read again.
            snapshots_.push_back(block->Clone());
            blocks_[index] = snapshots_.back().get();
        }
        return block;
    }

    // Gives the item the quantifier, or wraps it in a block that carries it (a*? is (a*)?).
    static void Quantify(ItemPtr& slot, std::unique_ptr<TcxRegExprQuantifier> quantifier)
    {
        // An item holds one quantifier, so the first one costs nothing and a further one needs a
        // block around the item. Callers account for the two states of that block and check the
        // height.
        if (slot->HasSimpleQuantifier()) {
            slot->SetQuantifier(std::move(quantifier));
            return;
        }
        auto block = std::make_unique<TcxRegExprParserBlockItem>();
        block->SetQuantifier(std::move(quantifier));
        block->Alts.push_back(std::make_unique<TcxRegExprParserAlt>());
        block->Alts[0]->Items.push_back(std::move(slot));
        block->Close();
        slot = std::move(block);
    }

    void ApplyQuantifier(TcxRegExprParserAlt& alt, const TcxLexem& l, std::unique_ptr<TcxRegExprQuantifier> quantifier,
                         const TResStringRec& cannotApply)
    {
        // Without an item before it, as at the start of an alternative, the quantifier has nothing
        // to act on.
        if (alt.Items.empty())
            return Error(l, Msg(scxRegExprIllegalQuantifier, CharText(l.Text[0])));
        ItemPtr& item = alt.Items.back();
        // Repeating something that can match nothing is refused: a** and (a?)* are errors. a+*
        // passes, because a+ takes at least one character, and becomes (a+)*.
        if (quantifier->CanRepeat() && item->CanEmpty())
            return Error(l, Msg(cannotApply));
        // Handled before the height check because setting the quantifier adds neither height nor
        // states. Otherwise the item gains a wrapping block, hence one more level and, below, two
        // more states.
        if (item->HasSimpleQuantifier()) {
            item->SetQuantifier(std::move(quantifier));
            return;
        }
        if (!Fits(l, item->Depth() + 1))
            return;
        Quantify(item, std::move(quantifier));
        states_ += 2;
    }

    bool Spend(const TcxLexem& l, long long states)
    {
        // Compares with what is left of the budget; the count changes only when the request is
        // granted. Append may already have taken states_ past the limit, in which case the
        // difference is negative and any copy is refused.
        if (states > MaxStates - states_) {
            Error(l, Msg(scxRegExprTooLarge));
            return false;
        }
        states_ += states;
        return true;
    }

    // Reads "n}", "n,}" or "n,m}" after the brace; m is -1 for "n,}" and n for "n}".
    bool ReadCounts(long long& n, long long& m)
    {
        // Stops as soon as the value passes the bound, so a long row of digits cannot overflow it.
        auto integer = [&](long long& value) {
            if (AtEnd() || lex_[pos_].Code != relcInteger)
                return false;
            value = 0;
            for (char16_t d : lex_[pos_++].Text) {
                value = value * 10 + (d - u'0');
                if (value > MaxQuantifierCount)
                    return false;
            }
            return true;
        };
        // Moves on only when the lexem matches, so the alternatives below can be tried one after
        // another at the same position.
        auto special = [&](char16_t ch) {
            if (AtEnd() || !IsSpecial(lex_[pos_], ch))
                return false;
            ++pos_;
            return true;
        };
        if (!integer(n))
            return false;
        if (special(u'}')) {
            m = n;
            return true;
        }
        if (!special(u','))
            return false;
        if (special(u'}')) {
            m = -1;
            return true;
        }
        // The order matters: the closing brace is taken only for a valid pair. For {3,2} the test
        // fails before it, and SkipBraces then finds that brace.
        return integer(m) && m >= n && special(u'}');
    }

    void SkipBraces()
    {
        // Resumes after the closing brace, so that the rest of a bad count does not cause errors
        // of its own.
        while (!AtEnd())
            if (IsSpecial(lex_[pos_++], u'}'))
                return;
    }

    void ParseParameterQuantifier(TcxRegExprParserAlt& alt, const TcxLexem& l)
    {
        long long n = 0, m = 0;
        if (!ReadCounts(n, m) || alt.Items.empty()) {
            SkipBraces();
            return Error(l, Msg(scxRegExprIncorrectParameterQuantifier));
        }
        ItemPtr& item = alt.Items.back();
        // A star on an item that can match nothing would loop through its transparent block.
        if (item->CanMissing() || (m < 0 && item->CanEmpty()))
            return Error(l, Msg(scxRegExprCantUseParameterQuantifier));
        // The expansion's height: its own block, the chain of optional copies, a wrapped copy.
        if (!Fits(l, item->Depth() + 2 + (m > n ? m - n : 0), scxRegExprTooLarge))
            return;
        // "n,}" needs n copies and a starred one. The charge is an upper bound, allowing a block
        // of two states for the result and for each copy: a{2,4} is charged 4 + 2 * 5 = 14 states,
        // though its expansion has 8.
        const long long copies = m < 0 ? n + 1 : m;
        if (!Spend(l, item->StateCount() * copies + 2 * (copies + 1)))
            return;
        // Expand only clones from the old item, which is destroyed by this assignment once the new
        // block is complete.
        item = Expand(*item, n, m);
    }

    // The result is a block with a simple quantifier, so a quantifier that follows can be set on
    // it directly, as in a{2}*. With n and m both 0 it holds one alternative without items.
    static ItemPtr Expand(const TcxRegExprParserItem& item, long long n, long long m)
    {
        auto result = std::make_unique<TcxRegExprParserBlockItem>();
        auto alt = std::make_unique<TcxRegExprParserAlt>();
        for (long long i = 0; i < n; ++i)
            alt->Items.push_back(item.Clone());
        if (m < 0) {
            alt->Items.push_back(item.Clone());
            Quantify(alt->Items.back(), std::make_unique<TcxRegExprStarQuantifier>());
        } else if (m > n) {
            // Each optional copy is allowed only after the one before it.
            ItemPtr chain = item.Clone();
            Quantify(chain, std::make_unique<TcxRegExprQuestionQuantifier>());
            // Builds the chain from the innermost copy outwards. For a{2,4} it starts as a?, the
            // loop runs once for i = 3 and makes (aa?)?, and with the two required copies the
            // result is aa(aa?)?.
            for (long long i = n + 1; i < m; ++i) {
                auto block = std::make_unique<TcxRegExprParserBlockItem>();
                block->SetQuantifier(std::make_unique<TcxRegExprQuestionQuantifier>());
                auto inner = std::make_unique<TcxRegExprParserAlt>();
                inner->Items.push_back(item.Clone());
                inner->Items.push_back(std::move(chain));
                block->Alts.push_back(std::move(inner));
                block->Close();
                chain = std::move(block);
            }
            alt->Items.push_back(std::move(chain));
        }
        result->Alts.push_back(std::move(alt));
        result->Close();
        return result;
    }

    static std::unique_ptr<TcxRegExprItem> EnumerationItem(const TcxLexem& l)
    {
        // Inside brackets \1 is simply the digit, since a class takes single characters and cannot
        // hold a block.
        if (l.Code == relcReference)
            return std::make_unique<TcxRegExprSymbol>(l.Text[0]);
        return CharItem(l);
    }

    void ParseEnumeration(TcxRegExprParserAlt& alt)
    {
        bool inverse = false;
        if (!AtEnd() && IsSpecial(lex_[pos_], u'^')) {
            inverse = true;
            ++pos_;
        }
        // Covers both [] and [^]; the bracket is consumed so that parsing resumes after the class.
        if (!AtEnd() && IsSpecial(lex_[pos_], u']'))
            return Error(lex_[pos_++], Msg(scxRegExprCantCreateEmptyEnum));
        auto enumeration = std::make_unique<TcxRegExprUserEnumeration>(inverse);
        while (!AtEnd()) {
            const TcxLexem& l = lex_[pos_++];
            if (IsSpecial(l, u']'))
                break;
            // A special dash here has no start of a range before it, as the second one in [a-c-e].
            // It is reported and skipped, and the rest of the class is still read.
            if (IsSpecial(l, u'-')) {
                Error(l, Msg(scxRegExprIllegalSymbol, "-"));
                continue;
            }
            // A range takes three lexems, so one must exist after the dash. Both ends have to be
            // plain symbols, which refuses [\d-z], and the start must be strictly lower: [a-a] is
            // refused just as [c-a] is.
            if (!AtEnd() && IsSpecial(lex_[pos_], u'-') && pos_ + 1 < lex_.size()) {
                const TcxLexem& dash = lex_[pos_++];
                const TcxLexem& finish = lex_[pos_++];
                if (l.Code != relcSymbol || finish.Code != relcSymbol)
                    Error(dash, Msg(scxRegExprIllegalSymbol, "-"));
                else if (l.Text[0] < finish.Text[0])
                    enumeration->Add(std::make_unique<TcxRegExprSubrange>(l.Text[0], finish.Text[0]));
                else
                    Error(finish, Msg(scxRegExprSubrangeOrder));
                continue;
            }
            enumeration->Add(EnumerationItem(l));
        }
        // However many members it has, the class is one item and costs one state.
        Append(alt, std::make_unique<TcxRegExprParserSimpleItem>(std::move(enumeration)));
    }

    const TcxLexems& lex_;
    TcxRegExprErrors& errors_;
    std::size_t pos_ = 0;
    // The blocks in the order they were opened; a named one points to its copy once closed.
    std::vector<const TcxRegExprParserItem*> blocks_;
    // Owns the copies that blocks_ points to, so they last as long as the parser.
    std::vector<ItemPtr> snapshots_;
    // Indexed by the digit itself, 1 to 9; entry 0 stays unused.
    bool referenced_[10] = {};
    // Blocks currently open around the position being parsed; Fits adds it to an item's own
    // height.
    long long nesting_ = 0;
    // Starts at 1 for the automaton's own start state. It may run above the real number, as an
    // expansion is charged by its upper bound.
    long long states_ = 1;
};

} // namespace

// Appends to both lists without clearing them; a caller that reuses them must empty them first.
void cxRegExprScan(const std::u16string& source, TcxLexems& lexems, TcxRegExprErrors& errors)
{
    TcxRegExprLexer(source, lexems, errors).Run();
}

// Null means that errors is not empty. The lexems are needed only during the call, as the tree
// takes its characters out of them.
std::unique_ptr<TcxRegExprAutomat> cxRegExprParse(const TcxLexems& lexems, TcxRegExprErrors& errors)
{
    return TcxRegExprParser(lexems, errors).Run();
}

} // namespace cx
