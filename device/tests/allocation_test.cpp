// Buffers the card object allocates on first use, when memory runs out:
// every non-throwing allocation refused.
#include "allocation_testing/allocation_refusal.h"
#include "device_fixture.h"

using allocation_testing::AllocationRefusal;
using allocation_testing::Refuse;

class AllocationTest : public DeviceTest {};

TEST_F(AllocationTest, NotificationBufferThatCannotBeHad)
{
    auto card = OpenCard();
    card->OpenMixer();
    Hooks().InjectNotify(NOTIFY_BUS_OUT, 1, 0);
    Hooks().ClearLog();
    DWORD count = 99;
    NotifyEntry* entries = reinterpret_cast<NotifyEntry*>(&count);
    {
        AllocationRefusal refuse({}, Refuse::Every());
        EXPECT_EQ(card->GetNotifications(&count, &entries), DAVEROR_NO_MEMORY);
    }
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(entries, nullptr);
    EXPECT_TRUE(Log().empty());

    // Memory back: the next fetch makes the buffer and gets the entry.
    EXPECT_NE(card->GetNotifications(&count, &entries), 0);
    EXPECT_EQ(count, 1u);
    card->Close();
}

TEST_F(AllocationTest, DriverErrorTextThatCannotBeHad)
{
    auto card = NewCard();
    Hooks().ClearLog();
    AllocationRefusal refuse({}, Refuse::Every());
    EXPECT_EQ(card->GetDriverErrorText(), nullptr);
    EXPECT_TRUE(Log().empty());
}

TEST_F(AllocationTest, WaveCardThatCannotBeMade)
{
    AllocationRefusal refuse({}, Refuse::Every());
    EXPECT_EQ(CDaveror::Create(Machine().InterfacePath(0).c_str()), nullptr);
}
