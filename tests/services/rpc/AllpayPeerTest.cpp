// The aggregated payment service of the tenant server, driven through real HTTP on loopback
// with requests signed by hand: its sign checks, the pay code it deciphers, its ledger and the
// faults its reply signer and its refusals stand for.
#include "core/Codec.h"
#include "fakecenter/tenant/TenantServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <vector>

namespace fakecenter {
namespace {

using nlohmann::json;

constexpr const char *kPeerTenant = "4021";
// Must equal the AppID that UseSecret stores for the tenant; a request with another id is answered
// with 10001.
constexpr const char *kPeerAppId = "2021000000000777";
constexpr const char *kPeerOutSub = "40210012";
constexpr const char *kPeerRandom = "FEDCBA9876543210FEDCBA9876543210";
//! 2025-03-11 09:15:02 on China time.
constexpr long long kPeerDateMs = 1741655702000LL;
//! The merchant secret of the sign examples (no AES key: their pay codes travel plain).
constexpr const char *kSignKey = "k3y";
//! The merchant secret of the cipher examples.
constexpr const char *kCipherKey = "fedcba9876543210";

// The three shapes of the signed text: the order number with its value, the bare "orderNo=" with
// nothing after it, or no such part at all. Each gives a different digest, so a request has to use
// the shape its method expects.
enum class PeerForm { WithOrderNo, EmptyOrderNo, WithoutOrderNo };

// Builds the text whose MD5 becomes the sign. The order of the parts is part of the contract: for
// order B77 and key k3y it reads
// appId=2021000000000777&outSubId=40210012&orderNo=B77&random=FEDCBA9876543210FEDCBA9876543210&date=20250311091502&key=k3y.
std::string PeerSignedText(const json &request, PeerForm form, const std::string &key)
{
    const std::string head = "appId=" + request.value("appId", "") + "&outSubId=" + request.value("outSubId", "");
    // The date is the literal China-time form of kPeerDateMs, not computed from it, so the two
    // must be changed together or the signs stop matching.
    const std::string tail =
        "random=" + request.value("random", "") + "&date=20250311091502&key=" + key;
    if (form == PeerForm::WithOrderNo)
        return head + "&orderNo=" + request.value("orderNo", "") + "&" + tail;
    if (form == PeerForm::EmptyOrderNo)
        return head + "&orderNo=&" + tail;
    return head + "&" + tail;
}

//! A request of the merchant with the members given, signed in that form with that key.
json PeerRequest(json members, PeerForm form, const std::string &key)
{
    json request = {{"javaClass", "com.tarvik.module.pay.export.client.PayRequestDTO"},
                    {"appId", kPeerAppId},
                    {"outSubId", kPeerOutSub},
                    {"random", kPeerRandom},
                    {"date", {{"javaClass", "java.util.Date"}, {"time", kPeerDateMs}}}};
    // Given members are merged before signing, so one that replaces a default such as appId is
    // also the one signed. Members outside the signed text, such as money or barcode, do not
    // change the sign.
    for (auto it = members.begin(); it != members.end(); ++it)
        request[it.key()] = it.value();
    request["sign"] = core::StrToMd5(PeerSignedText(request, form, key));
    return request;
}

// Every test gets its own center, tenant server and port, so ledger entries and planned faults do
// not carry over. The center is declared before the server because the server is constructed from
// it; it is also destroyed after it.
class AllpayPeerTest : public ::testing::Test
{
protected:
    AllpayPeerTest()
        : server(center)
    {
        UseSecret(kCipherKey);
        port = center.Start(0);
    }

    // Stores the merchant's settings under allpayParam. Tests call it again to change the secret
    // midway, and leaving out levelSign puts the merchant back on single signing.
    void UseSecret(const std::string &secret, bool levelSign = false)
    {
        server.Tenant(kPeerTenant)
            .SetDataSet("allpayParam",
                        {{"AppID", kPeerAppId}, {"Secret", secret}, {"levelSign", levelSign}, {"enableVxoa", true}});
    }

