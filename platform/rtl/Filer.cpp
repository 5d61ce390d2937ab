/*
 * Turns values, and whole components, into tagged bytes in a stream and back. The writer gathers
 * its bytes in a buffer that FlushBuffer hands to the stream, while the reader takes them from the
 * stream and checks the tag before the value. A component goes out as its class name, its own
 * name, then pairs of property name and value up to a list end. One DefineProperties of an object
 * serves both directions: the writer puts its propPath_ before the names it is given, and the
 * reader keeps the name it has just read in propName_ until a matching call takes it.
 */
#include "platform/rtl/Filer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Updates.h"

namespace rtl {

namespace {
// Lays out a number with its lowest byte first on every machine, so a stream can move between
// them: 0x01020304 becomes 04 03 02 01. A big-endian machine has to turn the copied bytes round.
template <class T>
void ToLE(T value, Byte* out)
{
    std::memcpy(out, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(out, out + sizeof(T));
}
} // namespace

TWriter::TWriter(TStream* stream, int bufSize) : TFiler(stream, bufSize)
{
    // Must come before the line below, which calls through the pointer.
    if (!stream_)
        throw EWriteError("Stream write error");
    // start_ is the stream position of the first byte still in the buffer, so Position is right
    // without a flush: started at 100 with 24 bytes waiting, it gives 124.
    start_ = stream_->Position();
    buffer_.reserve(static_cast<std::size_t>(bufSize_));
}

TWriter::~TWriter()
{
    // An exception that left a destructor would end the program.
    try {
        FlushBuffer();
    } catch (...) {
        // A destructor cannot report it; callers that care flush first.
    }
}

// Appends first and looks at the size afterwards, so the buffer may grow past bufSize_ and
// bufSize_ is a threshold, not a limit. With a size of 4096 and 4095 bytes waiting, 8 more make
// one write of 4103.
void TWriter::Put(const void* data, std::size_t count)
{
    const Byte* p = static_cast<const Byte*>(data);
    buffer_.insert(buffer_.end(), p, p + count);
    if (buffer_.size() >= static_cast<std::size_t>(bufSize_))
        FlushBuffer();
}

template <class T>
void TWriter::PutLE(T value)
{
    Byte bytes[sizeof(T)];
    ToLE(value, bytes);
    Put(bytes, sizeof(T));
}

void TWriter::FlushBuffer()
{
    if (buffer_.empty())
        return;
    stream_->WriteBuffer(buffer_.data(), static_cast<std::int64_t>(buffer_.size()));
    // Moves on by what was written just as the buffer empties, so Position gives the same answer
    // before and after a flush. Both change only once WriteBuffer has returned.
    start_ += static_cast<std::int64_t>(buffer_.size());
    buffer_.clear();
}

std::int64_t TWriter::Position() const { return start_ + static_cast<std::int64_t>(buffer_.size()); }

void TWriter::WriteString(const std::string& value)
{
    Tag(vaString);
    // The length is stored ahead of the bytes and no terminator follows, so a text may hold zero
    // bytes.
    PutLE(static_cast<std::uint32_t>(value.size()));
    Put(value.data(), value.size());
}

void TWriter::WriteWideString(const std::u16string& value)
{
    Tag(vaWString);
    // The length counts 16-bit units, not bytes: three units are stored as 3 and take six bytes.
    // ReadWideString relies on this when it gives ReadLength a unit size of 2.
    PutLE(static_cast<std::uint32_t>(value.size()));
    for (char16_t c : value)
        PutLE(static_cast<std::uint16_t>(c));
}

void TWriter::WriteInteger(std::int32_t value) { Tag(vaInteger); PutLE(value); }
void TWriter::WriteInt64(std::int64_t value) { Tag(vaInt64); PutLE(value); }
void TWriter::WriteBoolean(bool value) { Tag(vaBoolean); PutLE(static_cast<Byte>(value ? 1 : 0)); }
void TWriter::WriteChar(Byte value) { Tag(vaChar); PutLE(value); }
// The scaled integer itself is stored, and ReadCurrency gives it back to FromScaled, so no amount
// is rounded through a floating-point number.
void TWriter::WriteCurrency(Currency value) { Tag(vaCurrency); PutLE(value.Value); }
void TWriter::WriteDate(TDateTime value) { Tag(vaDate); PutLE(value); }
void TWriter::WriteFloat(double value) { Tag(vaFloat); PutLE(value); }
void TWriter::WriteSingle(float value) { Tag(vaSingle); PutLE(value); }

// Writes the name and lets writeData put the value after it. The object's reading callback has to
// take exactly what writeData wrote, since whatever follows is read as the next name or the list
// end.
void TWriter::DefineProperty(const std::string& name, const TReaderProc&, const TWriterProc& writeData, bool hasData)
{
    if (!hasData || !writeData)
        return;
    WriteString(propPath_ + name);
    writeData(this);
}

void TWriter::DefineBinaryProperty(const std::string& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData)
{
    if (!hasData || !writeData)
        return;
    // The size stands before the bytes in the stream, so the data is gathered in memory first to
    // learn it.
    TMemoryStream data;
    writeData(&data);
    // Checked before the name goes out, so data too large leaves no name without a value behind.
    if (data.Size() > INT32_MAX)
        throw EWriteError("Stream write error");
    WriteString(propPath_ + name);
    Tag(vaBinary);
    PutLE(static_cast<std::uint32_t>(data.Size()));
    Put(data.Bytes().data(), data.Bytes().size());
}

// Stores the defined properties alone, not the published ones that WriteComponent adds. A null
// instance gives an empty list, which ReadProperties accepts for a null instance too.
void TWriter::WriteProperties(TPersistent* instance)
{
    if (instance)
        instance->DefineProperties(this);
    WriteListEnd();
}

// ---------------------------------------------------------------------------------------------
TValueType TReader::NextValue()
{
    // Looks at the tag without taking it: one byte is read and the stream set back by one, so the
    // typed read that follows still finds its tag. The stream must therefore be able to seek.
    Byte tag = ReadLE<Byte>(stream_);
    stream_->Seek(-1, soCurrent);
    return static_cast<TValueType>(tag);
}

// The tag is taken even when it is the wrong one, so after the exception the stream stands behind
// it.
void TReader::Expect(TValueType type)
{
    if (ReadLE<Byte>(stream_) != type)
        throw EReadError("Invalid property value");
}

// Compares a stored length with the bytes left before the caller makes room for it, so a damaged
// length cannot ask for gigabytes. With 100 bytes left, 60 units of 2 bytes need 120 and are
// refused, while 50 pass. The product is taken in 64 bits, where a 32-bit count cannot overflow
// it.
std::uint32_t TReader::ReadLength(std::size_t unitSize)
{
    auto n = ReadLE<std::uint32_t>(stream_);
    std::int64_t left = stream_->Size() - stream_->Position();
    if (static_cast<std::int64_t>(n) * static_cast<std::int64_t>(unitSize) > left)
        throw EReadError("Stream read error");
    return n;
}

std::string TReader::ReadString()
{
    Expect(vaString);
    std::string s(ReadLength(1), '\0');
    if (!s.empty())
        stream_->ReadBuffer(s.data(), static_cast<std::int64_t>(s.size()));
    return s;
}

std::u16string TReader::ReadWideString()
{
    Expect(vaWString);
    std::u16string s(ReadLength(2), u'\0');
    for (auto& c : s)
        c = static_cast<char16_t>(ReadLE<std::uint16_t>(stream_));
    return s;
}

std::int32_t TReader::ReadInteger() { Expect(vaInteger); return ReadLE<std::int32_t>(stream_); }
std::int64_t TReader::ReadInt64() { Expect(vaInt64); return ReadLE<std::int64_t>(stream_); }
bool TReader::ReadBoolean() { Expect(vaBoolean); return ReadLE<Byte>(stream_) != 0; }
Byte TReader::ReadChar() { Expect(vaChar); return ReadLE<Byte>(stream_); }
Currency TReader::ReadCurrency() { Expect(vaCurrency); return Currency::FromScaled(ReadLE<std::int64_t>(stream_)); }
TDateTime TReader::ReadDate() { Expect(vaDate); return ReadLE<double>(stream_); }
double TReader::ReadFloat() { Expect(vaFloat); return ReadLE<double>(stream_); }
float TReader::ReadSingle() { Expect(vaSingle); return ReadLE<float>(stream_); }

// An object calls this for the properties it defines, one after another, and the call whose name
// matches the pending one reads the value. The others return without touching the stream.
void TReader::DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc&, bool)
{
    if (propName_.empty() || !readData || !SameText(name, propName_))
        return;
    // An empty propName_ tells the caller that the name was taken. It is cleared before readData
    // runs, since readData may itself read a nested list, which uses the same field.
    propName_.clear();
    readData(this);
}

void TReader::DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc&, bool)
{
    if (propName_.empty() || !readData || !SameText(name, propName_))
        return;
    propName_.clear();
    Expect(vaBinary);
    // The whole block is taken from the stream before readData sees it, so a callback that reads
    // only part of its data does not shift the values after it.
    std::vector<Byte> bytes(ReadLength(1));
    if (!bytes.empty())
        stream_->ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    TMemoryStream data(std::move(bytes));
    readData(&data);
}

