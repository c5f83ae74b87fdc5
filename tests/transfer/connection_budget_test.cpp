// The room for connections that the downloads of a run share.
#include "transfer/connection_budget.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::transfer {
namespace {

TEST(ConnectionBudget, HoldsEachHostAndTheWholeToTheirShare) {
    ConnectionBudget budget;
    for (int i = 0; i < ConnectionBudget::kPerHost; ++i) EXPECT_TRUE(budget.TryTake("a"));
    EXPECT_FALSE(budget.TryTake("a"));
    budget.Take("a"); // a download's first connection goes all the same
    EXPECT_EQ(budget.To("a"), 5);
    budget.Give("a");
    budget.Give("a");
    EXPECT_TRUE(budget.TryTake("a"));

    for (const std::string host : {"b", "c", "d"}) {
        for (int i = 0; i < ConnectionBudget::kPerHost; ++i) budget.Take(host);
    }
    EXPECT_EQ(budget.InAll(), ConnectionBudget::kInAll);
    EXPECT_FALSE(budget.TryTake("e")) << "no room in all, though none to this host";
    budget.Give("b");
    EXPECT_TRUE(budget.TryTake("e"));
}

TEST(ConnectionBudget, GivingBackWhatWasNotTakenChangesNothing) {
    ConnectionBudget budget;
    budget.Take("a");
    budget.Give("b");
    EXPECT_EQ(budget.InAll(), 1);
    budget.Give("a");
    budget.Give("a");
    EXPECT_EQ(budget.InAll(), 0);
    EXPECT_EQ(budget.To("a"), 0);
}

TEST(HostKeyOf, CountsAHostByItsNameAndPortInLowerCase) {
    EXPECT_EQ(HostKeyOf("http://Example.COM/v.mp4"), "example.com");
    EXPECT_EQ(HostKeyOf("https://example.com:8443/a/b?c=d"), "example.com:8443");
    EXPECT_EQ(HostKeyOf("http://user:secret@example.com/v"), "example.com");
    EXPECT_EQ(HostKeyOf("http://example.com?x=1"), "example.com");
    EXPECT_EQ(HostKeyOf("http://example.com#top"), "example.com");
    EXPECT_EQ(HostKeyOf("http://[::1]:8080/v"), "[::1]:8080");
    EXPECT_NE(HostKeyOf("http://example.com/v"), HostKeyOf("http://example.com:8080/v"));
    EXPECT_EQ(HostKeyOf("http://example.com:80/v"), "example.com");
    EXPECT_EQ(HostKeyOf("HTTPS://example.com:443/v"), "example.com");
    EXPECT_EQ(HostKeyOf("https://example.com:80/v"), "example.com:80");
}

} // namespace
} // namespace tarnwick::transfer
