// The tenant lists of the download: their built-in codes, and a file that replaces one.
#include "config/TenantLists.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Compares the built-in codes of five tenant lists with a table, then loads a file that names one
// list and checks that this list changes while another keeps its built-in codes.
TEST(DownloadTenantLists, TheBuiltInCodesStandUntilTheFileReplacesAList)
{
    namespace list = config::tenantlist;
    const std::pair<const char *, std::vector<std::string>> defaults[] = {
        {list::PackageTenants, {"4344", "99676", "66600"}},
        {list::NamedBookResourceTenants, {"66600", "2072", "99676"}},
        {list::PaymentDiscountTenants, {"66600", "2072", "99676", "4301"}},
        {list::UserPhotoTenants, {"4020", "99997", "4301"}},
        {list::TouchLayoutKeptTenants, {}},
    };
    const config::TTenantLists builtIn;
    for (const auto &[name, codes] : defaults)
        EXPECT_EQ(builtIn.Codes(name), codes) << name;

    testsupport::TempDir dir;
    const auto file = dir.Path() / "TenantLists.ini";
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before Load reads it.
    std::ofstream(file) << "TouchLayoutKeptTenants=1001,2002\n";
    const config::TTenantLists loaded = config::TTenantLists::Load(file);
    EXPECT_TRUE(loaded.Contains(list::TouchLayoutKeptTenants, "2002"));
    EXPECT_EQ(loaded.Codes(list::UserPhotoTenants), builtIn.Codes(list::UserPhotoTenants));
}

} // namespace
