// Sources of the layout, coupon and promotion getters that hand out copies of what a test put
// in them and count their calls, and a session over the real named cache of TestHost.
#pragma once

#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "support/DeviceSettings.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace params::testing {

template <class T>
std::unique_ptr<T> HandedOutCopy(const T &record)
{
    return std::unique_ptr<T>(static_cast<T *>(record.Clone().release()));
}

class FakeLayoutRetailParams final : public services::TLocalRetailParamServiceBase
{
public:
    std::unique_ptr<model::TPosSaleParam> LoadPosSaleParam(const std::string &) override
    {
        return Sale ? HandedOutCopy(*Sale) : nullptr;
    }
    std::unique_ptr<model::TTicketParamArray> LoadTicketParam(const std::string &) override
    {
        ++TicketLoads;
        if (!TicketError.empty())
            throw std::runtime_error(TicketError);
        return HandedOutCopy(Tickets);
    }
    std::unique_ptr<model::TTouchFormStyle> LoadTouchFormStyle(const std::string &,
                                                               std::int32_t branch) override
    {
        LayoutBranches.push_back(branch);
        const auto &stored = branch == 99 ? CenterLayout : Layout;
        return stored ? HandedOutCopy(*stored) : nullptr;
    }

    std::unique_ptr<model::TPosSaleParam> Sale;
    model::TTicketParamArray Tickets;
    std::string TicketError;
    int TicketLoads = 0;
    std::unique_ptr<model::TTouchFormStyle> Layout;
    std::unique_ptr<model::TTouchFormStyle> CenterLayout;
    std::vector<int> LayoutBranches;
};

class FakeSpecialPrices final : public services::TLocalPolicyPromotionServiceBase
{
public:
    std::unique_ptr<model::TPolicyPromotionArray> FindValidPolicy(const std::string &book,
                                                                  std::int32_t branch) override
    {
        ++Loads;
        LastAsked = book + "/" + std::to_string(branch);
        return HandedOutCopy(Promotions);
    }

    model::TPolicyPromotionArray Promotions;
    int Loads = 0;
    std::string LastAsked;
};

class FakeRetailSources final : public IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override
    {
        return {std::shared_ptr<void>(), &Retail};
    }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override
    {
        return nullptr;
    }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }
    std::shared_ptr<services::IPolicyPromotionService> PolicyPromotionService() override
    {
        return {std::shared_ptr<void>(), &SpecialPrices};
    }

    FakeLayoutRetailParams Retail;
    FakeSpecialPrices SpecialPrices;
};

//! A session of book "4020", branch 5 and system type "零食" over a fresh named cache, with a
//! clock the test sets.
class RetailSessionTest : public ::testing::Test
{
protected:
    RetailSessionTest()
    {
        state.Book = "4020";
        state.Branch = 5;
        state.Clock = [this] { return now; };
        // A PosConfig.xml without a touch layout section: nothing overrides the stored layout
        // unless a test says so.
        state.PosSettings = std::make_shared<config::TRetailPosConfig>(
            testsupport::TempDeviceSettings());
    }

    testsupport::TestHost host;
    FakeRetailSources sources;
    config::TTenantLists lists;
    TSessionState state{host, host, sources, lists};
    TScopedSession scoped{state};
    core::TDateTime now = core::EncodeDateTime(2026, 3, 5, 10, 30, 0, 0);
};

} // namespace params::testing
