// The reading of the headers that the table's list of events is checked against: every ordinary
// way to declare an event is seen, and what only looks like one is not.
#include "tests/toolkit/lifetime/EveryEvent.h"

#include <gtest/gtest.h>

namespace {

// Runs small header texts held in memory through ClassesInText and then EventsDeclaredBy, and
// compares the resulting keys with the expected ones. No header on disk is needed, so a failure
// points at the reading itself and not at a toolkit header.
TEST(HeaderReader, SeesEveryWayToDeclareAnEventAndNothingElse)
{
    struct Case {
        const char* header;
        // Keys are the class name, a dot and the event name. The class is the innermost one and a
        // namespace is left out: OnX inside struct Parts of class A is Parts.OnX, and a setter
        // SetOnX in A counts as A.OnX.
        std::set<std::string> events;
    };
    // A new form of declaration needs a row here; an empty set means that the text must yield no
    // event at all.
    const Case cases[] = {
        {"class A : public TControl {\n    TNotifyEvent OnX;\n};", {"A.OnX"}},
        {"class A : public TControl {\n    TNotifyEvent OnX{};\n};", {"A.OnX"}},
        {"class A : public TControl {\n    TNotifyEvent OnX = nullptr;\n};", {"A.OnX"}},
        {"class A : public TControl {\n    TNotifyEvent OnX = {};\n};", {"A.OnX"}},
        {"class A : public TControl {\n    TNotifyEvent OnX, OnY{};\n};", {"A.OnX", "A.OnY"}},
        {"class A : public TControl {\n    TNotifyEvent OnX; TNotifyEvent OnY;\n};", {"A.OnX", "A.OnY"}},
        {"class A : public TControl { public: TNotifyEvent OnX; };", {"A.OnX"}},
        {"class A : public TControl {\n    rtl::Event<void(TObject*, int)>\n        OnX;\n};", {"A.OnX"}},
        {"class A : public TControl {\n    std::function<void(int, int)> OnX = [](int, int) {};\n};", {"A.OnX"}},
        {"class A : public TControl {\n    RTL_CLASS(A, TControl)\n    explicit A(TComponent* o) : TControl(o), x_{1} {}\n    TNotifyEvent OnX;\n};", {"A.OnX"}},
        {"class A : public TControl {\n    void SetOnX(TNotifyEvent e) { x_ = e; }\n    virtual void SetOnY(TNotifyEvent e) = 0;\n};", {"A.OnX", "A.OnY"}},
        {"class A : public TControl {\n    struct Parts { TNotifyEvent OnX; } parts;\n};", {"Parts.OnX"}},
        {"namespace cx {\nclass A : public TControl {\n    [[maybe_unused]] TNotifyEvent OnX;\n};\n}", {"A.OnX"}},
        // What only looks like an event.
        {"class A : public TControl {\n    // TNotifyEvent OnX;\n    /* TNotifyEvent OnY; */\n};", {}},
        {"class A : public TControl {\n    const char* s = \"TNotifyEvent OnX;\";\n};", {}},
        {"#define DECLARE(x) class x { TNotifyEvent OnX; };\nclass A : public TControl {};", {}},
        {"class A : public TControl {\n    void OnX();\n    TNotifyEvent OnY() const;\n    bool OnZ = false;\n    TNotifyEvent OnW_;\n};", {}},
        {"class A : public TControl {\n    enum class Kind { OnX, OnY };\n    void F() { TNotifyEvent OnX; }\n};", {}},
    };
    // Whole sets are compared, so a missed event fails as much as an extra one, while order and
    // repeats do not show. EXPECT lets the remaining rows run after a mismatch, and the streamed
    // header tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(lifetime::EventsDeclaredBy(sourceclasses::ClassesInText(c.header)), c.events) << c.header;
}

} // namespace
