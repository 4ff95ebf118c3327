// The bounded cache of finished answers: what it keeps, what it drops, and when it forgets.
#include <gtest/gtest.h>

#include "handlers/answer_cache.h"

namespace service_test {
namespace {

// Answers of ten bytes under one-byte keys: eleven bytes each, so a 33-byte budget keeps three.
class AnswerCacheTest : public ::testing::Test {
  protected:
    handlers::AnswerCache cache{33};
    int computed = 0;

    std::string get(const std::string& version, const std::string& key) {
        return *cache.get(version, key, [&] {
            ++computed;
            return version + key + std::string(10 - version.size() - key.size(), '.');
        });
    }
    // Whether key is still kept: a get that does not compute.
    bool kept(const std::string& version, const std::string& key) {
        const int before = computed;
        get(version, key);
        return computed == before;
    }
};

TEST_F(AnswerCacheTest, AKeptAnswerIsTheComputedOneSharedNotCopied) {
    const auto first = get("v1", "a");
    EXPECT_EQ(first, "v1a.......");
    EXPECT_EQ(get("v1", "a"), first);
    EXPECT_EQ(computed, 1);
    const auto compute = [] { return std::string("unused"); };
    EXPECT_EQ(cache.get("v1", "a", compute), cache.get("v1", "a", compute));
}

TEST_F(AnswerCacheTest, TheLeastRecentlyUsedGoFirstOnceTheBudgetIsFull) {
    get("v1", "a");
    get("v1", "b");
    get("v1", "c");
    get("v1", "a");  // a is now the most recent; b the least
    get("v1", "d");
    EXPECT_LE(cache.bytes(), 33u);
    EXPECT_TRUE(kept("v1", "a"));
    EXPECT_TRUE(kept("v1", "c"));
    EXPECT_TRUE(kept("v1", "d"));
    EXPECT_FALSE(kept("v1", "b"));
}

TEST_F(AnswerCacheTest, ANewVersionForgetsEverything) {
    get("v1", "a");
    get("v1", "b");
    EXPECT_EQ(get("v2", "a"), "v2a.......");
    EXPECT_FALSE(kept("v2", "b"));
    EXPECT_EQ(cache.bytes(), 22u);
}

TEST_F(AnswerCacheTest, AnAnswerLargerThanTheBudgetIsAnsweredButNotKept) {
    handlers::AnswerCache small(8);
    int calls = 0;
    const auto compute = [&] {
        ++calls;
        return std::string(20, 'x');
    };
    EXPECT_EQ(*small.get("v1", "a", compute), std::string(20, 'x'));
    EXPECT_EQ(*small.get("v1", "a", compute), std::string(20, 'x'));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(small.bytes(), 0u);
}

TEST_F(AnswerCacheTest, AnAnswerComputedForAnOlderVersionIsNotKept) {
    // While one request computes, another has seen the data move on.
    const auto answer = cache.get("v1", "a", [&] {
        get("v2", "b");
        return std::string("old");
    });
    EXPECT_EQ(*answer, "old");
    EXPECT_FALSE(kept("v2", "a"));
    EXPECT_TRUE(kept("v2", "b"));
}

}  // namespace
}  // namespace service_test
