// A worker thread's handler frees an object whose teardown raises (its OnDestroy fails): the object
// goes once the worker's Execute has returned, on the worker; the failure is logged there and never
// handed to the application's handler, which belongs to the main thread; the ones freed after it
// go too, and the worker ends as it would have.
#include "VclTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace teardownfailsonaworker {

std::mutex journalLock;
std::vector<std::string> journal;

void Note(const std::string& line)
{
    const std::lock_guard<std::mutex> lock(journalLock);
    journal.push_back(line);
}

class TWaiter : public rtl::TComponent {
public:
    TWaiter(std::string tag, bool raises) : rtl::TComponent(nullptr), tag_(std::move(tag)), raises_(raises) {}
    ~TWaiter() override { Note("destroy " + tag_); }
    void BeforeDestruction() override
    {
        Note("teardown " + tag_);
        if (raises_)
            throw std::runtime_error("teardown of " + tag_ + " failed");
        rtl::TComponent::BeforeDestruction();
    }

protected:
    bool DefersFree() const override { return true; }

private:
    std::string tag_;
    bool raises_;
};

class Worker : public rtl::TThread {
public:
    Worker() : rtl::TThread(true) {}

protected:
    void Execute() override
    {
        auto* a = new TWaiter("a", true);
        auto* b = new TWaiter("b", false);
        {
            const rtl::DispatchScope handler;
            a->Free();
            b->Free();
        }
        Note("execute returns");
    }
};

class ATeardownThatFailsOnAWorker : public ::testing::Test, public VclFixture {};

TEST_F(ATeardownThatFailsOnAWorker, IsLoggedThereAndTheRestGoes)
{
    journal.clear();
    std::atomic<int> told{0};
    Application->OnException = [&](rtl::TObject*, rtl::Exception&) { ++told; };
    auto* w = new Worker;
    w->Start();
    w->WaitFor();
    const bool failed = w->FatalException() != nullptr;
    w->Free();
    Settle();
    Application->OnException = nullptr;
    EXPECT_FALSE(failed) << "the worker's teardown failure ended its Execute with a failure";
    EXPECT_EQ(told.load(), 0) << "the application's handler was told a worker's teardown failure";
    const std::vector<std::string> expected = {"execute returns", "teardown a", "destroy a", "teardown b", "destroy b"};
    EXPECT_EQ(journal, expected);
}

} // namespace teardownfailsonaworker