void TReader::ReadProperties(TPersistent* instance)
{
    while (!EndOfList()) {
        std::string name = ReadString();
        propName_ = name;
        if (instance)
            instance->DefineProperties(this);
        // A name still pending was taken by no DefineProperty call, and the kind of its value is
        // unknown, so reading cannot go on past it. With a null instance the first name in the
        // list ends here.
        if (!propName_.empty()) {
            propName_.clear();
            throw EReadError(Format("Property %s does not exist", name));
        }
    }
    ReadListEnd();
}

// ---------------------------------------------------------------------------------------------
// Components: published properties by name, then the defined ones.

namespace {

// The kinds whose value WritePublished can compare with Default as an integer; for a float or a
// text HasDefault has no effect.
bool IsOrdinalProp(const TPropInfo& p)
{
    return p.Kind == tkInteger || p.Kind == tkChar || p.Kind == tkWChar || p.Kind == tkEnumeration ||
           p.Kind == tkSet || p.Kind == tkInt64;
}

// Does not return, so the branches of ReadProperty that call it need no break and cannot reach the
// setter.
[[noreturn]] void InvalidValue(const std::string& name)
{
    throw EReadError(Format("Error reading %s: Invalid property value", name));
}

// Whether an integer from a stream is a value of the ordinal property: a character, a set or a
// 32-bit integer would otherwise keep only some of its bits.
bool FitsOrdinal(const TPropInfo& p, std::int64_t v)
{
    switch (p.Kind) {
    case tkChar: return v >= 0 && v <= 0xFF;
    case tkWChar: return v >= 0 && v <= 0xFFFF;
    case tkInteger: return v >= INT32_MIN && v <= INT32_MAX;
    // Each element of a set is one bit. With 5 names 31 passes, as 31 >> 5 is 0, while 32 leaves 1
    // and is refused. From 32 names on, the bound is the 32 bits a set has in the stream.
    case tkSet: return v >= 0 && (p.EnumNames.size() >= 32 ? v <= UINT32_MAX : (v >> p.EnumNames.size()) == 0);
    case tkInt64: return true;
    default: return false;   // an enumeration is stored by name
    }
}

} // namespace

