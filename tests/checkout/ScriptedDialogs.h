// The cashier at the tender dialogs of the payment screen tests, and their fixture: the
// checkout tests' till with the branch's cash and bank accounts.
#pragma once

#include "CheckoutFixture.h"

#include "checkout/payment/PaymentScreenModel.h"
#include "checkout/ports/IPosClientReader.h"
#include "checkout/tender/AmountInputModels.h"
#include "checkout/tender/OtherPayInputModel.h"
#include "checkout/tender/SignInputModel.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <type_traits>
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
    bool ShowOtherPayInput(checkout::OtherPayInputModel &model) override
    {
        model.Show();
        std::string choices;
        for (const std::string &name : model.Choices())
            choices += (choices.empty() ? "" : ",") + name;
        Shown.push_back("other:" + model.DueText() + "/" + model.EditText() + "/" + choices);
        return Type(model, Other);
    }
    bool ShowSignInput(checkout::SignInputModel &model) override
    {
        model.Show();
        Shown.push_back("sign:" + model.DueText() + "/" + model.ClientName());
        return Type(model, Sign);
    }
    std::deque<std::string> Cash;
    std::deque<std::string> Card;
    std::deque<std::string> Other;
    std::deque<std::string> Sign;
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
            if constexpr (std::is_same_v<Model, checkout::OtherPayInputModel>)
                if (text.size() > 1 && text[0] == '#') {
                    model.Choose(std::stoi(text.substr(1)));
                    continue;
                }
            if (model.Ok(text) == AmountOk::Closed)
                return true;
        }
        return false;
    }
};

//! One client, or a failure with the server's words.
class FakeClients final : public checkout::IPosClientReader
{
public:
    std::unique_ptr<model::TPosClient> GetPosClient(const std::string &, int, const std::string &fid) override
    {
        Asked.push_back(fid);
        if (!Failure.empty())
            throw std::runtime_error(Failure);
        return std::unique_ptr<model::TPosClient>(static_cast<model::TPosClient *>(Client.Clone().release()));
    }
    double GetClientSignTotal(const model::TPosClient &, core::IPrompt &) override { return 123.4; }
    model::TPosClient Client;
    std::string Failure;
    std::vector<std::string> Asked;
};

class TenderTest : public CheckoutTest
{
protected:
    void SetUp() override
    {
        CheckoutTest::SetUp();
        PutBranchAccounts();
    }

};

} // namespace checkouttest
