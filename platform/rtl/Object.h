#pragma once
// The object model: class metas (class references), virtual constructors, interfaces and
// freeing. See docs/architecture.md, "Platform layer conventions".
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace rtl {

class TObject;

// What a class reference points at: the class's name, its parent and the factories of its
// virtual constructors, one per constructor signature; and the class's own teardown, so that a
// teardown an override cut short can still run the class's part (TObject::Free).
class TClassMeta {
public:
    // Runs the BeforeDestruction of the class (its own or the one it inherits) on an object of
    // it, without the virtual call: an override further down is not run.
    using Teardown = void (*)(TObject*);
    TClassMeta(const char* name, const TClassMeta* parent, Teardown teardown = nullptr, bool declaresTeardown = false,
               const std::type_info* type = nullptr)
        : name_(name), parent_(parent), teardown_(teardown), declaresTeardown_(declaresTeardown), type_(type)
    {
    }
    TClassMeta(const TClassMeta&) = delete;
    TClassMeta& operator=(const TClassMeta&) = delete;

    const std::string& ClassName() const { return name_; }
    const TClassMeta* ClassParent() const { return parent_; }
    bool InheritsFrom(const TClassMeta* other) const;
    bool InheritsFrom(const TClassMeta& other) const { return InheritsFrom(&other); }

    Teardown ClassTeardown() const { return teardown_; }
    // Whether the class overrides BeforeDestruction itself.
    bool DeclaresTeardown() const { return declaresTeardown_; }
    // The C++ class the meta was declared in (none for TObject's).
    const std::type_info* Type() const { return type_; }

    // Factories are added by TClassRef<...>::Of<T>() (and so by RegisterClass).
    using ErasedFactory = void (*)();
    void AddFactory(std::type_index signature, ErasedFactory f) const;
    ErasedFactory FindFactory(std::type_index signature) const;

private:
    std::string name_;
    const TClassMeta* parent_;
    Teardown teardown_;
    bool declaresTeardown_;
    const std::type_info* type_;
    mutable std::vector<std::pair<std::type_index, ErasedFactory>> factories_;
};

// Declares the class meta of a class and the exact-class query; put it first in the class body.
// It leaves the access at public.
#define RTL_CLASS(Self, Parent)                                                                  \
public:                                                                                          \
    static void RunClassTeardown(::rtl::TObject* object)                                         \
    {                                                                                            \
        static_cast<Self*>(object)->Self::BeforeDestruction();                                   \
    }                                                                                            \
    static const ::rtl::TClassMeta& StaticClass()                                                \
    {                                                                                            \
        static const ::rtl::TClassMeta meta(                                                     \
            #Self, &Parent::StaticClass(), &Self::RunClassTeardown,                              \
            std::is_same_v<decltype(&Self::BeforeDestruction), void (Self::*)()>, &typeid(Self)); \
        return meta;                                                                             \
    }                                                                                            \
    const ::rtl::TClassMeta& ClassType() const override { return StaticClass(); }

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();

    static const TClassMeta& StaticClass();
    virtual const TClassMeta& ClassType() const { return StaticClass(); }
    const std::string& ClassName() const { return ClassType().ClassName(); }
    bool InheritsFrom(const TClassMeta& meta) const { return ClassType().InheritsFrom(meta); }

    // Runs while the object is still whole, before any destructor: components tear down here.
    // An override that raises before it called its class's base cut the teardown short: Free
    // tells the failure and runs the teardown of the classes below that override all the same,
    // once, while the object is whole (TeardownOwed).
    virtual void BeforeDestruction() {}
    // Whether the teardown of the object's classes has yet to run: asked after a BeforeDestruction
    // that raised (a component's is owed until its own teardown ran). Nothing is owed by default.
    virtual bool TeardownOwed() const { return false; }
    // Frees the object: FreeStarting, BeforeDestruction, then delete. Null-safe through
    // FreeAndNil/FreeObject. Asked while a dispatch runs (FreeDeferral.h), an object that defers
    // its release withdraws at once and is destroyed when the outermost dispatch returns; a
    // second Free meanwhile does nothing.
    void Free();
    // A plain delete is a Free, whatever deletes (the program's own delete, a std::unique_ptr, a
    // container): the teardown runs while the object is whole, and asked during a dispatch an
    // object that defers its release waits as its Free does. A teardown that raises goes to the
    // application's handler (logged off the main thread) and the object goes all the same:
    // nothing leaves a delete. The delete of Free itself, and of the deferred release, only
    // destroys. Objects on the stack or held as members are destroyed as any C++ object.
    static void operator delete(TObject* object, std::destroying_delete_t);

protected:
    // The first step of Free, before any class's BeforeDestruction: the object notes that it is
    // going (a control takes no more queued messages or window events from here on).
    virtual void FreeStarting() {}
    // Whether a Free asked for during a dispatch waits for its end (controls do: their code
    // goes on after the handlers they fire). Other objects are freed at once.
    virtual bool DefersFree() const { return false; }
    // The part of a deferred Free done at once, after FreeStarting: everything the rest of the
    // program can observe (the object leaves what holds it, stops acting, and those who watch
    // it forget it). BeforeDestruction follows when the dispatch ends and must allow for it.
    virtual void Withdraw() {}
};