    //! The "result" of one call on the pay path; "no answer" when the connection gave none.
    json Call(const std::string &method, json params, const std::string &path = "/allpay/json")
    {
        // Each call opens its own client, so a connection dropped by a planned fault does not
        // affect the next call.
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(10, 0);
        const auto res = client.Post(path.c_str(),
                                     json{{"method", method}, {"params", params}, {"id", 1}}.dump(),
                                     "application/json-rpc");
        if (!res)
            return json("no answer");
        // Parsing without exceptions turns a malformed body into a discarded value. A body that
        // has no "result" is returned whole, so a failed expectation prints what the server really
        // sent.
        const json body = json::parse(res->body, nullptr, false);
        return body.is_object() && body.contains("result") ? body["result"] : body;
    }

    //! A pay of the pay number with the enciphered code of 287654321098765432.
    json Pay(const std::string &payNo, long long fen)
    {
        // The barcode is a fixed cipher text made for kCipherKey, and the request is signed with
        // that key too, so this helper fits only while that secret is set. Amounts are in fen:
        // 2500 is 25 yuan.
        return Call("payRpc.payByBarcode",
                    json::array({PeerRequest({{"orderNo", payNo},
                                              {"money", fen},
                                              {"barcode", "III5BBArWd28p1yV2UdNDW6mQbcChBKZs1UoRGWyH0I="},
                                              {"barcodeEncrypted", true},
                                              {"operator", "张三"}},
                                             PeerForm::WithOrderNo, kCipherKey)}));
    }

    json Refund(const std::string &payNo, const std::string &refundNo, long long fen)
    {
        // The sign covers the payment's number; the refund number and the amount travel outside
        // it.
        return Call("payRpc.refund",
                    json::array({PeerRequest({{"orderNo", payNo}, {"refundNo", refundNo}, {"refundMoney", fen}},
                                             PeerForm::WithOrderNo, kCipherKey)}));
    }

    json Ask(const std::string &method, const std::string &payNo, const std::string &refundNo = {})
    {
        json members = {{"orderNo", payNo}};
        // The member is left out altogether when empty, so payment queries do not carry a blank
        // refund number.
        if (!refundNo.empty())
            members["refundNo"] = refundNo;
        return Call(method, json::array({PeerRequest(members, PeerForm::WithOrderNo, kCipherKey)}));
    }

    // The server runs in this process, so tests read its books directly instead of trusting its
    // replies alone.
    PeerLedger &Ledger() { return server.Tenant(kPeerTenant).Ledger("allpay"); }

