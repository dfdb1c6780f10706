#include "platform/MachineIdentity.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <random>
#include <unistd.h>

namespace platform {

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(std::toupper(c));
    });
    return text;
}

// "00:0c:29:ab:cd:ef" -> "00-0C-29-AB-CD-EF"; nothing for an address of zeros or an odd text.
std::string ReadAddress(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    if (text.size() != 17)
        return {};
    bool anyNonZero = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 3 == 2) {
            if (text[i] != ':')
                return {};
            text[i] = '-';
        } else if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return {};
        } else if (text[i] != '0') {
            anyNonZero = true;
        }
    }
    return anyNonZero ? Upper(text) : std::string();
}

void SortUnique(std::vector<std::string> &list)
{
    std::sort(list.begin(), list.end(), [](const std::string &a, const std::string &b) {
        return Upper(a) < Upper(b);
    });
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

} // namespace

std::vector<std::string> AdapterAddresses(const std::filesystem::path &netRoot)
{
    std::vector<std::string> physical;
    std::vector<std::string> all;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(netRoot, ec)) {
        const std::string name = entry.path().filename().string();
        if (name == "lo")
            continue;
        const std::string address = ReadAddress(entry.path() / "address");
        if (address.empty())
            continue;
        all.push_back(address);
        std::error_code linkEc;
        if (std::filesystem::exists(entry.path() / "device", linkEc))
            physical.push_back(address);
    }
    // Virtual adapters (bridges, containers) come and go; the physical ones name the machine.
    std::vector<std::string> &chosen = physical.empty() ? all : physical;
    SortUnique(chosen);
    return chosen;
}

std::string MachineId(const std::filesystem::path &netRoot)
{
    return MachineIdOf(AdapterAddresses(netRoot));
}

std::string MachineIdOf(const std::vector<std::string> &addresses)
{
    std::string joined;
    for (const std::string &address : addresses) {
        if (!joined.empty())
            joined += '*';
        joined += address;
    }
    if (joined.empty())
        return ComputerName();
    return joined.size() > 17 ? joined.substr(0, 17) : joined;
}

std::vector<std::string> MacAddressList(const std::filesystem::path &netRoot)
{
    std::vector<std::string> list = AdapterAddresses(netRoot);
    const std::string id = Upper(MachineIdOf(list));
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
    return list;
}

std::string ComputerName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string NewGuidText()
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::random_device device;
    std::uniform_int_distribution<int> nibble(0, 15);
    std::string text(32, '0');
    for (char &c : text)
        c = kHex[nibble(device)];
    text[12] = '4'; // version 4, random
    text[16] = kHex[8 + nibble(device) % 4];
    return text;
}

} // namespace platform
