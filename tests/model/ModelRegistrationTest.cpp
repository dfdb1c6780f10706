// The whole service model registered as at start-up.
#include "ModelTestHelpers.h"

#include "core/Exception.h"
#include "model/ERemoteException.h"
#include "model/ModelRegistration.h"
#include "model/runtime/TROArray.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TRORegistry.h"
#include "model/runtime/TROStreamSerializer.h"
#include "model/sales.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace model;

class ModelRegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterModelClasses(); }
    void TearDown() override { UnregisterModelClasses(); }
};

using testsupport::ErrorText;

std::string Str(const std::string &text)
{
    std::string out;
    const auto n = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(n >> (8 * i) & 0xFF);
    return out + text;
}

TEST_F(ModelRegistrationTest, RegistersEveryRecordArrayAndTheServerError)
{
    const auto records = ModelRecordClasses();
    const auto arrays = ModelArrayClasses();
    // 326 wire records, the 17 member-centre transfer records and the till's own journal step of
    // a reversal.
    EXPECT_EQ(records.size(), 344u);
    EXPECT_EQ(arrays.size(), 312u);
    ASSERT_GE(records.size(), 5u);
    EXPECT_STREQ(records[0]->Name, "TCustCouponAction");
    EXPECT_STREQ(records[4]->Name, "TBranchItem");
    EXPECT_STREQ(records.back()->Name, "TPolicyTimeslotDetail");
    EXPECT_STREQ(arrays.front()->Name, "TAccountBankArray");
    EXPECT_STREQ(arrays.back()->Name, "TWholesaleReturnDetailArray");

    std::set<std::string> folded;
    for (const auto *cls : records)
        EXPECT_EQ(FindROClass(cls->Name), cls) << cls->Name;
    for (const auto *cls : arrays)
        EXPECT_EQ(FindROClass(cls->Name), cls) << cls->Name;
    for (const char *name : {"TPosOrder", "tposorder", "TPOSORDER"})
        EXPECT_EQ(FindROClass(name), &TPosOrder::kClassInfo) << name;
    EXPECT_NE(FindExceptionClass("ERemoteException"), nullptr);

    RegisterModelClasses(); // again: nothing changes, nothing is raised
    EXPECT_EQ(FindROClass("TPosOrder"), &TPosOrder::kClassInfo);
}

TEST_F(ModelRegistrationTest, AppliedBranchSortsBeforeAppUser)
{
    const auto arrays = ModelArrayClasses();
    std::size_t applied = 0, user = 0;
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        if (std::string(arrays[i]->Name) == "TAppliedBranchArray")
            applied = i;
        if (std::string(arrays[i]->Name) == "TAppUserArray")
            user = i;
    }
    EXPECT_LT(applied, user);
}

TEST_F(ModelRegistrationTest, EveryArrayHoldsTheRecordItIsNamedAfter)
{
    for (const TROClassInfo *cls : ModelArrayClasses()) {
        const std::string name = cls->Name;
        ASSERT_EQ(name.substr(name.size() - 5), "Array");
        std::unique_ptr<TROComplexType> object = cls->Create();
        auto &array = static_cast<TROArray &>(*object);
        EXPECT_EQ(array.GetItemClass().Name, name.substr(0, name.size() - 5));
        EXPECT_EQ(array.GetItemSize(), 4);
        array.Resize(1);
        ASSERT_NE(array.GetItemRef(0), nullptr);
        EXPECT_EQ(&array.GetItemRef(0)->ClassInfo(), &array.GetItemClass()) << name;
    }
    TPOSCollectArray collects;
    TPosClientArray clients;
    EXPECT_EQ(ErrorText([&] { collects.Assign(&clients); }),
              "Cannot assign a TPosClientArray to a TPOSCollectArray");
    EXPECT_EQ(ErrorText([&] { clients.Assign(&collects); }),
              "Cannot assign a TPOSCollectArray to a TPosClientArray");
}

TEST_F(ModelRegistrationTest, RepliesNamingTheWrongClassAreRefused)
{
    // presence 1, class name, then nothing: the name alone decides.
    TROBinaryMemoryStream unknown(std::string("\x01", 1) + Str("TNoSuchRecord"));
    TROStreamSerializer reader(unknown);
    EXPECT_EQ(ErrorText([&] { reader.ReadRecordValue("Result", TPayment::kClassInfo, nullptr, -1); }),
              "Unknown class \"TNoSuchRecord\" found in stream.");

    TROBinaryMemoryStream wrong(std::string("\x01", 1) + Str("TPosOrder"));
    TROStreamSerializer second(wrong);
    EXPECT_EQ(ErrorText([&] { second.ReadRecordValue("Result", TPayment::kClassInfo, nullptr, -1); }),
              "Unexpected class found in stream; class \"TPosOrder\" does not descend from \"TPayment\".");
}

TEST(ModelUnregistrationTest, NothingIsFoundAfterwards)
{
    RegisterModelClasses();
    UnregisterModelClasses();
    UnregisterModelClasses(); // withdrawing what is absent does nothing
    EXPECT_EQ(FindROClass("TPosOrder"), nullptr);
    EXPECT_EQ(FindROClass("TPosOrderArray"), nullptr);
    EXPECT_EQ(FindExceptionClass("ERemoteException"), nullptr);
    for (const TROClassInfo *cls : ModelRecordClasses())
        EXPECT_EQ(FindROClass(cls->Name), nullptr) << cls->Name;
}

} // namespace
