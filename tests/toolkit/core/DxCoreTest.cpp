/*
 * Checks the core helpers: hashing, hex and code page conversion, character classes, stream
 * formats and the repository of resource strings. Narrow text is treated as UTF-8 unless a code
 * page is given, which several tests rely on when they compare narrow with wide literals. The
 * stream tests build their input byte by byte and check the position or target left behind as well
 * as the result. In the repository tests, callbacks fill products with named records, and lookup,
 * translation and listeners then work on those products.
 */
#include <gtest/gtest.h>

#include "toolkit/core/cxLibraryStrs.h"
#include "toolkit/core/dxCore.h"

using namespace cx;

TEST(DxCore, ElfHashIgnoresCase)
{
    EXPECT_EQ(dxElfHash("abc"), dxElfHash("ABC"));
    EXPECT_EQ(dxElfHash(""), 0u);
    // A single letter hashes to its upper-case code. The narrow and wide forms of a text below
    // agree too, so the hash runs over decoded characters rather than UTF-8 bytes.
    EXPECT_EQ(dxElfHash("A"), 0x41u);
    EXPECT_EQ(dxElfHash("非本地址"), dxElfHash(u"非本地址"));
    // Long texts fold the top bits back in and stay within 28 bits.
    EXPECT_LT(dxElfHash("a rather long property name that overflows"), 0x10000000u);
}

TEST(DxCore, HexHelpersRejectInvalidDigits)
{
    EXPECT_EQ(dxBinToHex(std::string("\x01\xAB\xFF", 3)), "01ABFF");
    // Lower-case digits are accepted, and a last digit without a partner is dropped: the seven
    // digits give three bytes.
    EXPECT_EQ(dxHexToBin("01abFF7"), std::string("\x01\xAB\xFF", 3));
    EXPECT_THROW(dxHexToBin("0G"), EConvertError);
    // A space counts as an invalid digit; it is not skipped.
    EXPECT_THROW(dxHexToBin("12 3"), EConvertError);
}

TEST(DxCore, CharsetsCodePagesAndColours)
{
    EXPECT_EQ(dxGetCodePageFromCharset(130), 949);
    EXPECT_EQ(dxGetCodePageFromCharset(134), 936);
    // A charset without a mapping gives 0, which the conversions below treat as UTF-8.
    EXPECT_EQ(dxGetCodePageFromCharset(163), 0);
    // Two bytes per character in code page 936, so these eight bytes are the four characters
    // expected below.
    const std::string gbk = "\xB7\xC7\xB1\xBE\xB5\xD8\xD6\xB7";
    std::u16string wide = dxAnsiStringToWideString(gbk, 936);
    EXPECT_EQ(wide, u"非本地址");
    EXPECT_EQ(dxWideStringToAnsiString(wide, 936), gbk);
    EXPECT_EQ(dxWideStringToAnsiString(wide, 0), "非本地址");
    // A character the code page lacks becomes one '?', whatever its length in UTF-8.
    EXPECT_EQ(dxWideStringToAnsiString(u"a非b", 1252), "a?b");
    EXPECT_EQ(dxAnsiStringToWideString("caf\xE9", 1252), u"café");
    // TColor keeps red in its lowest byte and the quad keeps it in the third, so the outer bytes
    // change places. The second argument becomes the top, alpha byte. The next case has the system
    // colour bit set, so its index is resolved to a real colour first.
    EXPECT_EQ(dxColorToRGBQuad(0x0000FF, 0), 0x00FF0000u);
    EXPECT_EQ(dxColorToRGBQuad(static_cast<TColor>(0x8000000F), 0xFF), 0xFFD4D0C8u);   // button face
    TdxAnsiCharSet digits = TdxAnsiCharSet::Range('0', '9');
    EXPECT_TRUE(dxCharInSet('5', digits));
    EXPECT_FALSE(dxCharInSet('a', digits));
    EXPECT_TRUE(dxCharIsAlpha('q'));
    // Where char is signed this value is negative, and it must still be classified without being
    // taken for a digit.
    EXPECT_FALSE(dxCharIsNumeric('\xE9'));
}