    FakeCenter center;
    TenantServer server;
    int port = 0;
};

TEST_F(AllpayPeerTest, TakesOnlyRequestsSignedWithTheMerchantSecretInTheirMethodsForm)
{
    UseSecret(kSignKey);
    struct SignCase
    {
        const char *Method;
        json Members;
        const char *GoldenSign;
    };
    // Entry i is signed with forms[i] below, so both lists must keep the same order and length.
    // The golden signs are fixed texts, which catches a change in PeerSignedText that a recomputed
    // sign would follow unnoticed.
    const std::vector<SignCase> cases = {
        {"payRpc.appeal", {{"orderNo", "B77"}}, "9B35B4A32B9040813F95DF67AB87C9A0"},
        {"payRpc.barcodeToBuyerUserId", {{"barcode", "287654321098765432"}}, "3AC1DE220CFEE896F697E7B1EF9E3988"},
        {"payRpc.readOpenidByVxoaSettings", {{"payCode", "287654321098765432"}}, "6D3946AC0119BA9036C3A5E8BC6A986F"},
    };
    const PeerForm forms[] = {PeerForm::WithOrderNo, PeerForm::EmptyOrderNo, PeerForm::WithoutOrderNo};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        json request = PeerRequest(cases[i].Members, forms[i], kSignKey);
        EXPECT_EQ(request["sign"], cases[i].GoldenSign) << cases[i].Method;
        EXPECT_EQ(Call(cases[i].Method, json::array({request}))["code"], 0) << cases[i].Method;

        // Same members and same form, with only the key changed from k3y to k3z, so the sign is
        // the sole reason for 10002.
        json otherKey = PeerRequest(cases[i].Members, forms[i], "k3z");
        EXPECT_EQ(Call(cases[i].Method, json::array({otherKey})),
                  (json{{"javaClass", "com.tarvik.module.pay.export.client.PayResponseDTO"},
                        {"code", 10002},
                        {"msg", "签名验证失败"}}))
            << cases[i].Method;
        // The copy keeps the sign made for the first id, so both the id and the sign are now
        // wrong. The answer 10001 rather than 10002 shows that the merchant is looked up before
        // the sign is checked.
        json otherMerchant = request;
        otherMerchant["appId"] = "2021000000000778";
        EXPECT_EQ(Call(cases[i].Method, json::array({otherMerchant}))["code"], 10001) << cases[i].Method;
    }
    // None of these accepted or refused calls may book anything.
    EXPECT_TRUE(Ledger().Entries().empty());
}

TEST_F(AllpayPeerTest, SignsItsPayReplyInTheFormTheRequestAsks)
{
    UseSecret(kSignKey);
    // Both levelSign and the timestamp come from the request. Keeping them fixed keeps the reply's
    // sign reproducible, so it can be compared with a literal.
    auto levelPay = [&](const std::string &payNo) {
        return Call("payRpc.payByBarcode",
                    json::array({PeerRequest({{"orderNo", payNo},
                                              {"money", 1234},
                                              {"barcode", "287654321098765432"},
                                              {"barcodeEncrypted", false},
                                              {"levelSign", 1},
                                              {"timestamp", "1741655702000"}},
                                             PeerForm::WithOrderNo, kSignKey)}));
    };
    // In level form the same sign stands in the data and at the top of the reply.
    const json level = levelPay("B77");
    ASSERT_EQ(level["code"], 0) << level.dump();
    EXPECT_EQ(level["data"]["sign"], "68ae55d70196694eade5411d3c1f2f20");
    EXPECT_EQ(level["sign"], "68ae55d70196694eade5411d3c1f2f20");

    // A faulty level signer stops at the single digest.
    server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::BadSign});
    EXPECT_EQ(levelPay("B77")["data"]["sign"], "0e2e38d507c6131b17402b92dc09f640");

    // The appeal carries no levelSign, so its reply is signed in the single form although the
    // payment was made in the level form.
    const json single = Call("payRpc.appeal", json::array({PeerRequest({{"orderNo", "B77"}}, PeerForm::WithOrderNo, kSignKey)}));
    EXPECT_EQ(single["data"]["sign"], "786428d847ee4fbb29bd17a1125c80d7");
    EXPECT_EQ(single["data"]["payState"], 0);

    // A merchant on level signing refuses the single form.
    UseSecret(kSignKey, true);
    // The request's own sign is valid, so 10004 comes from the missing levelSign, and the refusal
    // must leave no payment behind.
    const json refused = Call("payRpc.payByBarcode",
                              json::array({PeerRequest({{"orderNo", "B78"}, {"money", 100}, {"barcode", "287654321098765432"}},
                                                       PeerForm::WithOrderNo, kSignKey)}));
    EXPECT_EQ(refused["code"], 10004);
    EXPECT_FALSE(Ledger().Find("payment", "B78").has_value());
}