// Writes the published values of an object, calling itself for the objects it owns. An owned
// object has no entry of its own: its properties carry its name as a prefix, so one with nothing
// to store leaves no trace. The instance must not be null.
void TWriter::WritePublished(TPersistent* instance)
{
    for (const TPropInfo* p : GetPropList(instance->ClassType())) {
        if (p->Kind == tkMethod || (p->Stored && !p->Stored(instance)))
            continue;
        if (p->Kind == tkClass) {
            // An owned object's properties go under its name; a reference to a component is not
            // the component's to store.
            TObject* object = p->GetObject ? p->GetObject(instance) : nullptr;
            auto* persistent = dynamic_cast<TPersistent*>(object);
            if (!persistent || dynamic_cast<TComponent*>(object))
                continue;
            const std::string outer = propPath_;
            // The prefix grows with the depth: Size inside Font is written as Font.Size, and the
            // defined properties of the inner object get the same prefix through DefineProperty.
            propPath_ += p->Name + ".";
            FirstFailure failure;
            failure.Run([&] {
                WritePublished(persistent);
                persistent->DefineProperties(this);
            });
            // The prefix is put back before a failure goes on, or later names from this writer
            // would carry the inner object's path.
            propPath_ = outer;
            failure.Rethrow();
            continue;
        }
        if (!p->Get)
            continue;
        const Variant value = p->Get(instance);
        // A value equal to the default is left out, and a load then keeps what the instance
        // already holds. Default must therefore be the value a new instance starts with, or the
        // property changes on its way through a stream.
        if (IsOrdinalProp(*p) && p->HasDefault && value.ToInt64() == p->Default)
            continue;
        const std::string name = propPath_ + p->Name;
        switch (p->Kind) {
        case tkInteger:
        case tkSet:
            WriteString(name);
            WriteInteger(std::int32_t(value.ToInteger()));
            break;
        case tkInt64:
            WriteString(name);
            WriteInt64(value.ToInt64());
            break;
        case tkChar:
        case tkWChar:
            WriteString(name);
            WriteChar(Byte(value.ToInteger()));
            break;
        case tkEnumeration: {
            WriteString(name);
            // A Boolean property has the enumeration kind too but is stored under its own tag;
            // ReadProperty refuses a name for it.
            if (IsBooleanProp(*p)) {
                WriteBoolean(value.ToBoolean());
                break;
            }
            // By name, so that a stream survives a reordered enumeration.
            const std::int64_t ordinal = value.ToInt64();
            // Only an ordinal with an entry in EnumNames can be stored by name: with three names,
            // 0 to 2.
            if (ordinal < 0 || ordinal >= std::int64_t(p->EnumNames.size()))
                throw EWriteError(Format("Error writing %s: Invalid property value", name));
            WriteString(p->EnumNames[size_t(ordinal)]);
            break;
        }
        case tkFloat:
            WriteString(name);
            WriteFloat(value.ToDouble());
            break;
        case tkString:
        case tkLString:
        case tkWString: {
            // An empty text is every text property's default, and is not written.
            const std::string text = value.ToString();
            if (text.empty())
                break;
            WriteString(name);
            WriteString(text);
            break;
        }
        default:
            break;   // kinds a component stream does not carry
        }
    }
}

