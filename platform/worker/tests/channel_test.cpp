/*
 * Pins down the channel behaviour that the worker builds on: bounded first-in, first-out order, a
 * send that waits for room, draining after the senders are gone, and failed sends that return
 * their item. Move-only items in the last two tests show that values are moved through, not
 * copied.
 */
#include "ondrel/worker/channel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace ondrel::worker {
namespace {

using namespace std::chrono_literals;

TEST(ChannelTest, BoundedFifo) {
    auto [sender, receiver] = make_channel<int>(2);
    EXPECT_TRUE(sender.try_send(1));
    EXPECT_TRUE(sender.try_send(2));
    // Items 1 and 2 use up the capacity of 2, so 3 comes back inside the error. Receiving 1 then
    // frees the slot for the retry.
    auto refused = sender.try_send(3);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().reason, TrySendError::Full);
    EXPECT_EQ(refused.error().item, 3);
    EXPECT_EQ(receiver.try_recv(), 1);
    EXPECT_TRUE(sender.try_send(3));
    EXPECT_EQ(receiver.recv(), 2);
    EXPECT_EQ(receiver.recv(), 3);
    EXPECT_EQ(receiver.try_recv(), tl::make_unexpected(TryRecvError::Empty));
}

TEST(ChannelTest, BlockingSendWaitsForRoom) {
    auto [sender, receiver] = make_channel<int>(1);
    ASSERT_TRUE(sender.try_send(1));
    std::thread blocked([&sender = sender] { EXPECT_TRUE(sender.send(2)); });
    EXPECT_EQ(receiver.recv(), 1);
    EXPECT_EQ(receiver.recv(), 2);  // arrives only once the blocked send got room
    blocked.join();
}

TEST(ChannelTest, ReceiverDrainsAfterTheLastSenderGoes) {
    auto [sender, receiver] = make_channel<std::unique_ptr<int>>(4);
    {
        auto copy = sender;
        ASSERT_TRUE(copy.try_send(std::make_unique<int>(1)));
        ASSERT_TRUE(sender.try_send(std::make_unique<int>(2)));
        // Both senders, the copy and the moved one, end with this scope, so none is left
        // afterwards.
        auto gone = std::move(sender);
    }
    ASSERT_EQ(*receiver.recv().value(), 1);
    ASSERT_EQ(*receiver.try_recv().value(), 2);
    EXPECT_FALSE(receiver.recv());
    EXPECT_EQ(receiver.try_recv(), tl::make_unexpected(TryRecvError::Disconnected));
}

TEST(ChannelTest, SendingToAGoneReceiverHandsTheItemBack) {
    auto [sender, receiver] = make_channel<std::unique_ptr<int>>(1);
    ASSERT_TRUE(sender.try_send(std::make_unique<int>(1)));
    // A send blocked on a full queue is woken by the receiver's going.
    std::thread blocked([&sender = sender] {
        // Item 2 must come back whether close() finds this send waiting or runs before it starts.
        auto back = sender.send(std::make_unique<int>(2));
        ASSERT_FALSE(back);
        EXPECT_EQ(*back.error(), 2);
    });
    receiver.close();
    blocked.join();
    auto refused = sender.try_send(std::make_unique<int>(3));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().reason, TrySendError::Disconnected);
    EXPECT_EQ(*refused.error().item, 3);
}

}  // namespace
}  // namespace ondrel::worker