inline void FreeObject(TObject* obj)
{
    if (obj)
        obj->Free();
}

template <class T>
void FreeAndNil(T*& obj)
{
    T* tmp = obj;
    obj = nullptr;
    FreeObject(tmp);
}

struct FreeDeleter {
    void operator()(TObject* obj) const { FreeObject(obj); }
};
// An owning pointer that frees through Free().
template <class T>
using UniqueObject = std::unique_ptr<T, FreeDeleter>;

// A class reference whose virtual constructor takes Args...: it names a class derived from
// Base and creates instances of that class.
template <class Base, class... Args>
class TClassRef {
public:
    using Factory = Base* (*)(Args...);

    TClassRef() = default;
    template <class T>
    static TClassRef Of()
    {
        static_assert(std::is_base_of_v<Base, T>);
        Factory f = [](Args... args) -> Base* { return new T(args...); };
        T::StaticClass().AddFactory(typeid(Factory), reinterpret_cast<TClassMeta::ErasedFactory>(f));
        return TClassRef(&T::StaticClass(), f);
    }
    // The reference for a meta whose factory of this signature was registered; empty otherwise.
    static TClassRef FromMeta(const TClassMeta* meta)
    {
        if (!meta || !meta->InheritsFrom(Base::StaticClass()))
            return {};
        auto f = reinterpret_cast<Factory>(meta->FindFactory(typeid(Factory)));
        return f ? TClassRef(meta, f) : TClassRef();
    }

    explicit operator bool() const { return meta_ != nullptr; }
    const TClassMeta* Meta() const { return meta_; }
    const std::string& ClassName() const { return meta_->ClassName(); }
    bool InheritsFrom(const TClassMeta& other) const { return meta_ && meta_->InheritsFrom(other); }
    Base* Create(Args... args) const { return factory_(args...); }

    friend bool operator==(const TClassRef& a, const TClassRef& b) { return a.meta_ == b.meta_; }

private:
    TClassRef(const TClassMeta* meta, Factory f) : meta_(meta), factory_(f) {}
    const TClassMeta* meta_ = nullptr;
    Factory factory_ = nullptr;
};

// Exact-class test ("ClassType = TFoo").
template <class T>
bool IsExactly(const TObject* obj)
{
    return obj && &obj->ClassType() == &T::StaticClass();
}

// ---------------------------------------------------------------------------------------------
// Interfaces are abstract classes; an object supports an interface when it derives from it.
struct TGUID {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::uint8_t D4[8] = {};
    friend bool operator==(const TGUID& a, const TGUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

inline constexpr long S_OK = 0;
inline constexpr long E_NOINTERFACE = static_cast<long>(0x80004002L);

class IUnknown {
public:
    virtual ~IUnknown() = default;
    virtual long QueryInterface(const TGUID& iid, void** obj) = 0;
    virtual int _AddRef() = 0;
    virtual int _Release() = 0;
};

template <class I, class T>
I* Supports(T* obj)
{
    return dynamic_cast<I*>(obj);
}

// ---------------------------------------------------------------------------------------------
// The class registry of streaming: classes found by name.
void RegisterClassMeta(const TClassMeta& meta);
void UnRegisterClassMeta(const TClassMeta& meta);
const TClassMeta* GetClass(const std::string& name);   // null when not registered
const TClassMeta& FindClass(const std::string& name);  // EClassNotFound when not registered

} // namespace rtl
