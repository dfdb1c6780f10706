// The cashier at the tender dialogs of the payment screen tests, and their fixture: the
// checkout tests' till with the branch's cash and bank accounts.
#pragma once

#include "CheckoutFixture.h"

#include "checkout/payment/PaymentScreenModel.h"
#include "checkout/tender/AmountInputModels.h"

#include <deque>
#include <string>
#include <vector>

namespace checkouttest {

using checkout::AmountOk;

//! The cashier at the tender dialogs: each dialog takes the queued texts in turn until OK closes
//! it; when they run out the dialog is cancelled. Records what each dialog showed.
class ScriptedDialogs final : public checkout::ITenderDialogs
{
public:
    bool ShowCashInput(checkout::CashInputModel &model) override
    {
        model.Show();
        Shown.push_back("cash:" + model.DueText() + "/" + model.EditText());
        return Type(model, Cash);
    }
    bool ShowBankCardInput(checkout::BankCardInputModel &model) override
    {
        model.Show();
        Shown.push_back("card:" + model.DueText() + "/" + model.EditText());
        return Type(model, Card);
    }
    std::deque<std::string> Cash;
    std::deque<std::string> Card;
    std::vector<std::string> Shown;

private:
    template <class Model>
    static bool Type(Model &model, std::deque<std::string> &texts)
    {
        while (!texts.empty()) {
            const std::string text = texts.front();
            texts.pop_front();
            if (text == "<esc>")
                return false;
            if (model.Ok(text) == AmountOk::Closed)
                return true;
        }
        return false;
    }
};

class TenderTest : public CheckoutTest
{
protected:
    void SetUp() override
    {
        CheckoutTest::SetUp();
        // the branch's cash account and bank account
        auto banks = std::make_unique<model::TAccountBankArray>();
        for (const auto &[num, cash] : {std::pair{11, true}, std::pair{22, false}}) {
            model::TAccountBank *account = banks->Add();
            account->AccountBankNum = num;
            account->AccountBankCashFlag = cash;
            account->AccountBankEnabled = true;
            account->AccountBankBranchNum = params::Session().BranchNum();
        }
        PutList(params::cachekey::AccountBank, std::move(banks));
    }

};

} // namespace checkouttest