void TWriter::WriteComponent(TComponent* instance)
{
    WriteString(instance->ClassName());
    WriteString(instance->Name());
    propPath_.clear();
    WritePublished(instance);
    instance->DefineProperties(this);
    WriteListEnd();
    // Flushing here lets a failed write reach the caller; left to the destructor, it would be
    // swallowed.
    FlushBuffer();
}

void TReader::ReadProperty(TPersistent* instance, const std::string& path)
{
    // Takes off one part of the path at a time: for Font.Size the object behind Font is fetched
    // and the call repeated on it with Size. The inner object must already exist, as nothing here
    // creates it.
    const std::size_t dot = path.find('.');
    if (dot != std::string::npos) {
        const TPropInfo* p = GetPropInfo(instance->ClassType(), path.substr(0, dot));
        auto* inner = p && p->Kind == tkClass && p->GetObject ? dynamic_cast<TPersistent*>(p->GetObject(instance))
                                                              : nullptr;
        if (!inner)
            throw EReadError(Format("Error reading %s.%s: Property %s does not exist", instance->ClassName(), path,
                                    path));
        ReadProperty(inner, path.substr(dot + 1));
        return;
    }
    const TPropInfo* p = GetPropInfo(instance->ClassType(), path);
    if (!p || p->Kind == tkClass || p->Kind == tkMethod || !p->Set) {
        // Not a published value: one of the object's defined properties, or nothing it has.
        propName_ = path;
        // The path has lost its prefix by now, so it compares equal to the plain name the object
        // gives DefineProperty, although the writer stored it with the prefix.
        instance->DefineProperties(this);
        if (!propName_.empty()) {
            propName_.clear();
            throw EReadError(Format("Error reading %s.%s: Property %s does not exist", instance->ClassName(), path,
                                    path));
        }
        return;
    }
    const std::string name = instance->ClassName() + "." + path;
    Variant value;
    switch (NextValue()) {
    case vaInteger:
    case vaInt64: {
        // Either width is accepted for either kind of property, and the value decides: 5 stored as
        // an Int64 fits a 32-bit property, 3000000000 does not.
        std::int64_t v = NextValue() == vaInteger ? ReadInteger() : ReadInt64();
        // With only the last of 32 elements in the set, the stream holds -2147483648, which
        // becomes 2147483648 here. Without this step FitsOrdinal would refuse it as negative.
        if (p->Kind == tkSet && v < 0 && v >= INT32_MIN)
            v = std::uint32_t(v);   // the 32 bits of a set, the last one in the sign of an Integer
        if (!FitsOrdinal(*p, v))
            InvalidValue(name);
        value = Variant(v);
        break;
    }
    case vaChar:
        if (p->Kind != tkChar && p->Kind != tkWChar)
            InvalidValue(name);
        value = Variant(int(ReadChar()));
        break;
    case vaBoolean:
        if (!IsBooleanProp(*p))
            InvalidValue(name);
        value = Variant(ReadBoolean());
        break;
    case vaFloat:
        if (p->Kind != tkFloat)
            InvalidValue(name);
        value = Variant(ReadFloat());
        break;
    case vaString: {
        const std::string text = ReadString();
        if (p->Kind == tkEnumeration && !IsBooleanProp(*p)) {
            std::size_t ordinal = 0;
            // The position of the name in EnumNames is the ordinal, so the third name gives 2;
            // letter case does not matter. Reaching the end means the name is unknown.
            while (ordinal < p->EnumNames.size() && !SameText(p->EnumNames[ordinal], text))
                ++ordinal;
            if (ordinal == p->EnumNames.size())
                InvalidValue(name);
            value = Variant(int(ordinal));
        } else if (p->Kind == tkString || p->Kind == tkLString || p->Kind == tkWString) {
            value = Variant(text);
        } else {
            InvalidValue(name);
        }
        break;
    }
    default:
        InvalidValue(name);
    }
    // Reached only with a value read whole and checked against the property's kind, so a refused
    // one never gets to the setter.
    p->Set(instance, value);
}

