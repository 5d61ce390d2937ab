#pragma once
// The top-level windows in the order they were made, for the tests that choose among them.
//
// QApplication::topLevelWidgets() (and allWidgets()) come in the order of a hash of the widgets'
// addresses, which the address space's layout and QT_HASH_SEED change from one run to the next: a
// seeded walk that picks "one of the windows" from them plays other steps on a replay. Every object
// Qt makes is numbered here as it is made (Qt's hook for object tools, chained to any other), and
// the windows are given in the order of their numbers.
#include <QApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Qt's table of hooks for tools that follow its objects (qhooks_p.h): a version, its size, Qt's
// version, then the callbacks for an object made and an object going.
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace testwindows {

namespace detail {

enum HookIndex { kHookDataSize = 1, kAddQObject = 3, kRemoveQObject = 4 };
using ObjectHook = void (*)(QObject*);

struct Births {
    QMutex mutex;
    std::unordered_map<const QObject*, std::uint64_t> number;
    std::uint64_t next = 0;
    ObjectHook previousAdd = nullptr;
    ObjectHook previousRemove = nullptr;
};

// Never freed: objects go after the program's own statics did.
inline Births& TheBirths()
{
    static Births* births = new Births;
    return *births;
}

inline void Born(QObject* o)
{
    Births& b = TheBirths();
    {
        const QMutexLocker lock(&b.mutex);
        b.number[o] = b.next++;
    }
    if (b.previousAdd)
        b.previousAdd(o);
}

inline void Gone(QObject* o)
{
    Births& b = TheBirths();
    {
        const QMutexLocker lock(&b.mutex);
        b.number.erase(o);
    }
    if (b.previousRemove)
        b.previousRemove(o);
}

inline bool Hook()
{
    Births& b = TheBirths();
    if (qtHookData[kHookDataSize] <= kRemoveQObject)
        return false;
    b.previousAdd = reinterpret_cast<ObjectHook>(qtHookData[kAddQObject]);
    b.previousRemove = reinterpret_cast<ObjectHook>(qtHookData[kRemoveQObject]);
    qtHookData[kAddQObject] = reinterpret_cast<quintptr>(&Born);
    qtHookData[kRemoveQObject] = reinterpret_cast<quintptr>(&Gone);
    return true;
}

// Hooked as the program starts, before any object of the test is made.
inline const bool hooked = Hook();

} // namespace detail

// The number an object was given as it was made (made before the hook: 0, first).
inline std::uint64_t BirthOf(const QObject* o)
{
    detail::Births& b = detail::TheBirths();
    const QMutexLocker lock(&b.mutex);
    const auto it = b.number.find(o);
    return it == b.number.end() ? 0 : it->second + 1;
}

// The top-level widgets, the earliest made first.
inline std::vector<QWidget*> TopLevelsInOrder()
{
    const QWidgetList all = QApplication::topLevelWidgets();
    std::vector<std::pair<std::uint64_t, QWidget*>> born;
    born.reserve(std::size_t(all.size()));
    for (QWidget* w : all)
        born.emplace_back(BirthOf(w), w);
    std::stable_sort(born.begin(), born.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWidget*> windows;
    windows.reserve(born.size());
    for (const auto& [birth, w] : born)
        windows.push_back(w);
    return windows;
}

} // namespace testwindows