TEST_F(AllpayPeerTest, DeciphersThePayCodeWithTheMerchantSecret)
{
    struct CipherCase
    {
        const char *Cipher;
        int Code;
        const char *Plain;
    };
    // The first two ciphers hold an 18-digit and a 16-digit code. The last two are refused with
    // different codes, and their empty Plain means that no payment is expected.
    const CipherCase cases[] = {
        {"III5BBArWd28p1yV2UdNDW6mQbcChBKZs1UoRGWyH0I=", 0, "287654321098765432"},
        {"III5BBArWd28p1yV2UdNDbYsLyxVK4dKNViyLBoa8dI=", 0, "2876543210987654"},
        {"tiwvLFUrh0o1WLIsGhrx0g==", 10006, ""},
        {"not a cipher", 10005, ""},
    };
    int serial = 0;
    for (const auto &c : cases) {
        // Each case needs a fresh number, D1 to D4, because a number already paid returns its
        // existing payment.
        const std::string payNo = "D" + std::to_string(++serial);
        const json reply = Call("payRpc.payByBarcode",
                                json::array({PeerRequest({{"orderNo", payNo},
                                                          {"money", 500},
                                                          {"barcode", c.Cipher},
                                                          {"barcodeEncrypted", true}},
                                                         PeerForm::WithOrderNo, kCipherKey)}));
        EXPECT_EQ(reply["code"], c.Code) << c.Cipher;
        const auto payment = Ledger().Find("payment", payNo);
        // A missing payment reads as an empty string, so one comparison covers both the booked and
        // the refused cases.
        EXPECT_EQ(payment ? payment->PayCode : std::string(), c.Plain) << c.Cipher;
        if (payment) {
            EXPECT_EQ(payment->PayType, "支付宝条码支付");
        }
    }
    // A secret of ten bytes is no AES key: nothing is deciphered, nothing booked.
    UseSecret("0123456789");
    const json reply = Call("payRpc.payByBarcode",
                            json::array({PeerRequest({{"orderNo", "D9"},
                                                      {"money", 500},
                                                      {"barcode", cases[0].Cipher},
                                                      {"barcodeEncrypted", true}},
                                                     PeerForm::WithOrderNo, "0123456789")}));
    EXPECT_EQ(reply["code"], 10005);
    EXPECT_FALSE(Ledger().Find("payment", "D9").has_value());
}

TEST_F(AllpayPeerTest, BooksOnePaymentPerPayNumberAndRefundsNeverAboveIt)
{
    const json first = Pay("P1", 2500);
    ASSERT_EQ(first["code"], 0) << first.dump();
    // State 0 means paid, and a reverseState of -1 means not reversed; after a reversal it becomes
    // 0.
    const json &payLog = first["data"];
    EXPECT_EQ(payLog["payState"], 0);
    EXPECT_EQ(payLog["reverseState"], -1);
    EXPECT_EQ(payLog["amount"], 2500);
    EXPECT_EQ(payLog["appId"], kPeerAppId);
    EXPECT_EQ(payLog["payType"], "支付宝条码支付");
    EXPECT_EQ(payLog["sign"], core::Md5LowerHex(std::string("orderNo=P1&key=") + kCipherKey));
    // Paying the same number again returns the payment already booked, with the same payId, and
    // adds no second entry.
    EXPECT_EQ(Pay("P1", 2500)["data"]["payId"], payLog["payId"]);
    EXPECT_EQ(Ledger().Count("payment"), 1u);

    struct Step
    {
        const char *PayNo;
        const char *RefundNo;
        long long Fen;
        int Code;
        const char *Msg;
    };
    // The steps build on each other and must run in this order. Of 2500, P1A takes 1000 and leaves
    // 1500; its repeat is refused as a duplicate although the sum would fit; 1600 is too much;
    // 1500 empties the payment, so even 1 fen more is refused. P9 was never paid.
    const Step steps[] = {
        {"P1", "P1A", 1000, 0, "成功"},
        {"P1", "P1A", 1000, 12006, "退款交易重复"},
        {"P1", "P1B", 1600, 12007, "退款金额超过可退金额"},
        {"P1", "P1B", 1500, 0, "成功"},
        {"P1", "P1C", 1, 12007, "退款金额超过可退金额"},
        {"P9", "P9A", 100, 12005, "原支付订单不存在或未支付"},
    };
    for (const auto &step : steps) {
        const json reply = Refund(step.PayNo, step.RefundNo, step.Fen);
        EXPECT_EQ(reply["code"], step.Code) << step.RefundNo << " " << step.Fen;
        EXPECT_EQ(reply["msg"], step.Msg) << step.RefundNo << " " << step.Fen;
    }
    // Refused steps leave no entry, so only P1A and P1B remain and together they equal the
    // payment.
    const auto refunds = Ledger().EntriesOf("refund");
    ASSERT_EQ(refunds.size(), 2u);
    EXPECT_EQ(refunds[0].Key, "P1A");
    EXPECT_EQ(refunds[0].Parent, "P1");
    EXPECT_EQ(refunds[0].Fen + refunds[1].Fen, 2500);

    // The queries read the ledger.
    EXPECT_EQ(Ask("payRpc.refundAppeal", "P1", "P1A")["data"]["refundState"], 0);
    EXPECT_EQ(Ask("payRpc.refundAppeal", "P1", "P1A")["data"]["refundAmount"], 1000);
    // P1C was refused and is not in the ledger, so its state is 2 and not 0.
    EXPECT_EQ(Ask("payRpc.refundAppeal", "P1", "P1C")["data"]["refundState"], 2);
    const json query = Ask("payRpc.queryOrder", "P1");
    EXPECT_EQ(query["data"]["refundAmount"], 2500);
    EXPECT_EQ(query["data"]["refund"]["result"], "全部退款");
    // An unknown number is an error for queryOrder, while appeal answers code 0 with payState 1
    // for one.
    EXPECT_EQ(Ask("payRpc.queryOrder", "P7")["code"], 12001);
    // A refunded payment is not reversed.
    EXPECT_EQ(Ask("payRpc.reverse", "P1")["code"], 12008);
}

