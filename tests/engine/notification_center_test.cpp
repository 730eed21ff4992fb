/*
 * Checks who hears a post and when: observers append to `heard`, and the list is compared after
 * posting. The target and the name together identify an observer; the Integer objects serve mostly
 * as targets, and their values do not matter. The center is a shared singleton, so the Director is
 * reset before and after each test to keep observers from leaking into the next one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/NotificationCenter.h"

using namespace eng;

namespace {

class Notifications : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }

    NotificationCenter* center = NotificationCenter::getInstance();
    RefPtr<Integer> a = Integer::create(1);
    RefPtr<Integer> b = Integer::create(2);
    RefPtr<Integer> c = Integer::create(3);
    std::vector<std::string> heard;
};

TEST_F(Notifications, PostReachesTheObserversOfThatNameInOrderWithTheObject) {
    Ref* got = nullptr;
    center->addObserver(a.get(), "music", [&](Ref* o) { heard.push_back("a"), got = o; });
    center->addObserver(b.get(), "music", [&](Ref*) { heard.push_back("b"); });
    center->addObserver(b.get(), "other", [&](Ref*) { heard.push_back("b other"); });
    // The pair of target a and name "music" is already registered, so the first callback stays and
    // this one is dropped.
    center->addObserver(a.get(), "music", [&](Ref*) { heard.push_back("a twice"); });  // refused
    auto box = Integer::create(7);
    center->post("music", box.get());
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(got, box.get());

    heard.clear();
    center->removeObserver(a.get(), "music");
    center->post("music");
    center->post("nobody listens");
    EXPECT_EQ(heard, (std::vector<std::string>{"b"}));
    EXPECT_FALSE(center->isObserving(a.get(), "music"));
    // Returns how many were removed: b had "music" and "other". A second call finds none and
    // returns 0.
    EXPECT_EQ(center->removeAllObservers(b.get()), 2);
    EXPECT_EQ(center->removeAllObservers(b.get()), 0);
}

TEST_F(Notifications, ObserversAddedOrRemovedDuringAPostTakeEffectAfterIt) {
    center->addObserver(a.get(), "n", [&](Ref*) {
        heard.push_back("a");
        center->removeObserver(b.get(), "n");  // b comes later: it must not hear this post
        // An observer added during a post waits for the next one, so c is missing from the first
        // result and is the only one left to hear the second.
        center->addObserver(c.get(), "n", [&](Ref*) { heard.push_back("c"); });
        center->removeAllObservers(a.get());  // removing itself mid-call is safe
    });
    center->addObserver(b.get(), "n", [&](Ref*) { heard.push_back("b"); });
    center->post("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
    center->post("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "c"}));
}

TEST_F(Notifications, AnObserverWhoseTargetIsGoneIsSkipped) {
    int calls = 0;
    {
        // The center does not keep its targets alive. This one dies at the end of the block with
        // its observer still registered, and the post has to notice that.
        auto doomed = Integer::create(9);
        center->addObserver(doomed.get(), "n", [&](Ref*) { ++calls; });
    }
    center->post("n");
    EXPECT_EQ(calls, 0);
}

}  // namespace
