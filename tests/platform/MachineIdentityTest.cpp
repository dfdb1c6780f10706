#include "platform/MachineIdentity.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace platform {
namespace {

// A /sys/class/net of our own: one folder per adapter with its address file, and a device link
// for physical ones.
class FakeNet
{
public:
    void Add(const std::string &name, const std::string &address, bool physical)
    {
        const auto folder = dir / name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "address") << address << "\n";
        if (physical)
            std::filesystem::create_directory_symlink(dir.Path(), folder / "device");
    }
    testsupport::TempDir dir;
};

TEST(MachineIdentity, FirstAddressInTextOrderOfPhysicalAdapters)
{
    FakeNet net;
    net.Add("lo", "00:00:00:00:00:00", false);
    net.Add("eth0", "00:50:56:c0:00:08", true);
    net.Add("eth1", "00:0c:29:ab:cd:ef", true);
    net.Add("eth2", "00:0c:29:ab:cd:ef", true);
    net.Add("docker0", "02:42:ac:11:00:02", false);
    EXPECT_EQ(AdapterAddresses(net.dir.Path()),
              (std::vector<std::string>{"00-0C-29-AB-CD-EF", "00-50-56-C0-00-08"}));
    EXPECT_EQ(MachineId(net.dir.Path()), "00-0C-29-AB-CD-EF");
    EXPECT_EQ(MacAddressList(net.dir.Path()),
              (std::vector<std::string>{"00-0C-29-AB-CD-EF", "00-50-56-C0-00-08"}));
}

TEST(MachineIdentity, VirtualAdaptersWhenNoPhysicalOneAndHostNameWhenNone)
{
    FakeNet net;
    net.Add("veth1", "0a:00:00:00:00:01", false);
    EXPECT_EQ(MachineId(net.dir.Path()), "0A-00-00-00-00-01");

    FakeNet empty;
    empty.Add("lo", "00:00:00:00:00:00", false);
    EXPECT_EQ(MachineId(empty.dir.Path()), ComputerName());
    EXPECT_FALSE(ComputerName().empty());
    const auto list = MacAddressList(empty.dir.Path());
    ASSERT_EQ(list.size(), 1u);
}

TEST(MachineIdentity, TheIdOfAddressesReadAlreadyIsTheOneTheAdaptersGive)
{
    // the first address whole; two joined and cut to the first's 17 characters; none: the host
    const struct
    {
        std::vector<std::string> addresses;
        std::string id;
    } cases[] = {
        {{"00-0C-29-AB-CD-EF"}, "00-0C-29-AB-CD-EF"},
        {{"00-0C-29-AB-CD-EF", "00-50-56-C0-00-08"}, "00-0C-29-AB-CD-EF"},
        {{"0A-01"}, "0A-01"},
        {{"0A-01", "0B-02"}, "0A-01*0B-02"},
        {{}, ComputerName()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MachineIdOf(c.addresses), c.id) << c.addresses.size();

    FakeNet net;
    net.Add("eth0", "00:50:56:c0:00:08", true);
    net.Add("eth1", "00:0c:29:ab:cd:ef", true);
    EXPECT_EQ(MachineIdOf(AdapterAddresses(net.dir.Path())), MachineId(net.dir.Path()));
}

TEST(MachineIdentity, GuidTexts)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string guid = NewGuidText();
        ASSERT_EQ(guid.size(), 32u);
        EXPECT_EQ(guid.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 50u);
}

} // namespace
} // namespace platform