TEST_F(AllpayPeerTest, ReversesAPaymentAndClosesAnUnknownNumber)
{
    ASSERT_EQ(Pay("R1", 800)["code"], 0);
    const json reversed = Ask("payRpc.reverse", "R1");
    EXPECT_EQ(reversed["code"], 0);
    EXPECT_EQ(reversed["data"]["reverseState"], 0);
    EXPECT_EQ(Ask("payRpc.appeal", "R1")["data"]["reverseState"], 0);
    EXPECT_EQ(Ledger().Find("payment", "R1")->State, "reversed");

    // A reversal of a number the peer never saw closes it: a late pay under it is refused.
    const json closed = Ask("payRpc.reverse", "R2");
    EXPECT_EQ(closed["code"], 0);
    EXPECT_FALSE(closed.contains("data"));
    EXPECT_EQ(Pay("R2", 800)["code"], 12009);
    EXPECT_FALSE(Ledger().Find("payment", "R2").has_value());
    // One reversal for the paid R1 and one for the unknown R2.
    EXPECT_EQ(Ledger().Count("reversal"), 2u);

    const json unknown = Ask("payRpc.appeal", "R3");
    EXPECT_EQ(unknown["code"], 0);
    EXPECT_EQ(unknown["data"]["payState"], 1);
}

TEST_F(AllpayPeerTest, ShowsAQrCodeAndTakesThePaymentWhenTheCustomerScansIt)
{
    // The code is requested on the mini-pay path and followed up on the default path, so both
    // paths must work on the same ledger.
    const json prepay = Call("payRpc.prePayByQrcode",
                             json::array({PeerRequest({{"orderNo", "Q1"}, {"money", 990}, {"payType", "微信二维码支付"}},
                                                      PeerForm::WithOrderNo, kCipherKey)}),
                             "/minipay/json/JSON-RPC");
    ASSERT_EQ(prepay["code"], 0) << prepay.dump();
    EXPECT_NE(prepay["data"]["javaClass"].get<std::string>().find("PrePayResponseDTO"), std::string::npos);
    EXPECT_FALSE(prepay["data"]["smallPicUrl"].get<std::string>().empty());
    // Showing a code is not a payment: until the wait the appeal reports payState 1.
    EXPECT_EQ(Ask("payRpc.appeal", "Q1")["data"]["payState"], 1);

    // With no qrCustomer data set the customer pays during the wait, which moves the entry to paid
    // with the amount and pay type of the prepay.
    const json waited = Ask("payRpc.wait", "Q1");
    EXPECT_EQ(waited["data"]["payState"], 0);
    EXPECT_EQ(waited["data"]["amount"], 990);
    EXPECT_EQ(waited["data"]["payType"], "微信二维码支付");
    EXPECT_EQ(Ledger().Find("payment", "Q1")->State, "paid");
    // No code was shown for Q2, so there is nothing to wait for.
    EXPECT_EQ(Ask("payRpc.wait", "Q2")["code"], 12001);
}

