#include "tree/FakeTree.h"
#include "tree/Firings.h"
#include "tree/ProjectTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using treetest::ProjectRoot;

// A form's OnDestroy is heard by a form that went already (it fires nothing else): the one call
// of the primitive outside platform/rtl. Add none.
const std::vector<std::string> allowed = {"platform/vcl/Forms.cpp: rtl::CallEvent"};

} // namespace

TEST(Firings, EveryHandlerIsFiredOneWay)
{
    const auto problems = tree::StrayFirings(ProjectRoot(), allowed);
    std::string text;
    for (const std::string& p : problems)
        text += p + "\n";
    EXPECT_TRUE(text.empty()) << "fire a handler with vcl::Fire (docs/platform.md, \"Lifetime\"):\n" << text;
}

// A handler written out behind a condition beside its own test is found, the test first or last.
TEST(Firings, FindsAHandlerWrittenOutBehindAnotherCondition)
{
    for (const char* code : {"void A::F() { if (count_ == 0 && OnX.Assigned()) OnX(this, 1); }",
                             "void A::F() { if (OnX && !busy_) OnX(this); }"}) {
        const auto found = tree::StrayFiringsIn({"toolkit/core/A.cpp", code});
        ASSERT_EQ(found.size(), 1u) << code;
        EXPECT_EQ(found[0].what, "written out") << code;
    }
}

// Which firings of a small file the check finds.
TEST(Firings, FindsTheFiringsWrittenOtherwise)
{
    struct Case {
        const char* code;
        const char* what;   // "" when the file breaks no rule
    } cases[] = {
        // The one way, answered or not: code may go on after an answer cast away (the deferred release keeps
        // the object whole), and asks only where what it does next would be wrong for an object that went.
        {"void A::F() { if (!vcl::Fire(this, OnX, this)) return; Paint(); }", ""},
        {"void A::DoX() { (void)vcl::Fire(this, OnX, this); }", ""},
        {"void A::F() { (void)vcl::Fire(this, OnX, this); Paint(); }", ""},
        {"void A::F() { Each([this](P* p) { (void)vcl::Fire(this, p->OnChange, this); }); }", ""},
        // A query's answer is no firing.
        {"int A::Find() { return OnFind.Assigned() ? OnFind(this) : -1; }", ""},
        // Other spellings.
        {"void A::F() { rtl::CallEvent(OnX, this); }", "rtl::CallEvent"},
        {"void A::F() { if (OnX) OnX(this); }", "written out"},
        {"void A::F() { if (onTimer_) {\n onTimer_(this);\n return; } }", "written out"},
        {"void A::F() { if (props->OnX.Assigned()) {\n props->OnX(this, 1); } }", "written out"},
        // In a comment, or left out by #if 0.
        {"// if (OnX) OnX(this); rtl::CallEvent(OnX, this);\n", ""},
        {"#if 0\nvoid A::F() { rtl::CallEvent(OnX, this); }\n#endif\n", ""},
    };
    for (const Case& c : cases) {
        const auto found = tree::StrayFiringsIn({"toolkit/core/A.cpp", c.code});
        if (std::string(c.what).empty()) {
            EXPECT_TRUE(found.empty()) << c.code << "\nfound: " << (found.empty() ? "" : found[0].what);
        } else {
            ASSERT_EQ(found.size(), 1u) << c.code;
            EXPECT_EQ(found[0].what, c.what) << c.code;
        }
    }
    // The primitive stays the platform's own: platform/rtl fires its objects' events with it.
    EXPECT_TRUE(tree::StrayFiringsIn({"platform/rtl/A.cpp", "void A::F() { CallEvent(OnX, this); }"}).empty());
    // On a tree: the message names the file, the line and the spelling; a listed one is left out.
    FakeTree t;
    t.Write("docs/architecture.md", FakeMap());
    t.Write("toolkit/core/A.cpp", "void F()\n{\n    rtl::CallEvent(OnX, this);\n}\n");
    t.Write("tests/toolkit/core/ATest.cpp", "void F() { if (OnX) OnX(this); }");
    EXPECT_EQ(tree::StrayFirings(t.Root(), {}), std::vector<std::string>{"toolkit/core/A.cpp:3: rtl::CallEvent"});
    EXPECT_TRUE(tree::StrayFirings(t.Root(), {"toolkit/core/A.cpp: rtl::CallEvent"}).empty());
    // A method a header declares under a handler's name is called, not fired; the handler a chain
    // reaches is fired.
    FakeTree parts;
    parts.Write("docs/architecture.md", FakeMap());
    parts.Write("toolkit/core/P.h", "struct P { void OnGone(std::function<void()> f); Event<void()> OnEnd; };");
    parts.Write("toolkit/core/P.cpp", "void F(P& p)\n{\n    p.OnGone([] {});\n    p->OnEnd();\n}\n");
    EXPECT_EQ(tree::StrayFirings(parts.Root(), {}), std::vector<std::string>{"toolkit/core/P.cpp:4: written out"});
}

// A handler fired behind a test of it spelled otherwise (compared with nullptr, fired after
// another statement, cast to void, through this->, after a guard that returns, in a conditional
// expression or a loop) or fired with no test at all is found as written out, once.
TEST(Firings, FindsAHandlerFiredBehindATestSpelledOtherwise)
{
    for (const char* code : {
             "void A::F() { if (OnX != nullptr) OnX(this); }",
             "void A::F() { if (OnX.Assigned() == true) OnX(this); }",
             "void A::F() { if (OnX) { Paint(); OnX(this); } }",
             "void A::F() { if (OnX) (void)OnX(this); }",
             "void A::F() { if (OnX) this->OnX(this); }",
             "void A::F() { if (!OnX) return; OnX(this); }",
             "void A::F() { if (!OnX.Assigned())\n return;\n OnX(this, 1); }",
             "void A::F() { OnX ? OnX(this) : void(); }",
             "void A::F() { while (OnX) { OnX(this); break; } }",
             "void A::F() { OnX(this); }",
         }) {
        const auto found = tree::StrayFiringsIn({"toolkit/core/A.cpp", code});
        ASSERT_EQ(found.size(), 1u) << code;
        EXPECT_EQ(found[0].what, "written out") << code;
    }
    // A handler's answer used, a method declared or defined under a handler's name, and a member
    // made with one, fire nothing.
    for (const char* code : {
             "bool A::F() { return OnX(this); }",
             "void A::F() { ok_ = OnX(this); if (OnAsk(this)) Paint(); }",
             "void A::F() { Use(OnX ? OnX(this) : 0); }",
             "void A::OnTimer(TObject* sender) { Paint(); }",
             "class A { void OnTimer(TObject* sender); };",
             "A::A() : onDone_(std::move(done)) {}",
             "static void OnClose(HWND w) { Hide(w); }\nvoid Hook(HWND w) { OnClose(w); }",
         }) {
        const auto found = tree::StrayFiringsIn({"toolkit/core/A.cpp", code});
        EXPECT_TRUE(found.empty()) << code << "\nfound at line " << (found.empty() ? 0 : found[0].line);
    }
}