TEST(DxCore, StringTypesOfEachCharacter)
{
    // The whole word of flags, as the system classification gives it: every assigned character,
    // the terminator too, is defined.
    Word types[8] = {};
    // A fatal check, because the flags below mean nothing if the call failed. The letter A also
    // carries the hex digit flag, as does the digit 1.
    ASSERT_TRUE(dxGetStringTypeW(CT_CTYPE1, u"A1 \u7535\u0378", 5, types));
    EXPECT_EQ(types[0], C1_UPPER | C1_XDIGIT | C1_ALPHA | C1_DEFINED);   // 0x381
    EXPECT_EQ(types[1], C1_DIGIT | C1_XDIGIT | C1_DEFINED);
    EXPECT_EQ(types[2], C1_SPACE | C1_BLANK | C1_DEFINED);
    EXPECT_EQ(types[3], C1_ALPHA | C1_DEFINED);                          // 电: 0x300
    EXPECT_EQ(types[4], 0);                                              // unassigned
    // A length of -1 includes the terminator, so two characters fill three words and the target
    // needs room for one more than the text.
    ASSERT_TRUE(dxGetStringTypeA(0, CT_CTYPE1, "a,", -1, types));   // to the terminator, typed too
    EXPECT_EQ(types[0], C1_LOWER | C1_XDIGIT | C1_ALPHA | C1_DEFINED);
    EXPECT_EQ(types[1], C1_PUNCT | C1_DEFINED);
    EXPECT_EQ(types[2], C1_CNTRL | C1_DEFINED);
    EXPECT_EQ(dxGetAnsiCharCType1('\xE9'), 0);   // a byte of a UTF-8 sequence is no character
    // Only the first kind of flags is known; nothing, or a null text, fails.
    EXPECT_FALSE(dxGetStringTypeW(CT_CTYPE2, u"A", 1, types));
    EXPECT_FALSE(dxGetStringTypeA(0, CT_CTYPE1, nullptr, 1, types));
    EXPECT_FALSE(dxGetStringTypeW(CT_CTYPE1, u"A", 0, types));
}

TEST(DxCore, PointerSlotsKeepAllBits)
{
    void* slot = nullptr;
    // Uses the full 64 bits with differing digits, so a slot that kept only half the pointer would
    // show up.
    void* value = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x123456789ABCDEF0ULL));
    WritePointer(&slot, value);
    EXPECT_EQ(ReadPointer(&slot), value);
}

TEST(DxCore, StreamSignatureProbe)
{
    struct Case { std::string data; bool unicode; std::int64_t position; };
    // The position column tells whether the signature was consumed: 6 after either known
    // signature, 0 when the bytes are put back. A false result alone can't tell an ANSI signature
    // from none.
    const Case cases[] = {
        {"DXUFMT", false, 0},          // exactly six bytes left: not enough, nothing read
        {"DXUFMT!", true, 6},
        {"DXAFMT!", false, 6},
        {"XXXXXXX", false, 0},
    };
    for (const Case& c : cases) {
        TMemoryStream s(std::vector<Byte>(c.data.begin(), c.data.end()));
        EXPECT_EQ(dxIsUnicodeStream(&s), c.unicode) << c.data;
        EXPECT_EQ(s.Position(), c.position) << c.data;
    }
    TMemoryStream out;
    dxWriteStreamType(&out);
    // The probe needs more than the six signature bytes, so one byte of content must follow or the
    // signature would not be recognised.
    out.WriteBuffer("x", 1);
    out.SetPosition(0);
    // Wrapping probes at once, which leaves the position just after the signature, where the
    // content begins.
    TdxStream wrapped(&out);
    EXPECT_FALSE(wrapped.IsUnicode());
    EXPECT_EQ(wrapped.Position(), 6);
}

TEST(DxCore, CountedStrings)
{
    TMemoryStream s;
    // The length is stored in two bytes, so longer text is cut to 65535 characters: the stream
    // holds 2 + 65535 bytes, not 70002.
    dxWriteStr(&s, std::string(70000, 'x'));
    EXPECT_EQ(s.Size(), 2 + 65535);
    s.SetPosition(0);
    EXPECT_EQ(dxReadStr(&s, false).size(), 65535u);

    // The count is in characters, not bytes: 2 announces four bytes of UTF-16, low byte first, so
    // 0x5E 0x97 is U+975E. The result comes back as UTF-8.
    TMemoryStream w(std::vector<Byte>{2, 0, 0x5E, 0x97, 'a', 0});
    EXPECT_EQ(dxReadStr(&w, true), "非a");

    // A stream shorter than its announced length raises and leaves the target as it was.
    TMemoryStream shortStream(std::vector<Byte>{5, 0, 'a', 'b'});
    std::string target = "untouched";
    EXPECT_THROW(dxReadStr(&shortStream, false, target), EReadError);
    EXPECT_EQ(target, "untouched");
}