//! The customer holding a shown code: paying at the wait, paying once the wait has ended, never,
//! or cancelling on the phone; a code closed by its reversal is never paid after it.
TEST_F(AllpayPeerTest, TheCustomerHoldingAShownCodePaysAsTheDataSetSays)
{
    const auto prepay = [&](const std::string &payNo) {
        return Call("payRpc.prePayByQrcode",
                    json::array({PeerRequest({{"orderNo", payNo}, {"money", 500}, {"payType", "支付宝二维码支付"}},
                                             PeerForm::WithOrderNo, kCipherKey)}))["code"];
    };
    // Sets how the customer behaves from here on. It applies to codes already shown as well, which
    // the W3 steps rely on.
    const auto customer = [&](const char *pays) { server.Tenant(kPeerTenant).SetDataSet("qrCustomer", {{"pays", pays}}); };

    // scanned while the wait ran out: paid by the next word the service says of the number
    customer("afterTheWait");
    ASSERT_EQ(prepay("W1"), 0);
    // 12003 means still in progress: the entry stays at prepay until the appeal, the next call for
    // this number, finds it paid.
    EXPECT_EQ(Ask("payRpc.wait", "W1")["code"], 12003);
    EXPECT_EQ(Ledger().Find("payment", "W1")->State, "prepay");
    EXPECT_EQ(Ask("payRpc.appeal", "W1")["data"]["payState"], 0);
    // a code never scanned is not paid by a read-back
    ASSERT_EQ(prepay("W2"), 0);
    EXPECT_EQ(Ask("payRpc.appeal", "W2")["data"]["payState"], 1);

    // the customer never pays: every wait ends unanswered; the reversal closes the code for good
    customer("never");
    ASSERT_EQ(prepay("W3"), 0);
    EXPECT_EQ(Ask("payRpc.wait", "W3")["code"], 12003);
    EXPECT_EQ(Ask("payRpc.reverse", "W3")["code"], 0);
    // The customer would now pay at once, so the 12005 comes from the reversal alone.
    customer("atTheWait");
    EXPECT_EQ(Ask("payRpc.wait", "W3")["code"], 12005);
    EXPECT_EQ(Ledger().Find("payment", "W3")->State, "reversed");

    // scanned, then the till closed it before the customer finished: the money stays with the customer
    customer("afterTheWait");
    ASSERT_EQ(prepay("W4"), 0);
    EXPECT_EQ(Ask("payRpc.wait", "W4")["code"], 12003);
    // The next call after the wait is a reversal here, not an appeal as for W1. It must close the
    // code without first completing the pending payment.
    EXPECT_EQ(Ask("payRpc.reverse", "W4")["code"], 0);
    EXPECT_EQ(Ledger().Find("payment", "W4")->State, "reversed");

    customer("declines");
    ASSERT_EQ(prepay("W5"), 0);
    // A customer who cancels ends the wait with 12005, not the 12003 of a wait that runs out.
    EXPECT_EQ(Ask("payRpc.wait", "W5")["code"], 12005);
    EXPECT_EQ(Ask("payRpc.appeal", "W5")["data"]["payState"], 1);
}

TEST_F(AllpayPeerTest, FaultsStandForALostReplyAWrongSignerAndThePeersOwnRefusal)
{
    // Lost on the way back: booked, no reply; the appeal finds it.
    server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::DropBeforeReply});
    EXPECT_EQ(Pay("F1", 300), json("no answer"));
    EXPECT_EQ(Ask("payRpc.appeal", "F1")["data"]["payState"], 0);

    // The peer's own code in place of the answer: booked only after the effect.
    TenantFault refusal{TenantFault::Kind::ResultCode};
    refusal.Code = 12003;
    refusal.Message = "支付处理中";
    server.PlanFault("payRpc.payByBarcode", refusal);
    // The whole reply is compared, so a refusal must hold nothing besides the code and the
    // message.
    EXPECT_EQ(Pay("F2", 300), (json{{"code", 12003}, {"msg", "支付处理中"}}));
    EXPECT_FALSE(Ledger().Find("payment", "F2").has_value());
    refusal.AfterEffect = true;
    server.PlanFault("payRpc.payByBarcode", refusal);
    EXPECT_EQ(Pay("F3", 300)["code"], 12003);
    EXPECT_EQ(Ask("payRpc.appeal", "F3")["data"]["payState"], 0);

    // A wrong signer and a missing sign: booked, the reply proves nothing.
    server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::BadSign});
    const json badSign = Pay("F4", 300);
    EXPECT_EQ(badSign["data"]["payState"], 0);
    EXPECT_NE(badSign["data"]["sign"], core::Md5LowerHex(std::string("orderNo=F4&key=") + kCipherKey));
    server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::NoSign});
    const json noSign = Pay("F5", 300);
    EXPECT_EQ(noSign["data"]["payState"], 0);
    EXPECT_FALSE(noSign["data"].contains("sign"));
    EXPECT_FALSE(noSign.contains("sign"));
    // F1, F3, F4 and F5 were booked; F2 was refused before it took effect.
    EXPECT_EQ(Ledger().Count("payment"), 4u);

}

