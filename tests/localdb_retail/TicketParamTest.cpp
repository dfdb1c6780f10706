/*
 * Reads coupon definitions back as ticket parameters and checks which ones reach a till, in what
 * order, and when the book's document is used instead. Coupon stores raw definitions and Load runs
 * LoadTicketParam over them with the parsers from Sources, returning the names in result order.
 * The document parser also records the texts it is given, so a test can tell whether the fallback
 * was taken.
 */
#include "RetailTest.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/CouponTypeTicketFBDao.h"
#include "localdb/retail/TicketParamLoader.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace retailtest {
namespace {

//! Stand-ins for the coupon-type converter and the document reader: a definition is
//! {"name":..,"deleted":..,"branches":[..]}, a document a comma-separated list of names.
localdb::TTicketParamSources Sources(std::vector<std::string> &documentsRead)
{
    localdb::TTicketParamSources sources;
    sources.FromJsonText = [](const std::string &text) -> std::unique_ptr<model::TTicketParam> {
        // With exceptions switched off, bad text gives a discarded value instead of a throw. Both
        // "" and "not json" end here as null, and the loader passes over such rows.
        const auto doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded())
            return nullptr;
        auto param = std::make_unique<model::TTicketParam>();
        param->TicketName = doc.value("name", "");
        param->TicketDelete = doc.value("deleted", false);
        for (int branch : doc.value("branches", std::vector<int>{}))
            param->GetAppliedBranchArray()->Add()->AppliedBranchNum = branch;
        return param;
    };
    // The vector is captured by reference, so it must outlive the returned sources; the fixture's
    // member does.
    sources.ReadDocument = [&documentsRead](const std::string &text) {
        documentsRead.push_back(text);
        auto array = std::make_unique<model::TTicketParamArray>();
        array->Add()->TicketName = text;
        return array;
    };
    return sources;
}

class TicketParamTest : public RetailTest
{
protected:
    void Coupon(const std::string &id, const std::string &json)
    {
        model::TCouponTypeTicket row;
        row.CouponTypeId = id;
        row.SystemBookCode = "1001";
        row.CouponTypeValue = json;
        localdb::TCouponTypeTicketFBDao(Session(), "Firebird").Save(row);
    }

    // The tenant goes into the till alone. The book searched stays "1001", the one Coupon writes,
    // so a different tenant still sees the same rows.
    std::vector<std::string> Load(const std::string &tenant, int branch)
    {
        localdb::TTicketParamTill till;
        till.TenantCode = tenant;
        till.BranchNum = branch;
        auto params = localdb::LoadTicketParam(Session(), "1001", till, Sources(documents));
        std::vector<std::string> names;
        for (int i = 0; i < params->Count(); ++i)
            names.push_back(params->GetItems(i)->TicketName);
        return names;
    }

    // Collects over the whole test and is not cleared between two calls of Load.
    std::vector<std::string> documents;
};

using TNames = std::vector<std::string>;

TEST_F(TicketParamTest, RowsLastFirstWithoutDeletedOnes)
{
    Coupon("1", R"({"name":"A"})");
    Coupon("2", R"({"name":"B","deleted":true})");
    Coupon("3", "");
    Coupon("4", R"({"name":"C"})");
    Coupon("5", "not json");
    // Row 2 is deleted, row 3 empty and row 5 unreadable, which leaves 4 and 1, last first.
    EXPECT_EQ(Load("1001", 7), (TNames{"C", "A"}));
    EXPECT_TRUE(documents.empty());
}

TEST_F(TicketParamTest, BranchFilterOnlyForListedTenants)
{
    Coupon("1", R"({"name":"三五","branches":[3,5]})");
    Coupon("2", R"({"name":"全部","branches":[0]})");
    Coupon("3", R"({"name":"无"})");
    // Branch 5 is in [3,5], a 0 in the list stands for any branch, and a definition without
    // branches applies everywhere.
    EXPECT_EQ(Load("66600", 5), (TNames{"无", "全部", "三五"}));
    EXPECT_EQ(Load("66600", 4), (TNames{"无", "全部"}));
    // This tenant is not filtered, so the definition for branches 3 and 5 reaches branch 4 as
    // well.
    EXPECT_EQ(Load("1001", 4), (TNames{"无", "全部", "三五"}));
}

TEST_F(TicketParamTest, FallsBackToTheTenantDocument)
{
    Coupon("1", R"({"name":"B","deleted":true})");
    // The one row is deleted and no document is stored yet: the result is an empty list, not an
    // error.
    EXPECT_EQ(Load("1001", 7), TNames{});
    model::TBookResource doc;
    doc.BookCode = "1001";
    doc.BookResourceName = localdb::kTicketParamDocument;
    doc.BookResourceParam = "文档券";
    localdb::TBookResourceFBDao(Session(), "Firebird").Save(doc);
    EXPECT_EQ(Load("1001", 7), (TNames{"文档券"}));
    // One entry after two loads: the first load found no document and did not call the parser.
    EXPECT_EQ(documents, (TNames{"文档券"}));
}

} // namespace
} // namespace retailtest
