// What the document report tests share: a till session at branch 5 with the branches, the
// storehouse, the item "衬衫" with two variants and the item categories in the named cache, a
// cashier with or without the cost-price right, the receipt and card printers as brand
// printers, and the printing rules' environment with its recording dispatch.
#pragma once

#include "GoldenText.h"
#include "ReportTestSupport.h"
#include "TillFixture.h"
#include "UiTestApp.h"
#include "config/ICCardConfig.h"
#include "core/FormatFloat.h"
#include "core/Gbk.h"
#include "model/StateOps.h"
#include "params/session/Privileges.h"
#include "reports/engine/DataSet.h"
#include "reports/templates/ReportPrinting.h"
#include "support/DeviceSettings.h"
#include "support/TestPaths.h"
#include "support/UserRights.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace doctest {

inline constexpr const char *kReceiptPrinter = "小票打印机";
inline constexpr const char *kCardPrinter = "卡打印机";

//! A value as a test compares it: texts as they are, numbers without trailing zeros, integers
//! with "#", Booleans as words, date-times with seconds, nothing as "(empty)".
inline std::string Shown(const reports::ReportValue &value)
{
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    if (const auto *number = std::get_if<double>(&value))
        return core::FormatFloat("0.###", *number);
    if (const auto *integer = std::get_if<std::int64_t>(&value))
        return "#" + std::to_string(*integer);
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag ? "true" : "false";
    if (const auto *time = std::get_if<core::TDateTime>(&value))
        return core::FormatDateTime("yyyy-mm-dd hh:nn:ss", *time);
    return "(empty)";
}

inline std::string One(reports::IReportDataSet &set, const std::string &field)
{
    set.First();
    return Shown(set.Value(field));
}

inline std::vector<std::string> Column(reports::IReportDataSet &set, const std::string &field)
{
    std::vector<std::string> values;
    for (set.First(); !set.Eof(); set.Next())
        values.push_back(Shown(set.Value(field)));
    return values;
}

using reporttest::ExpectGolden;

class DocumentTest : public params::testing::TillTest
{
protected:
    DocumentTest()
    {
        uitest::EnsureApp();
        state.Rights = &rights;
        state.BranchNameText = "测试商贸总部";
        params::testing::AddBranch(org.Branches->Branches, 15, "北门店");
        model::TBranch *south = params::testing::AddBranch(org.Branches->Branches, 4, "南门店");
        south->BranchAddr = "南街1号";
        south->BranchPhone = "0571-8888";
        south->BranchLinkMan = "王经理";
        south->BranchPostcode = "310000";
        host.RemoveCache("BRANCH");

        auto settings = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
        settings->Printer.WinName = kReceiptPrinter;
        settings->Printer.Auto = false;
        state.PosSettings = settings;
        auto card = std::make_shared<config::TICCardConfig>(testsupport::TempDeviceSettings());
        card->Printer.WinName = kCardPrinter;
        config::SetICCardConfig(card);
        print.dispatch.brands = {kReceiptPrinter, kCardPrinter};

        auto storehouses = std::make_unique<model::TStorehouseArray>();
        model::TStorehouse *main = storehouses->Add();
        main->SystemBookCode = "4020";
        main->StorehouseNum = 1;
        main->StorehouseName = "主仓库";
        PutList(params::cachekey::Storehouses, std::move(storehouses));

        model::TPosItem *shirt = params::testing::AddItem(items, 30, "SHIRT", 1, {"6900000000302"});
        shirt->ItemName = "衬衫";
        auto variants = std::make_unique<model::TItemMatrixArray>();
        AddVariant(*variants, 30, 1, "红", "M", "6900000000319");
        AddVariant(*variants, 30, 2, "白", "L", "6900000000326");
        shirt->SetItemMatrixArray(std::move(variants));
        PutItems(items);
        LogIn(true);
    }
    ~DocumentTest() override
    {
        config::ResetICCardConfigInstance();
        state.Rights = nullptr;
    }

    static void AddVariant(model::TItemMatrixArray &list, int item, int num, const std::string &colour,
                           const std::string &size, const std::string &barcode)
    {
        model::TItemMatrix *v = list.Add();
        v->ItemNum = item;
        v->ItemMatrixNum = num;
        v->ItemMatrix01 = colour;
        v->ItemMatrix02 = size;
        v->ItemMatrixBarCode = barcode;
        v->ItemMatrixCode = "SHIRT-" + std::to_string(num);
    }

    //! A new cashier 李会计 each time (the rights keep a copy per user number).
    void LogIn(bool costRight)
    {
        auto user = std::make_unique<model::TAppUser>();
        user->AppUserNum = ++userNum;
        user->AppUserCode = "u" + std::to_string(userNum);
        user->AppUserName = "李会计";
        testsupport::GrantRights(*user, costRight ? std::vector<std::string>{"商品成本价格查看"}
                                                  : std::vector<std::string>{"收银"});
        state.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        PutList("ActiveAppUser", std::move(list));
    }

    //! A template record of the kind, the default one when alone.
    void PutRecords(const std::string &kind, std::vector<reporttest::RecordSpec> specs)
    {
        print.host.RemoveCache(kind);
        print.service->records[kind] = std::move(specs);
    }

    static std::vector<std::string> Printed(const reporttest::RecordingDispatch::Call &call)
    {
        std::vector<std::string> lines;
        for (const std::string &line : call.lines)
            lines.push_back(core::GbkToUtf8(line, core::GbkMode::Lenient));
        return lines;
    }

    model::TPosItemArray items;
    reporttest::PrintingFixture print;
    params::TPrivileges rights{*lists, nullptr, false};
    int userNum = 0;
};

} // namespace doctest