TEST_F(AllpayPeerTest, TheControlRoutePlansThePeersFaultsByName)
{
    httplib::Client control("127.0.0.1", port);
    // Gives the HTTP status, or 0 when no reply came, so a failed connection cannot pass for 200.
    auto plan = [&](const json &body) {
        const auto res = control.Post("/fakecenter/control/fault", body.dump(), "application/json");
        return res ? res->status : 0;
    };
    ASSERT_EQ(plan({{"method", "payRpc.payByBarcode"},
                    {"kind", "resultcode"},
                    {"code", 12003},
                    {"message", "支付处理中"},
                    {"afterEffect", true}}),
              200);
    // With afterCalls at 1 the missing sign skips one call after the first fault is spent: C1 gets
    // 12003, C2 is answered normally and C3 lacks its sign.
    ASSERT_EQ(plan({{"method", "payRpc.payByBarcode"}, {"kind", "nosign"}, {"afterCalls", 1}}), 200);
    ASSERT_EQ(plan({{"method", "payRpc.appeal"}, {"kind", "badsign"}}), 200);

    EXPECT_EQ(Pay("C1", 100)["code"], 12003);
    EXPECT_TRUE(Ledger().Find("payment", "C1").has_value());
    EXPECT_TRUE(Pay("C2", 100)["data"].contains("sign"));
    EXPECT_FALSE(Pay("C3", 100)["data"].contains("sign"));
    // The same appeal is sent twice because the fault hits once: the first reply has a wrong sign,
    // the second the right one.
    EXPECT_NE(Ask("payRpc.appeal", "C1")["data"]["sign"], core::Md5LowerHex(std::string("orderNo=C1&key=") + kCipherKey));
    EXPECT_EQ(Ask("payRpc.appeal", "C1")["data"]["sign"], core::Md5LowerHex(std::string("orderNo=C1&key=") + kCipherKey));
}

