/*
 * Writes values, defined properties and whole components through TWriter into a memory stream,
 * then reads them back with TReader or checks the exact bytes. A writer holds data back until it
 * is flushed or destroyed, so the tests close its scope before they look at the stream. Damaged
 * input is made by shortening good bytes or spelling out bad ones, and the expected answer is
 * EReadError whatever the cause. TDefinedObject and TFussyComponent supply the callbacks and
 * setters through which the reader reaches an object, and they record how far it got.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Filer.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/TypInfo.h"

#include <new>
#include <string>
#include <vector>

using namespace rtl;

TEST(Filer, ValuesRoundTripThroughTheBuffer)
{
    TMemoryStream stream;
    {
        // The first string alone takes more than 8 bytes, so values have to survive being split
        // across buffer fills.
        TWriter writer(&stream, 8);
        writer.WriteString("名字 \"x\"");
        writer.WriteWideString(u"wide\u00e9");
        writer.WriteInteger(-5);
        // Needs more than 32 bits, so a value squeezed through the plain integer form would come
        // back changed.
        writer.WriteInt64(std::int64_t(1) << 40);
        writer.WriteBoolean(true);
        writer.WriteChar(0xAB);
        writer.WriteCurrency(Currency::FromScaled(-15000));
        writer.WriteDate(45351.5);
        writer.WriteFloat(0.1);
        writer.WriteSingle(1.5f);
    }   // freeing the writer flushes what is buffered
    stream.SetPosition(0);
    TReader reader(&stream, 500000);
    // NextValue only looks at the kind: the ReadString after it still finds the whole string. From
    // here on the reads must follow the order of the writes, because each value is checked against
    // the kind asked for.
    EXPECT_EQ(reader.NextValue(), vaString);
    EXPECT_EQ(reader.ReadString(), "名字 \"x\"");
    EXPECT_EQ(reader.ReadWideString(), u"wide\u00e9");
    EXPECT_EQ(reader.ReadInteger(), -5);
    EXPECT_EQ(reader.ReadInt64(), std::int64_t(1) << 40);
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_EQ(reader.ReadChar(), 0xAB);
    EXPECT_EQ(reader.ReadCurrency().Value, -15000);
    EXPECT_EQ(reader.ReadDate(), 45351.5);
    // 0.1 has no exact binary form, so exact equality holds only if the full double was stored and
    // not a shortened one.
    EXPECT_EQ(reader.ReadFloat(), 0.1);
    EXPECT_EQ(reader.ReadSingle(), 1.5f);
    EXPECT_TRUE(reader.EndOfStream());
}

TEST(Filer, WrongKindsShortStreamsAndImpossibleLengthsRaise)
{
    TMemoryStream stream;
    {
        // The two values take 13 bytes, 5 for the integer and 8 for the string (kind, four length
        // bytes, three characters), so they fit the buffer and nothing reaches the stream before
        // FlushBuffer.
        TWriter writer(&stream, 100);
        writer.WriteInteger(3);
        writer.WriteString("abc");
        EXPECT_EQ(stream.Size(), 0);   // still buffered
        writer.FlushBuffer();
        EXPECT_EQ(writer.Position(), stream.Size());
    }
    stream.SetPosition(0);
    TReader reader(&stream, 100);
    EXPECT_THROW(reader.ReadString(), EReadError);   // an integer comes first

    std::vector<Byte> bytes = stream.Bytes();
    // The string still announces three characters but only two remain. The integer before it is
    // whole and must still be readable.
    bytes.resize(bytes.size() - 1);
    TMemoryStream shortStream(bytes);
    TReader shortReader(&shortStream, 100);
    EXPECT_EQ(shortReader.ReadInteger(), 3);
    EXPECT_THROW(shortReader.ReadString(), EReadError);

    // The length bytes are little-endian 0x7FFFFFFF, about two thousand million characters, with a
    // single one present. The reader has to answer with EReadError; a failed allocation escaping
    // instead would fail the test.
    TMemoryStream huge(std::vector<Byte>{vaString, 0xFF, 0xFF, 0xFF, 0x7F, 'a'});
    TReader hugeReader(&huge, 100);
    EXPECT_THROW(hugeReader.ReadString(), EReadError);
}

namespace {
// An object with two defined properties: "Count" (an integer, stored when not 0) and "Blob" (bytes,
// stored when there are any).
class TDefinedObject : public TPersistent {
    RTL_CLASS(TDefinedObject, TPersistent)
public:
    int Count = 0;
    std::vector<Byte> Blob;
    // Counts calls of the Blob reader, so a test can tell a callback that never ran from one that
    // ran and left Blob empty.
    int BlobReads = 0;

protected:
    // One method serves both directions: a reader uses the first callback of a property, a writer
    // the second, and the last argument decides whether a writer stores the property at all. When
    // writing, the order of these calls is the order in the stream.
    void DefineProperties(TFiler* filer) override
    {
        TPersistent::DefineProperties(filer);
        filer->DefineProperty(
            "Count", [this](TReader* r) { Count = r->ReadInteger(); }, [this](TWriter* w) { w->WriteInteger(Count); },
            Count != 0);
        filer->DefineBinaryProperty(
            "Blob",
            [this](TStream* s) {
                ++BlobReads;
                // Size is that of this one binary value, so the buffer takes exactly its bytes. An
                // empty value skips the read, as data() of an empty vector may be null.
                Blob.assign(static_cast<size_t>(s->Size()), 0);
                if (!Blob.empty())
                    s->ReadBuffer(Blob.data(), s->Size());
            },
            [this](TStream* s) { s->WriteBuffer(Blob.data(), static_cast<std::int64_t>(Blob.size())); }, !Blob.empty());
    }
};

// Returns the property list as bytes. The inner scope matters: the writer's destructor flushes the
// last buffered bytes, and Bytes() called earlier would miss them.
std::vector<Byte> WriteProps(TDefinedObject& obj)
{
    TMemoryStream stream;
    {
        TWriter writer(&stream, 4);
        writer.WriteProperties(&obj);
    }
    return stream.Bytes();
}
} // namespace

TEST(Filer, DefinedPropertiesWriteNamesWithDataAndReadBack)
{
    TDefinedObject source;
    source.Count = 7;
    source.Blob = {1, 2, 3};
    std::vector<Byte> bytes = WriteProps(source);
    // Each entry is the name as a string with a four-byte little-endian length, followed by its
    // value; "Count" has length 5, 0, 0, 0. Binary data has its own four-byte count, and one
    // vaNull closes the list.
    const std::vector<Byte> expected = {vaString, 5, 0, 0, 0, 'C', 'o', 'u', 'n', 't', vaInteger, 7, 0, 0, 0,
                                        vaString, 4, 0, 0, 0, 'B', 'l', 'o', 'b', vaBinary, 3, 0, 0, 0, 1, 2, 3,
                                        vaNull};
    EXPECT_EQ(bytes, expected);

    TMemoryStream stream(bytes);
    TReader reader(&stream, 100);
    TDefinedObject target;
    reader.ReadProperties(&target);
    EXPECT_EQ(target.Count, 7);
    EXPECT_EQ(target.Blob, source.Blob);
    EXPECT_TRUE(reader.EndOfStream());

    // Properties without data are left out; the list still ends.
    TDefinedObject empty;
    EXPECT_EQ(WriteProps(empty), std::vector<Byte>{vaNull});
}

TEST(Filer, DefinedPropertyNamesMatchWithoutCaseAndAReaderTakesOnlyItsBytes)
{
    // "BLOB" with five bytes, of which the object reads all; then "count".
    std::vector<Byte> bytes = {vaString, 4, 0, 0, 0, 'B', 'L', 'O', 'B', vaBinary, 5, 0, 0, 0, 9, 8, 7, 6, 5,
                               vaString, 5, 0, 0, 0, 'c', 'o', 'u', 'n', 't', vaInteger, 2, 0, 0, 0, vaNull};
    TMemoryStream stream(bytes);
    TReader reader(&stream, 100);
    TDefinedObject target;
    reader.ReadProperties(&target);
    EXPECT_EQ(target.Blob, (std::vector<Byte>{9, 8, 7, 6, 5}));
    EXPECT_EQ(target.BlobReads, 1);
    // Count can only be 2 if reading went on directly behind the fifth byte of the blob, and if
    // the reverse order of the two properties did no harm.
    EXPECT_EQ(target.Count, 2);
}

TEST(Filer, UnknownNamesAndDamagedBinaryValuesRaise)
{
    struct Case {
        const char* what;
        std::vector<Byte> bytes;
    };
    // The second case claims 0x7FFFFFFF bytes and holds one. In the last, Count itself is sound
    // and only the closing vaNull is absent, so the error comes after a good property.
    const Case cases[] = {
        {"unknown name", {vaString, 1, 0, 0, 0, 'X', vaInteger, 1, 0, 0, 0, vaNull}},
        {"binary count beyond the bytes", {vaString, 4, 0, 0, 0, 'B', 'l', 'o', 'b', vaBinary, 0xFF, 0xFF, 0xFF, 0x7F, 1}},
        {"binary expected, integer found", {vaString, 4, 0, 0, 0, 'B', 'l', 'o', 'b', vaInteger, 1, 0, 0, 0, vaNull}},
        {"no end of list", {vaString, 5, 0, 0, 0, 'C', 'o', 'u', 'n', 't', vaInteger, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TMemoryStream stream(c.bytes);
        TReader reader(&stream, 100);
        TDefinedObject target;
        EXPECT_THROW(reader.ReadProperties(&target), EReadError) << c.what;
        EXPECT_TRUE(target.Blob.empty()) << c.what;
        // The kind and the count have to be checked before the callback is called, so a bad binary
        // value never reaches the object.
        EXPECT_EQ(target.BlobReads, 0) << c.what;
        EXPECT_TRUE(reader.PropName().empty()) << c.what;
    }
}

namespace {
// A component whose values refuse what a damaged stream may carry, each with another of the
// run-time library's errors (or the system's want of memory), and whose Loaded may refuse too.
class TFussyComponent : public TComponent {
    RTL_CLASS(TFussyComponent, TComponent)
    explicit TFussyComponent(TComponent* owner = nullptr) : TComponent(owner) {}
    int Level() const { return level_; }
    // Values 1 to 5 throw before the assignment, so level_ keeps its old value. 6 is accepted here
    // and refused later by Loaded, which is why that case ends with level 6.
    void SetLevel(int value)
    {
        switch (value) {
        case 1: throw EConvertError("'x' is not a valid integer value");
        case 2: throw ERangeError("Range check error");
        case 3: throw EComponentError("Duplicate name");
        case 4: throw EVariantError("Invalid variant type conversion");
        case 5: throw std::bad_alloc();
        default: level_ = value;
        }
    }
    void Loaded() override
    {
        TComponent::Loaded();
        if (level_ == 6)
            throw EInvalidOperation("Cannot load level 6");
    }

private:
    int level_ = 0;
};

// Initialising this constant runs the registration once. Without it the reader could not find
// "Level" by name and no case would reach the setter.
const bool fussyPropsRegistered = [] {
    RegisterPublishedProperties(TFussyComponent::StaticClass(),
                                {PublishedProp<TFussyComponent, int>("Level", tkInteger, &TFussyComponent::Level,
                                                                     &TFussyComponent::SetLevel)});
    return true;
}();

// Builds a component by hand: class name, component name, one property with its value, end of
// list. Nothing is checked, so names and classes that a real component could not have can be
// written too.
std::vector<Byte> FussyStream(const std::string& className, const std::string& name, int level)
{
    TMemoryStream stream;
    {
        TWriter writer(&stream, 4096);
        writer.WriteString(className);
        writer.WriteString(name);
        writer.WriteString("Level");
        writer.WriteInteger(level);
        writer.WriteListEnd();
    }
    return stream.Bytes();
}
} // namespace

// Whatever refuses a value of a damaged component stream (the name, the class, a property's
// setter, Loaded), the reader raises its own error, which is what a host catches around a load.
TEST(Filer, AComponentStreamIsReadOrRefusedWithTheReadErrorAlone)
{
    ASSERT_TRUE(fussyPropsRegistered);
    struct Case {
        const char* name;
        std::vector<Byte> bytes;
        bool refused;
        int level;   // the value the component holds afterwards
    } cases[] = {
        {"a name that is no identifier", FussyStream("TFussyComponent", "a b", 7), true, 0},
        {"a name that starts with a digit", FussyStream("TFussyComponent", "1st", 7), true, 0},
        {"another class", FussyStream("TComponent", "", 7), true, 0},
        {"a conversion error", FussyStream("TFussyComponent", "", 1), true, 0},
        {"a range error", FussyStream("TFussyComponent", "", 2), true, 0},
        {"a component error", FussyStream("TFussyComponent", "", 3), true, 0},
        {"a variant error", FussyStream("TFussyComponent", "", 4), true, 0},
        {"no memory", FussyStream("TFussyComponent", "", 5), true, 0},
        {"refused by Loaded", FussyStream("TFussyComponent", "", 6), true, 6},
        {"a sound stream", FussyStream("TFussyComponent", "Fussy1", 7), false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFussyComponent component;
        TMemoryStream stream(c.bytes);
        if (c.refused) {
            EXPECT_THROW(stream.ReadComponent(&component), EReadError);
        } else {
            stream.ReadComponent(&component);
            EXPECT_EQ(component.Name(), "Fussy1");
        }
        // The bad names and the wrong class come with level 7, which the setter would accept; a
        // level still 0 shows they were refused before any property was set.
        EXPECT_EQ(component.Level(), c.level);
        // Must hold after a refusal as well: a failed load may not leave the component marked as
        // loading.
        EXPECT_FALSE(component.ComponentState().Contains(csLoading));
    }
}
