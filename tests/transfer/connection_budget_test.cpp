// The room for connections that the requests of a run share: who gets it at
// once, who waits, in which order, and who gives way.
#include "transfer/connection_budget.h"

#include "fakes/fake_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarnwick::transfer {
namespace {

using Claim = ConnectionBudget::Claim;
using Slot = ConnectionBudget::Slot;

class ConnectionBudgetTest : public testing::Test {
protected:
    // Fills the host's share with slots held by the test.
    void Fill(const std::string& host) {
        for (int i = 0; i < ConnectionBudget::kLeastPerHost; ++i)
            held.push_back(*budget.TryTake(host, Claim::kExtra));
    }
    // Gets in line as `name`; its slot, once granted, is kept in `granted`.
    void Line(const std::string& name, const std::string& host, Claim claim) {
        waiting.push_back(budget.Wait(host, claim, [this, name](Slot slot) {
            order.push_back(name);
            granted.push_back(std::move(slot));
        }));
    }

    fakes::FakeClock clock;
    ConnectionBudget budget{clock};
    std::vector<Slot> held;
    std::vector<Slot> granted;
    std::vector<std::unique_ptr<ConnectionBudget::Waiting>> waiting;
    std::vector<std::string> order;
};

TEST_F(ConnectionBudgetTest, HoldsEachHostAndTheWholeToTheirShareButLetsPagesThrough) {
    Fill("a");
    EXPECT_FALSE(budget.TryTake("a", Claim::kFirst));
    EXPECT_TRUE(budget.TryTake("a", Claim::kPage)) << "a page never waits behind a download";
    for (const std::string host : {"b", "c", "d", "e", "f", "g", "h"}) Fill(host);
    EXPECT_EQ(budget.InAll(), ConnectionBudget::kInAll);
    EXPECT_FALSE(budget.TryTake("i", Claim::kFirst)) << "no room in all, though none to this host";
    held.pop_back();
    EXPECT_TRUE(budget.TryTake("i", Claim::kFirst));
    held.clear();
    EXPECT_EQ(budget.InAll(), 0);
    EXPECT_EQ(budget.To("a"), 0);
}

// A host takes as many as one download may open, until it says "too many":
// then it keeps to what it had, for the rest of the run.
TEST_F(ConnectionBudgetTest, AHostTakesTheConnectionsPerDownloadUntilItIsCrowded) {
    budget.SetPerDownload(16);
    for (int i = 0; i < 16; ++i) held.push_back(*budget.TryTake("a", Claim::kExtra));
    EXPECT_FALSE(budget.TryTake("a", Claim::kExtra));
    held.resize(10);
    held.push_back(*budget.TryTake("a", Claim::kExtra));
    budget.Crowded("a");
    held.pop_back();
    EXPECT_EQ(budget.CapOf("a"), 10);
    EXPECT_FALSE(budget.TryTake("a", Claim::kExtra));
    held.resize(1);
    budget.Crowded("a");
    EXPECT_EQ(budget.CapOf("a"), 10) << "the only connection says nothing of a crowd";
    EXPECT_EQ(budget.CapOf("b"), 16);
    budget.ForgetCrowding();
    budget.SetPerDownload(2);
    EXPECT_EQ(budget.CapOf("a"), ConnectionBudget::kLeastPerHost);
}

TEST_F(ConnectionBudgetTest, FreeRoomGoesToFirstConnectionsBeforeExtrasFromTheEventLoop) {
    Fill("a");
    Line("extra", "a", Claim::kExtra);
    Line("first", "a", Claim::kFirst);
    Line("other host", "b", Claim::kExtra);
    clock.RunDue();
    EXPECT_EQ(order, (std::vector<std::string>{"other host"})) << "a full host lets others by";
    held.pop_back();
    EXPECT_TRUE(order.size() == 1) << "handed on from the event loop, not inside the give";
    clock.RunDue();
    EXPECT_EQ(order.back(), "first");
    held.pop_back();
    EXPECT_FALSE(budget.TryTake("a", Claim::kExtra)) << "the line for the host comes first";
    clock.RunDue();
    EXPECT_EQ(order.back(), "extra");
    EXPECT_EQ(budget.Waiters(), 0u);
}

TEST_F(ConnectionBudgetTest, LeavingTheLineTakesTheRequestBack) {
    Fill("a");
    Line("gone", "a", Claim::kFirst);
    waiting.clear();
    held.pop_back();
    clock.RunDue();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(budget.To("a"), ConnectionBudget::kLeastPerHost - 1);
}

// Gives way once for each extra connection it has.
class Extras : public ConnectionBudget::Yielder {
public:
    bool YieldOne(const std::string& host) override {
        asked.push_back(host);
        if (slots.empty()) return false;
        slots.pop_back();
        return true;
    }
    std::vector<Slot> slots;
    std::vector<std::string> asked;
};

TEST_F(ConnectionBudgetTest, AFirstConnectionThatFindsNoRoomHasAnExtraOneGiveWay) {
    Extras extras;
    budget.Join(extras);
    for (int i = 0; i < ConnectionBudget::kLeastPerHost; ++i)
        extras.slots.push_back(*budget.TryTake("a", Claim::kExtra));
    Line("first", "a", Claim::kFirst);
    EXPECT_EQ(extras.asked, (std::vector<std::string>{"a"}));
    clock.RunDue();
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
    Line("extra", "a", Claim::kExtra);
    EXPECT_EQ(extras.asked.size(), 1u) << "an extra connection waits its turn";
    budget.Leave(extras);
    extras.slots.clear();
    granted.clear();
    waiting.clear();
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