TEST_F(AllpayPeerTest, AnswersTheLookUpsTheReceiptAndTheTaoXianDaOrders)
{
    // This method is signed in the form that keeps an empty orderNo part, although the request has
    // no such member.
    const json signs = Call("payRpc.getSignsV2",
                            json::array({PeerRequest({{"userName", "张三"}, {"cardId", "6222"}, {"payType", "云闪付免密支付"}},
                                                     PeerForm::EmptyOrderNo, kCipherKey)}));
    EXPECT_EQ(signs["data"]["signStatus"], 1);
    EXPECT_FALSE(signs["data"]["yhfToken"].get<std::string>().empty());

    // Takes the bare app id instead of a signed request, so an unknown id is the refusal tested
    // here.
    EXPECT_EQ(Call("payRpc.readVxoaByAppId", json::array({kPeerAppId}))["data"]["enableVxoaSettings"], true);
    EXPECT_EQ(Call("payRpc.readVxoaByAppId", json::array({"other"}))["code"], 10001);

    server.Tenant(kPeerTenant).SetDataSet("vxMemberPhones", {{"oX1", "13800000000"}});
    // The request carries an empty orderNo member, but the signed text leaves that part out
    // entirely.
    const json phone = Call("payRpc.readVxMemberPhone",
                            json::array({PeerRequest({{"orderNo", ""}, {"openId", "oX1"}, {"authorizationId", "A1"}},
                                                     PeerForm::WithoutOrderNo, kCipherKey)}));
    EXPECT_EQ(phone["data"], "13800000000");
    server.Tenant(kPeerTenant).SetDataSet("vxSettings", {{"appid", "wx1"}, {"certTempUrl", ""}});
    EXPECT_EQ(Call("payRpc.readVxSettingsPos",
                   json::array({PeerRequest({{"orderNo", ""}}, PeerForm::WithoutOrderNo, kCipherKey)}))["data"]["appid"],
              "wx1");

    // Both receipts use order W1 and both must be kept, in the order sent, so the entry at index 1
    // is the refund's.
    for (const char *kind : {"PAY", "REFUND"}) {
        const json receipt = Call("payRpc.wechatShoppingReceipt",
                                  json::array({PeerRequest({{"orderNo", "W1"}, {"orderType", kind}},
                                                           PeerForm::WithOrderNo, kCipherKey)}));
        EXPECT_EQ(receipt["code"], 0) << kind;
    }
    const auto receipts = Ledger().EntriesOf("receipt");
    ASSERT_EQ(receipts.size(), 2u);
    EXPECT_EQ(receipts[1].State, "REFUND");

    const std::string centre = "/tundraCenter/JSON-RPC";
    // Methods on this path take the tenant number as their first parameter and carry no sign.
    EXPECT_EQ(Call("BizJsonRPC.barcodeToBuyerUserId", json::array({kPeerTenant, "287654321098765432"}), centre)
                  .get<std::string>()
                  .substr(0, 4),
              "2088");
    EXPECT_FALSE(Call("pellowRpc.merchantRegisterToken", json::array({json{{"userId", "u1"}}})).get<std::string>().empty());
    const json created = Call("TxdJsonRpc.posOrderCreate",
                              json::array({json(kPeerTenant), json{{"outOrderId", "T1"}, {"payFee", 1200}}}), centre);
    // Call has already removed the outer "result", so this one belongs to the service's own
    // answer. The order id is TXD followed by the outer id T1.
    EXPECT_EQ(created["result"]["bizOrderId"], "TXDT1");
    EXPECT_EQ(Ledger().Find("txdOrder", "T1")->Fen, 1200);
}

//! The business server's older online payments book into the same ledger.
TEST_F(AllpayPeerTest, BooksTheBusinessServersOnlinePayments)
{
    const std::string centre = "/tundraCenter/JSON-RPC";
    // These older calls state money in yuan, while the ledger counts fen: 12.5 is booked as 1250.
    const json order = {{"orderNo", "L1"},
                        {"orderPaymentMoney", 12.5},
                        {"payments", json{{"list", json::array({json{{"paymentPayBy", "支付宝"}, {"paymentMoney", 12.5}}})}}}};
    // A paid order is answered with plain true. Otherwise the answer is no boolean at all, so the
    // test checks the type and not for false.
    EXPECT_FALSE(Call("BizJsonRPC.checkOnlinePay", json::array({kPeerTenant, 12, "L1"}), centre).is_boolean());
    const json paid = Call("BizJsonRPC.barCodePayByTypeV2", json::array({kPeerTenant, order, "134567890123456789", "支付宝"}), centre);
    EXPECT_EQ(paid["tradeState"], true);
    EXPECT_EQ(paid["alipayPaymentMoney"], 12.5);
    EXPECT_EQ(Ledger().Find("payment", "L1")->Fen, 1250);
    EXPECT_EQ(Call("BizJsonRPC.checkOnlinePay", json::array({kPeerTenant, 12, "L1"}), centre), true);
    EXPECT_EQ(Call("BizJsonRPC.cancelPay", json::array({kPeerTenant, 12, "L1", "张三", "支付宝"}), centre)["tradeState"],
              true);
    // After cancelPay the order no longer counts as paid, so the answer is again not a boolean.
    EXPECT_FALSE(Call("BizJsonRPC.checkOnlinePay", json::array({kPeerTenant, 12, "L1"}), centre).is_boolean());
}

} // namespace
} // namespace fakecenter