TEST(DxCore, ReadStringFromStreamKeepsOnlyWhatWasRead)
{
    TMemoryStream s(std::vector<Byte>{'a', 'b', 'c', 'd'});
    // Reading starts at the current position, so only the three bytes after the first are returned
    // and counted.
    s.SetPosition(1);
    std::string text;
    EXPECT_EQ(ReadStringFromStream(&s, text), 3);
    EXPECT_EQ(text, "bcd");
}

namespace {
const TResStringRec sFirst = {1, "first text"};
const TResStringRec sSecond = {2, "second text"};
const TResStringRec sOther = {3, "other text"};
void AddFirstProduct(TdxProductResourceStrings* p)
{
    // Added out of name order on purpose: the repository test expects index 0 to be sFirst.
    p->Add("sSecond", &sSecond);
    p->Add("sFirst", &sFirst);
    p->Add("SFIRST", &sOther);   // a name already there is ignored
}
// Reuses a name of the first product with another record, to show how a name held by two products
// is handled.
void AddSecondProduct(TdxProductResourceStrings* p) { p->Add("sfirst", &sOther); }

struct Listener : IdxLocalizerListener {
    int calls = 0;
    void TranslationChanged() override { ++calls; }
};
} // namespace

TEST(DxCore, ResourceStringsRepository)
{
    TdxResourceStringsRepository repo;
    repo.RegisterProduct("One", &AddFirstProduct);
    repo.RegisterProduct("Two", &AddSecondProduct);
    TdxProductResourceStrings* one = repo.GetProducts(0);
    ASSERT_EQ(one->GetResStringsCount(), 2);
    EXPECT_EQ(one->GetNames(0), "sFirst");
    // String names are found whatever their case, but product names are not: "two" does not find
    // "Two" below.
    EXPECT_EQ(one->GetIndexByName("SSECOND"), 1);
    EXPECT_EQ(repo.GetOriginalValue("sfirst"), "first text");   // the product registered first
    EXPECT_EQ(repo.GetOriginalValue("nothing"), "");
    EXPECT_EQ(repo.GetProductIndexByName("two"), -1);

    repo.Translate();   // no event: nothing happens
    std::vector<std::string> seen;
    repo.OnTranslateString = [&](const std::string& name, const TResStringRec* rec) { seen.push_back(name + ":" + rec->Text); };
    repo.Translate();
    // Products come in order of registration and their strings in order of name. The second
    // product's sfirst is reported as well, although a lookup by name only ever finds the first
    // product's.
    std::vector<std::string> expected = {"sFirst:first text", "sSecond:second text", "sfirst:other text"};
    EXPECT_EQ(seen, expected);

    Listener l;
    repo.AddListener(&l);
    // Adding the same listener twice has no effect: one notification gives one call.
    repo.AddListener(&l);
    repo.NotifyListeners();
    EXPECT_EQ(l.calls, 1);
    repo.RemoveListener(&l);
    repo.UnRegisterProduct("One");
    // Removing an unknown product is harmless, so only "Two" remains.
    repo.UnRegisterProduct("Missing");
    EXPECT_EQ(repo.GetProductsCount(), 1);
}

TEST(CxLibraryStrs, RegisteredUnderTheProductKeyInTableOrder)
{
    const auto& table = cxLibraryResourceStringTable();
    // Fatal, because the fixed indexes up to 23 below need a full table.
    ASSERT_EQ(table.size(), 24u);
    EXPECT_STREQ(table[0].name, "scxCantCreateRegistryKey");
    EXPECT_EQ(table[0].resString->Identifier, 65302);
    EXPECT_STREQ(table[10].name, "cxSDateWednesday");
    EXPECT_EQ(table[10].resString->Identifier, 65280);
    EXPECT_STREQ(table[23].name, "cxSDateNow");

    cxLibraryStrsUnit::Initialize();
    // The repository is shared by the whole process, so the product is found by name rather than
    // at a fixed index, and Finalize must remove it again for later tests.
    TdxResourceStringsRepository* repo = dxResourceStringsRepository();
    int index = repo->GetProductIndexByName("VedavivIzodero");
    ASSERT_GE(index, 0);
    TdxProductResourceStrings* product = repo->GetProducts(index);
    ASSERT_EQ(product->GetResStringsCount(), 24);
    // Goes by name because a product need not keep the table's order. Pointers are compared, so
    // the product must hold the table's own records.
    for (const auto& entry : table)
        EXPECT_EQ(product->GetResString(product->GetIndexByName(entry.name)), entry.resString) << entry.name;
    EXPECT_EQ(repo->GetOriginalValue("scxCantCreateRegistryKey"), "Can't create the registry key: \\%s");
    cxLibraryStrsUnit::Finalize();
    EXPECT_EQ(repo->GetProductIndexByName("VedavivIzodero"), -1);
}
