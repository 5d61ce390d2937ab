/*
 * Saves an object and its children under slash-separated paths and reads them back. The public
 * store and restore calls pick a reader or writer class, create one and hand it to
 * StoreWithExistingWriter or RestoreWithExistingReader, which open the medium, start the recursive
 * walk at the root object and close it again. At each object the walk moves the properties first
 * and then gives each child a storage of its own, whose path prefix is the parent's path. Values
 * pass through Variants, with enumerations and sets turned into text by the conversion helpers at
 * the top. Type information or the stored-object interfaces supply the names and values.
 */
#include "toolkit/core/cxStorage.h"

#include <deque>
#include <new>
#include <unordered_map>
#include <vector>

#include <algorithm>
#include <cstring>

#include "platform/rtl/Locale.h"
#include "platform/vcl/Unwatched.h"

namespace cx {

// --- text conversions ---------------------------------------------------------------------------
std::string StringToHexString(const std::string& text) { return dxBinToHex(text); }

std::string HexStringToString(const std::string& text) { return dxHexToBin(text); }

// The stream is read from its start, whatever its position was, and its bytes become hex digits
// after a fixed "Hex:" mark. The two bytes "AB" give "Hex:4142". A null or empty stream gives an
// empty text, without the mark.
std::string StreamToString(TStream* stream)
{
    if (!stream || stream->Size() == 0)
        return {};
    stream->SetPosition(0);
    std::string bytes;
    ReadStringFromStream(stream, bytes);
    return "Hex:" + StringToHexString(bytes);
}

void StringToStream(const std::string& text, TStream* stream)
{
    // The mark takes four characters and one byte takes two digits, so the shortest text that
    // carries data has six. Anything of five or fewer, including an empty text, leaves the stream
    // as it was.
    if (!stream || text.size() <= 5)
        return;
    // Drops the four characters of the mark by position, without comparing them with "Hex:".
    std::string bytes = HexStringToString(text.substr(4));
    if (!bytes.empty())
        stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// Accepts the two words in either case and nothing else: "true" and "True" both pass, while "1" or
// an empty text raises EPropertyConvertError.
bool StringToBoolean(const std::string& text)
{
    std::string up = UpperCase(text);
    if (up == "TRUE")
        return true;
    if (up == "FALSE")
        return false;
    throw EPropertyConvertError("");
}

std::string EnumerationToString(int value, const std::vector<std::string>& names)
{
    // The value is an index into the names, so with three names 0 to 2 are accepted, and -1 or 3
    // raises the error before the vector is touched.
    if (value < 0 || value >= static_cast<int>(names.size()))
        throw EPropertyConvertError("");
    return names[static_cast<std::size_t>(value)];
}

int StringToEnumeration(const std::string& text, const std::vector<std::string>& names)
{
    std::string up = AnsiUpperCase(text);
    // Case is ignored and the first match wins, so of two names that differ only in case the later
    // one cannot be reached from its text.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (AnsiUpperCase(names[i]) == up)
            return static_cast<int>(i);
    throw EPropertyConvertError("");
}

// Each set bit is an index into the names, and the result lists them from the lowest bit up. With
// the names a, b, c and one byte holding 5 (bits 0 and 2), the text is "[a,c]"; no bits give "[]".
std::string SetToString(const void* set, int size, const std::vector<std::string>& names)
{
    std::uint32_t bits = 0;
    // At most four bytes are copied, as that is all the 32-bit work value can hold; bytes not
    // copied stay zero.
    std::memcpy(&bits, set, static_cast<std::size_t>(std::clamp(size, 0, 4)));
    // Keeps the low 8 * size bits, so a size of 2 keeps 0xFFFF. Size 4 is left out because
    // shifting a 32-bit value by 32 is undefined, and there all bits count anyway.
    if (size >= 1 && size <= 3)
        bits &= (std::uint32_t(1) << (8 * size)) - 1;
    std::string result;
    for (int i = 0; i < 32; ++i) {
        if (!(bits & (std::uint32_t(1) << i)))
            continue;
        // A bit without a name cannot be written as text, so it raises an error and is not dropped
        // silently.
        if (i >= static_cast<int>(names.size()))
            throw EPropertyConvertError("");
        result += (result.empty() ? "" : ",") + names[static_cast<std::size_t>(i)];
    }
    return "[" + result + "]";
}

// Reads the bracketed list that SetToString writes. The result is built in a local value and
// copied to the target at the end, so a text refused for its brackets leaves the target unchanged.
void StringToSet(const std::string& text, void* set, int size, const std::vector<std::string>& names)
{
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        throw EPropertyConvertError("");
    std::string inner = text.substr(1, text.size() - 2);
    std::uint32_t bits = 0;
    std::size_t pos = 0;
    // The test is "<=" so that an empty last piece is still visited. For "a,c" the pieces start at
    // 0 and 2, the next start is 4, past the length of 3, and the loop ends.
    while (pos <= inner.size()) {
        std::size_t end = inner.find(',', pos);
        bool last = end == std::string::npos;
        if (last)
            end = inner.size();
        std::string piece = AnsiUpperCase(inner.substr(pos, end - pos));
        // An empty last piece comes from "[]" or from a closing comma and is passed over. A piece
        // that matches no name adds no bit and raises no error; blanks are not trimmed, so " c"
        // does not match "c".
        if (!(last && piece.empty()))
            for (std::size_t i = 0; i < names.size() && i < 32; ++i)
                if (AnsiUpperCase(names[i]) == piece) {
                    bits |= std::uint32_t(1) << i;
                    break;
                }
        pos = end + 1;
    }
    std::memcpy(set, &bits, static_cast<std::size_t>(std::clamp(size, 0, 4)));
}

// Puts a backslash in front of a path that lacks one: "Software\App" becomes "\Software\App". An
// empty path stays empty.
std::string cxStorageMakeAbsoluteRegistryPath(const std::string& path)
{
    return !path.empty() && path[0] != '\\' ? "\\" + path : path;
}

// "a/b/c" fills the list with a and b and returns "c". A name without a slash is returned whole
// with the list emptied, and "a/" returns an empty last segment.
std::string cxStorageSplitFullName(const std::string& fullName, std::vector<std::string>& parents)
{
    parents.clear();
    std::size_t pos = 0, slash;
    while ((slash = fullName.find('/', pos)) != std::string::npos) {
        parents.push_back(fullName.substr(pos, slash - pos));
        pos = slash + 1;
    }
    return fullName.substr(pos);
}

// The date test comes first, so a text that happens to read as a date or time comes back as a date
// and not as a string.
Variant cxStorageStringToVariant(const std::string& text)
{
    TDateTime d;
    if (TryStrToDateTime(text, d))
        return Variant::FromDate(d);
    return Variant(text);
}

bool cxStorageIsQuotedValue(const std::string& text)
{
    // At least two characters are needed, since in a text made of one quote the same character
    // would count as both the opening and the closing one.
    return text.size() > 1 && text.front() == '"' && text.back() == '"';
}

// --- TcxStorage ---------------------------------------------------------------------------------
TcxStorage::TcxStorage(const std::string& storageName, TStream* stream)
    : StorageName(storageName), StorageStream(stream)
{
}

void TcxStorage::RestoreFromIni(TObject* object) { RestoreFrom(object, TcxCustomReaderClass::Of<TcxIniFileReader>()); }
void TcxStorage::RestoreFromRegistry(TObject* object) { RestoreFrom(object, TcxCustomReaderClass::Of<TcxRegistryReader>()); }
void TcxStorage::RestoreFromStream(TObject* object) { RestoreFrom(object, TcxCustomReaderClass::Of<TcxStreamReader>()); }
void TcxStorage::StoreToIni(TObject* object) { StoreTo(object, TcxCustomWriterClass::Of<TcxIniFileWriter>()); }
void TcxStorage::StoreToRegistry(TObject* object) { StoreTo(object, TcxCustomWriterClass::Of<TcxRegistryWriter>()); }
void TcxStorage::StoreToStream(TObject* object) { StoreTo(object, TcxCustomWriterClass::Of<TcxStreamWriter>()); }

void TcxStorage::RestoreFrom(TObject* object, TcxCustomReaderClass readerClass)
{
    // The reader lives for this one call and is freed on return, also when the restore throws.
    UniqueObject<TcxCustomReader> reader(readerClass.Create(StorageName, StorageStream));
    RestoreWithExistingReader(object, reader.get());
}

// A damaged layout (a stream cut or changed, an INI value edited by hand) is refused with the
// read error alone, whatever refused it: the reader, or a setter of the object or of a child (a
// conversion, a range). A host that catches EReadError around a restore is not ended by it.
void TcxStorage::RestoreWithExistingReader(TObject* object, TcxCustomReader* reader)
{
    // With no reader, or one that reports nothing to read, the restore ends quietly and the object
    // keeps its present state.
    if (!reader || !reader->CanRead())
        return;
    SetStoredObject(object);
    reader->BeginRead();
    // Set up after BeginRead has returned, so a BeginRead that throws is not followed by EndRead.
    const vcl::UndoScope endRead(vcl::Unwatched(), [reader] { reader->EndRead(); });
    try {
        InternalRestoreFrom(reader, "");
    } catch (const EReadError&) {
        // Handlers are tried in order, so this one and the next must stand before the general
        // Exception handler. An error that is already a read error is passed on as it is, without
        // a second prefix.
        throw;
    } catch (const EAbort&) {
        // EAbort is the silent exception of the VCL; turned into a read error it would be shown to
        // the user.
        throw;
    } catch (const Exception& e) {
        // Child objects are restored by storages of their own, so the name given here is that of
        // the root object even when a child caused the error.
        throw EReadError("Error reading " + GetObjectName() + ": " + e.Message);
    } catch (const std::bad_alloc&) {
        throw EReadError("Error reading " + GetObjectName() + ": Out of memory");
    }
}

void TcxStorage::StoreTo(TObject* object, TcxCustomWriterClass writerClass)
{
    // ReCreate is handed to the writer at its creation; the walk itself does not look at it.
    UniqueObject<TcxCustomWriter> writer(writerClass.Create(StorageName, StorageStream, ReCreate));
    StoreWithExistingWriter(object, writer.get());
}

void TcxStorage::StoreWithExistingWriter(TObject* object, TcxCustomWriter* writer)
{
    // As on restore, a writer that cannot write ends the call quietly and nothing is stored.
    if (!writer || !writer->CanWrite())
        return;
    SetStoredObject(object);
    writer->BeginWrite();
    const vcl::UndoScope endWrite(vcl::Unwatched(), [writer] { writer->EndWrite(); });
    InternalStoreTo(writer, "");
}

// Builds the full path of the stored object; an empty name stands for the object's own. With
// NamePrefix "Main" the root "Grid" gets "Main.Grid", and its child "Columns", whose storage has
// the prefix "Main.Grid/", gets "Main.Grid/Columns".
std::string TcxStorage::ObjectPath(const std::string& name)
{
    std::string n = name.empty() ? GetObjectName() : name;
    if (!NamePrefix.empty())
        n = NamePrefix + "." + n;
    return objectPathPrefix_ + n;
}

std::unique_ptr<TcxStorage> TcxStorage::MakeChildStorage(const std::string& path, TObject* child)
{
    // The child storage needs neither name nor stream, because the open reader or writer is passed
    // down the recursion. Its NamePrefix stays empty too, so that prefix appears once, at the
    // root.
    auto storage = std::make_unique<TcxStorage>(std::string(), nullptr);
    storage->objectPathPrefix_ = path + "/";
    storage->storedObject_ = child;
    storage->OnTestClassProperty = OnTestClassProperty;
    storage->OnGetComponentByName = OnGetComponentByName;
    storage->Modes = Modes;
    storage->SaveComponentsByName = SaveComponentsByName;
    return storage;
}

// Brackets each object between BeginWriteObject and EndWriteObject, and the children are written
// inside that bracket. A writer can therefore rely on proper nesting: a parent is begun before its
// children and ended after them.
void TcxStorage::InternalStoreTo(TcxCustomWriter* writer, const std::string& name)
{
    std::string path = ObjectPath(name);
    const std::string& className = storedObject_->ClassName();
    writer->BeginWriteObject(path, className);
    TStringList properties;
    GetProperties(&properties);
    for (int i = 0; i < properties.Count(); ++i) {
        Variant value = GetPropertyValue(properties[i]);
        // A property without a value is left out of the medium altogether, which is also how a
        // stored object can decline to store a name it has listed.
        if (!value.IsEmpty() && !value.IsNull())
            writer->WriteProperty(path, className, properties[i], value);
    }
    TStringList children;
    GetChildren(&children);
    for (int i = 0; i < children.Count(); ++i)
        MakeChildStorage(path, children.GetObject(i))->InternalStoreTo(writer, children[i]);
    writer->EndWriteObject(path, className);
}

// Sets the object's own properties first, then pairs the stored children with the present ones,
// and goes down into each pair. What the medium lists drives the loop, so a property that was not
// stored keeps its present value.
void TcxStorage::InternalRestoreFrom(TcxCustomReader* reader, const std::string& name)
{
    std::string path = ObjectPath(name);
    const std::string& className = storedObject_->ClassName();
    TStringList properties;
    reader->ReadProperties(path, className, &properties);
    for (int i = 0; i < properties.Count(); ++i) {
        if (properties[i].empty())
            continue;
        Variant value = reader->ReadProperty(path, className, properties[i]);
        if (!value.IsNull())
            SetPropertyValue(properties[i], value);
    }
    TStringList storedNames, storedClassNames;
    reader->ReadChildren(path, className, &storedNames, &storedClassNames);
    TStringList existing;
    GetChildren(&existing);
    // Children listed without a name get their object name here. Storing does the same through
    // ObjectPath, so both sides look for such a child under one name.
    CreateChildrenNames(&existing);
    // The current children by name (ignoring case), each matched at most once and the first of
    // a name first: one look-up per stored child, however many children there are.
    std::unordered_map<std::string, std::deque<int>> byName;
    for (int i = 0; i < existing.Count(); ++i)
        byName[UpperCase(existing[i])].push_back(i);
    std::vector<bool> matched(static_cast<std::size_t>(existing.Count()), false);
    for (int i = 0; i < storedNames.Count(); ++i) {
        TObject* child = nullptr;
        std::string childName;
        // With the present children "A" and "a", the stored names "a" and "A" take them in list
        // order: the first stored name gets index 0, the second index 1. A third "A" finds the
        // queue empty and counts as a new child.
        auto found = byName.find(UpperCase(storedNames[i]));
        if (found != byName.end() && !found->second.empty()) {
            const int index = found->second.front();
            found->second.pop_front();
            matched[static_cast<std::size_t>(index)] = true;
            child = existing.GetObject(index);
            childName = existing[index];
        } else if (GetStorageModes().Contains(smChildrenCreating)) {
            // A reader may return fewer class names than child names; a missing one is passed on
            // as an empty text.
            std::string storedClass = i < storedClassNames.Count() ? storedClassNames[i] : std::string();
            child = CreateChild(storedNames[i], storedClass);
            childName = storedNames[i];
        }
        // The child is null when creating is switched off or CreateChild declined; its stored data
        // is then skipped along with everything below it.
        if (child)
            MakeChildStorage(path, child)->InternalRestoreFrom(reader, childName);
    }
    // Works from the snapshot taken before any child was created, so new children are not in it
    // and cannot be deleted here. Going from last to first removes collection items from the end,
    // which leaves the earlier ones in place.
    if (GetStorageModes().Contains(smChildrenDeleting))
        for (int i = existing.Count() - 1; i >= 0; --i)
            if (!matched[static_cast<std::size_t>(i)])
                DeleteChild(existing[i], existing.GetObject(i));
}

// The stored-object interface comes before the component name, so a component that implements it
// is stored under the name it chooses. Anything else is called "Object".
std::string TcxStorage::GetObjectName(TObject* object)
{
    if (!object)
        object = storedObject_;
    if (auto* stored = dynamic_cast<IcxStoredObject*>(object))
        return stored->GetObjectName();
    if (auto* component = dynamic_cast<TComponent*>(object))
        return component->Name();
    return "Object";
}

void TcxStorage::GetProperties(TStrings* list)
{
    if (auto* stored = dynamic_cast<IcxStoredObject*>(storedObject_)) {
        if (stored->GetProperties(list))
            return;
        // The object returned false, so the published names are added to its own list. Names
        // already there are skipped, or the property would be written twice.
        TStringList published;
        GetAllPublishedProperties(&published);
        for (int i = 0; i < published.Count(); ++i)
            if (list->IndexOf(published[i]) < 0)
                list->Add(published[i]);
        return;
    }
    GetAllPublishedProperties(list);
}

void TcxStorage::GetAllPublishedProperties(TStrings* list)
{
    if (!storedObject_)
        return;
    // Method properties (event handlers) are left out, as there is no value to store for them.
    for (const TPropInfo* p : GetPropList(storedObject_->ClassType()))
        if (p->Kind != tkMethod)
            list->Add(p->Name);
}

void TcxStorage::GetAllPublishedClassProperties(TStrings* list)
{
    if (!storedObject_)
        return;
    for (const TPropInfo* p : GetPropList(storedObject_->ClassType()))
        if (p->Kind == tkClass)
            list->Add(p->Name);
}

// Gives null for an unknown name, for a property that is not an object and for one without a
// getter, so callers need a single test.
TObject* TcxStorage::GetClassProperty(const std::string& name)
{
    const TPropInfo* p = storedObject_ ? GetPropInfo(storedObject_->ClassType(), name) : nullptr;
    return p && p->Kind == tkClass && p->GetObject ? p->GetObject(storedObject_) : nullptr;
}

void TcxStorage::GetChildren(TStringList* list)
{
    auto* parent = dynamic_cast<IcxStoredParent*>(storedObject_);
    if (parent)
        parent->GetStoredChildren(list);
    // From here on the children need smSavePublishedClassProperties, the items of a plain
    // collection included; children listed by the object itself are added without it.
    if (!GetStorageModes().Contains(smSavePublishedClassProperties))
        return;
    // Items are named by their index: "0", "1" and so on. They are left out when the object lists
    // its own children, as the same items could then be stored twice.
    if (auto* collection = dynamic_cast<TCollection*>(storedObject_); collection && !parent)
        for (int i = 0; i < collection->Count(); ++i)
            list->AddObject(IntToStr(i), collection->Items(i));
    TStringList names;
    GetAllPublishedClassProperties(&names);
    for (int i = 0; i < names.Count(); ++i) {
        TObject* object = GetClassProperty(names[i]);
        if (object && TestClassProperty(names[i], object))
            list->AddObject(names[i], object);
    }
}

void TcxStorage::CreateChildrenNames(TStringList* list)
{
    for (int i = 0; i < list->Count(); ++i)
        if (list->Get(i).empty())
            list->Put(i, GetObjectName(list->GetObject(i)));
}

TObject* TcxStorage::CreateChild(const std::string& name, const std::string& className)
{
    TObject* child = nullptr;
    if (auto* parent = dynamic_cast<IcxStoredParent*>(storedObject_))
        child = parent->CreateChild(name, className);
    // The collection is the second choice, used when the object is no stored parent or its
    // CreateChild returned null. Add takes no name, so a new item is matched to its stored data by
    // the caller alone.
    if (!child)
        if (auto* collection = dynamic_cast<TCollection*>(storedObject_))
            child = collection->Add();
    return child;
}

// For an object that is neither a stored parent nor a collection nothing is deleted, so objects
// held by published properties stay even with smChildrenDeleting.
void TcxStorage::DeleteChild(const std::string& name, TObject* object)
{
    if (auto* parent = dynamic_cast<IcxStoredParent*>(storedObject_))
        parent->DeleteChild(name, object);
    else if (dynamic_cast<TCollection*>(storedObject_))
        FreeObject(object);
}

namespace {
// A Boolean is mapped by hand to 0 or 1, the two indexes a pair of names has; a "true" given as -1
// would be refused by EnumerationToString.
int Ordinal(const Variant& v) { return v.VType() == varBoolean ? (v.ToBoolean() ? 1 : 0) : v.ToInteger(); }
} // namespace

Variant TcxStorage::GetPublishedValue(const TPropInfo* prop)
{
    switch (prop->Kind) {
    case tkInteger: case tkChar: case tkWChar:
        return Variant(prop->Get(storedObject_).ToInteger());
    case tkEnumeration:
        // Enumerations and sets are stored by name and not by number, so stored data survives a
        // reordering of the values but not a renaming.
        return Variant(EnumerationToString(Ordinal(prop->Get(storedObject_)), prop->EnumNames));
    case tkFloat:
        return Variant(prop->Get(storedObject_).ToDouble());
    case tkString: case tkLString:
        return Variant(prop->Get(storedObject_).ToString());
    case tkSet: {
        auto bits = static_cast<std::uint32_t>(prop->Get(storedObject_).ToInt64());
        return Variant(SetToString(&bits, prop->SetSize, prop->EnumNames));
    }
    case tkWString:
        return Variant(std::u16string_view(VarToWideStr(prop->Get(storedObject_))));
    case tkVariant:
        return prop->Get(storedObject_);
    case tkInt64:
        return Variant(prop->Get(storedObject_).ToInt64());
    default:
        return {};
    }
}

// Published properties are read through their type information; object properties, unreadable
// kinds and unknown names go to the stored-object interface. A value that nobody supplies stays
// empty, and InternalStoreTo then skips it.
Variant TcxStorage::GetPropertyValue(const std::string& name)
{
    Variant value;
    auto* stored = dynamic_cast<IcxStoredObject*>(storedObject_);
    const TPropInfo* prop = storedObject_ ? GetPropInfo(storedObject_->ClassType(), name) : nullptr;
    bool viaInterface = GetUseInterfaceOnly();
    if (!viaInterface && prop && prop->Kind == tkClass) {
        if (SaveComponentsByName) {
            TObject* held = prop->GetObject ? prop->GetObject(storedObject_) : nullptr;
            // What is stored is the component's name and not its contents. If the property holds
            // null or an object that is no component, the value stays empty.
            if (auto* component = dynamic_cast<TComponent*>(held))
                value = Variant(component->Name());
        } else
            viaInterface = true;
    } else if (!viaInterface && prop && prop->Get && prop->Kind != tkMethod && prop->Kind != tkUnknown
               && prop->Kind != tkArray && prop->Kind != tkRecord && prop->Kind != tkInterface)
        value = GetPublishedValue(prop);
    else
        viaInterface = true;
    if (viaInterface && stored)
        stored->GetPropertyValue(name, value);
    // Stores a Boolean as the words that StringToBoolean accepts, so the text does not depend on
    // how a medium writes Booleans.
    if (value.VType() == varBoolean)
        value = Variant(std::string(value.ToBoolean() ? "True" : "False"));
    return value;
}

void TcxStorage::SetPublishedValue(const TPropInfo* prop, const Variant& value)
{
    switch (prop->Kind) {
    case tkInteger: case tkChar: case tkWChar:
        prop->Set(storedObject_, Variant(value.ToInteger()));
        break;
    case tkEnumeration:
        prop->Set(storedObject_, Variant(StringToEnumeration(value.ToString(), prop->EnumNames)));
        break;
    case tkFloat:
        prop->Set(storedObject_, Variant(value.ToDouble()));
        break;
    case tkString: case tkLString:
        prop->Set(storedObject_, Variant(value.ToString()));
        break;
    case tkSet: {
        std::uint32_t bits = 0;
        // StringToSet fills the local 32-bit value, which the setter receives as a 64-bit integer,
        // the same form the getter delivers.
        StringToSet(value.ToString(), &bits, prop->SetSize, prop->EnumNames);
        prop->Set(storedObject_, Variant(static_cast<std::int64_t>(bits)));
        break;
    }
    case tkWString:
        prop->Set(storedObject_, Variant(std::u16string_view(VarToWideStr(value))));
        break;
    case tkVariant:
        prop->Set(storedObject_, value);
        break;
    case tkInt64:
        prop->Set(storedObject_, Variant(value.ToInt64()));
        break;
    default:
        break;
    }
}

// Mirrors GetPropertyValue: unknown names, and every name when only the interface is to be used,
// go to the stored object, and without that interface the value is dropped.
void TcxStorage::SetPropertyValue(const std::string& name, const Variant& value)
{
    if (value.IsNull())
        return;
    auto* stored = dynamic_cast<IcxStoredObject*>(storedObject_);
    const TPropInfo* prop = storedObject_ ? GetPropInfo(storedObject_->ClassType(), name) : nullptr;
    if (GetUseInterfaceOnly() || !prop) {
        if (stored)
            stored->SetPropertyValue(name, value);
        return;
    }
    if (prop->Kind == tkClass) {
        // The value is taken as a component name if it is a string and the property's class
        // descends from TComponent. A name that cannot be resolved leaves the property as it is.
        if (SaveComponentsByName && VarIsStr(value) && prop->PropClass
            && prop->PropClass->InheritsFrom(TComponent::StaticClass())) {
            if (TComponent* component = GetComponentByName(value.ToString()); component && prop->SetObject)
                prop->SetObject(storedObject_, component);
        } else if (stored)
            stored->SetPropertyValue(name, value);
        return;
    }
    if (!prop->Set || prop->Kind == tkMethod || prop->Kind == tkUnknown || prop->Kind == tkArray
        || prop->Kind == tkRecord || prop->Kind == tkInterface) {
        if (stored)
            stored->SetPropertyValue(name, value);
        return;
    }
    SetPublishedValue(prop, value);
}

// An assigned handler replaces Modes entirely; the two are not combined. It is asked anew at every
// use, so its answer should not change during one walk.
TcxStorageModes TcxStorage::GetStorageModes()
{
    return OnGetStorageModes.Assigned() ? OnGetStorageModes() : Modes;
}

bool TcxStorage::GetUseInterfaceOnly()
{
    return OnGetUseInterfaceOnly.Assigned() ? OnGetUseInterfaceOnly() : UseInterfaceOnly;
}

TComponent* TcxStorage::GetComponentByName(const std::string& name)
{
    return OnGetComponentByName.Assigned() ? OnGetComponentByName(name) : nullptr;
}

// Without a handler every object property is accepted; a handler can keep out references to
// objects that belong elsewhere, or that would lead the recursion back up.
bool TcxStorage::TestClassProperty(const std::string& name, TObject* object)
{
    return OnTestClassProperty.Assigned() ? OnTestClassProperty(name, object) : true;
}

} // namespace cx