// A damaged stream is refused with the stream's error alone, whatever refused its bytes: the
// name, a setter of the component or of an object inside it (a conversion, a range, a name),
// Loaded, or the memory a value asked for. A host that catches EReadError around a load is not
// ended by a damaged file.
void TReader::ReadComponent(TComponent* instance)
{
    const std::string what = instance ? instance->ClassName() : std::string("a component");
    try {
        ReadComponentValues(instance);
    } catch (const EReadError&) {
        // This handler has to stand before the one for Exception, which would otherwise catch the
        // stream's own errors as well and wrap their message a second time.
        throw;
    } catch (const Exception& e) {
        throw EReadError("Error reading " + what + ": " + e.Message);
    } catch (const std::bad_alloc&) {
        throw EReadError("Error reading " + what + ": Out of memory");
    }
}

// Checks the class name before it changes anything in the instance. After that, values are set as
// they arrive, and a failure further on does not take back those already set.
void TReader::ReadComponentValues(TComponent* instance)
{
    const std::string className = ReadString();
    if (!instance || !SameText(className, instance->ClassName()))
        throw EReadError(Format("Invalid stream format: %s where %s was expected", className,
                                instance ? instance->ClassName() : std::string("a component")));
    const std::string name = ReadString();
    // An instance that already has a name keeps it; the stored one fills only an empty name.
    if (!name.empty() && instance->Name().empty())
        instance->SetName(name);
    // The component is loading while its values arrive, in whatever order the stream has them;
    // Loaded ends it, where a component takes what it kept meanwhile. A failed read ends the
    // loading too, without Loaded.
    instance->SetLoading(true);
    try {
        while (!EndOfList())
            ReadProperty(instance, ReadString());
        ReadListEnd();
    } catch (...) {
        instance->SetLoading(false);
        throw;
    }
    instance->Loaded();
}

void TStream::WriteComponent(TComponent* instance)
{
    TWriter writer(this, 4096);
    writer.WriteComponent(instance);
}

// Fills the instance it is given and returns that same one; it creates none, and a null instance
// ends in EReadError.
TComponent* TStream::ReadComponent(TComponent* instance)
{
    TReader reader(this, 4096);
    reader.ReadComponent(instance);
    return instance;
}

} // namespace rtl
