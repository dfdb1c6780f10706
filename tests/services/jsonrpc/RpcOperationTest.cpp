/*
 * Runs RPC operations over real HTTP against a fake centre in the same process and checks what was
 * sent, returned, raised and logged. A test scripts the replies first, then makes the call through
 * RunRpcOperation or RunRpc, and last reads the recorded request, the exception or the log file.
 * The later tests sort failures by what they prove about the peer: refused, unknown, or never sent
 * at all. Callers, settings and log belong to the fixture, so a change made with Update lasts for
 * the rest of that test only.
 */
#include "services/jsonrpc/RpcOperation.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/jsonrpc/PeerOutcome.h"

#include "LoopbackHelpers.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "fakecenter/JsonRpcEndpoint.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <map>
#include <sstream>
#include <thread>

namespace services {
namespace {

using fakecenter::JsonRpcEndpoint;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char *kPath = "/tundraCenter/JSON-RPC";

// Looks callers up by kind and channel and throws for a pair that was not entered, which is how a
// host without that caller is played. The map holds plain pointers and owns nothing, so the
// callers must outlive it.
class TestCallers : public IJsonCallerProvider
{
public:
    TJsonCaller &GetJsonCaller(TJsonCallerKind kind, int channel) override
    {
        auto it = Callers.find({kind, channel});
        if (it == Callers.end())
            throw core::Exception("no caller");
        return *it->second;
    }
    std::map<std::pair<TJsonCallerKind, int>, TJsonCaller *> Callers;
};

class RpcOperationTest : public ::testing::Test
{
protected:
    // The endpoint is built on the centre in the initialiser list, before the body starts the
    // server. The port can be read only after that start, because StartServing asks for port 0 and
    // the system picks the number.
    RpcOperationTest()
        : endpoint(center, {kPath})
        , identity(std::make_shared<TJsonRpcIdentity>())
        , caller(identity)
    {
        testing::StartServing(center);
        caller.Update([&](TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = center.Port();
            s.Path = kPath;
            s.ReadTimeout = 10000;
            s.PosToken = "till-token";
        });
        identity->SetCurrentBookCode("4020");
        callers.Callers[{TJsonCallerKind::Main, 0}] = &caller;
        core::InitLogging(logDir.Path(), core::LogLevel::Info);
    }
    // Logging ends here, in the body, while logDir still exists; members are destroyed only after
    // it.
    ~RpcOperationTest() override { core::ShutdownLogging(); }

    // Reads the whole file anew at each call, so a search can also match a line logged by an
    // earlier call of the same test.
    std::string LogText() const
    {
        std::ifstream in(core::LogFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Turns the way a call ended into one string that tables can compare. "(no error)" means that
    // RunRpcOperation returned, which a Quiet failure does too. Only core::Exception is caught;
    // another type goes on to the test framework and fails the test.
    std::string Run(const TRpcOperation &op, const TRpcParams &params = {})
    {
        try {
            RunRpcOperation(callers, op, params, [](const IJsonRpcResult &) {});
        } catch (const core::Exception &e) {
            return e.Text();
        }
        return "(no error)";
    }

    static TRpcOperation Op(std::string method)
    {
        TRpcOperation op;
        op.Method = std::move(method);
        return op;
    }

    // The order of these members matters: they are built from top to bottom and destroyed from
    // bottom to top. The endpoint needs the centre, the caller needs the identity, and callers
    // points at caller.
    testsupport::TempDir logDir;
    fakecenter::FakeCenter center;
    JsonRpcEndpoint endpoint;
    std::shared_ptr<TJsonRpcIdentity> identity;
    TJsonCaller caller;
    TestCallers callers;
};

TEST_F(RpcOperationTest, SendsParamsInWireOrder)
{
    TJsonValue record = TJsonValue::object();
    // Put in before "a" although it sorts after it, so finding it first in the sent record proves
    // that insertion order is kept.
    record["javaClass"] = "com.tarvik.module.pos.export.dto.X";
    record["a"] = 1;
    endpoint.Script(JsonRpcEndpoint::Result("done"));
    const std::string text = RunRpc<std::string>(
        callers,
        Op("CustomerRPC.find"),
        TRpcParams().Text("x").Int(7).Bool(true).Value(record).Date(core::TDateTime()),
        ReadResultText);
    EXPECT_EQ(text, "done");
    const auto body = TJsonValue::parse(endpoint.LastRequest().Body);
    EXPECT_EQ(body["method"], "CustomerRPC.find");
    EXPECT_EQ(body["id"], 1);
    EXPECT_EQ(body["params"][0], "x");
    EXPECT_EQ(body["params"][1], 7);
    EXPECT_EQ(body["params"][2], true);
    EXPECT_EQ(body["params"][3].begin().key(), "javaClass");
    EXPECT_EQ(body["params"][4]["javaClass"], "java.util.Date");

    // No params at all still go out as an empty array, not as the null that a fresh request object
    // writes.
    RunRpcOperation(callers, Op("CustomerRPC.none"), TRpcParams(), [](const IJsonRpcResult &) {});
    EXPECT_THAT(endpoint.LastRequest().Body, HasSubstr(R"("params":[])"));
}

TEST_F(RpcOperationTest, ErrorReplyIsLoggedAndRaised)
{
    endpoint.Script(JsonRpcEndpoint::ServiceError(3, "no card", "T-trace"));
    EXPECT_EQ(Run(Op("CardJsonRPC.readCardV2")), "3 : no card");
    const std::string log = LogText();
    const auto trace = log.find("[ERROR] T-trace");
    const auto label = log.find("[ERROR] CardJsonRPC.readCardV2 RPC ERROR：3 : no card");
    // Both positions must be real before they are compared, as npos is the largest value and would
    // make the order check meaningless.
    ASSERT_NE(trace, std::string::npos) << log;
    ASSERT_NE(label, std::string::npos) << log;
    EXPECT_LT(trace, label);
}

TEST_F(RpcOperationTest, FailureTexts)
{
    // One scripted reply and one failure mode for each row, with the exact text raised. Both
    // version errors, 500 with "Stream read error" and 1 with "版本过低", end in the same request to
    // update. The prefix appears only with RaisePrefixed, and Quiet raises nothing.
    const struct
    {
        const char *name;
        JsonRpcEndpoint::Reply reply;
        TRpcFailure failure;
        const char *text;
    } cases[] = {
        {"outdated client",
         JsonRpcEndpoint::ServiceError(500, "Stream read error", ""),
         TRpcFailure::Raise,
         "客户端版本过低, 请更新客户端版本"},
        {"outdated client, own words",
         JsonRpcEndpoint::ServiceError(1, "版本过低", ""),
         TRpcFailure::Raise,
         "客户端版本过低, 请更新客户端版本"},
        {"prefixed",
         JsonRpcEndpoint::ServiceError(2, "x", ""),
         TRpcFailure::RaisePrefixed,
         "RPC ERROR:2 : x"},
        {"not JSON", JsonRpcEndpoint::Html(), TRpcFailure::Raise, "服务器返回的数据不是有效的JSON"},
        {"quiet", JsonRpcEndpoint::ServiceError(2, "x", ""), TRpcFailure::Quiet, "(no error)"},
        {"HTTP status",
         [] {
             JsonRpcEndpoint::Reply r;
             r.Status = 503;
             return r;
         }(),
         TRpcFailure::Raise,
         "HTTP/1.1 503 Service Unavailable"},
    };
    for (const auto &c : cases) {
        endpoint.Script(c.reply);
        TRpcOperation op = Op("BizJsonRPC.check");
        op.Failure = c.failure;
        EXPECT_EQ(Run(op), c.text) << c.name;
    }
}

TEST_F(RpcOperationTest, QuietFailureReturnsTheEmptyResult)
{
    endpoint.Script(JsonRpcEndpoint::ServiceError(9, "down", ""));
    TRpcOperation op = Op("BizJsonRPC.count");
    // With Quiet the failed call returns the empty value of its type, here 0, which looks the same
    // as a real count of 0. The log line checked below is what tells them apart.
    op.Failure = TRpcFailure::Quiet;
    EXPECT_EQ(RunRpc<std::int64_t>(callers, op, {}, ReadResultInt), 0);
    EXPECT_THAT(LogText(), HasSubstr("BizJsonRPC.count RPC ERROR：9 : down"));
}

TEST_F(RpcOperationTest, CodelessErrorFailsWhereSuccessIsNoError)
{
    // Two equal replies, one for each Run below. The error object has a msg but no code: by
    // default that passes as success, and with FailOnCodelessError it is raised under the code -1.
    endpoint.Script(JsonRpcEndpoint::Json({{"error", {{"msg", "rejected"}}}}));
    endpoint.Script(JsonRpcEndpoint::Json({{"error", {{"msg", "rejected"}}}}));
    EXPECT_EQ(Run(Op("CardJsonRPC.upload")), "(no error)");
    TRpcOperation op = Op("CardJsonRPC.upload");
    op.FailOnCodelessError = true;
    EXPECT_EQ(Run(op), "-1 : rejected");
}

TEST_F(RpcOperationTest, TimeOutIsPutBackAlsoAfterAnException)
{
    // A held reply is not sent until Release, so the call must run into its own limit of 200 ms.
    // Releasing before Run returns could let the reply arrive in time.
    endpoint.Script(JsonRpcEndpoint::Held(JsonRpcEndpoint::Result(1)));
    TRpcOperation op = Op("CardJsonRPC.slow");
    op.Timeout = 200;
    op.PutBack = 3000;
    const std::string text = Run(op);
    endpoint.Release();
    EXPECT_EQ(text, "Read timed out.");
    // The put-back value wins over what was there before: 3000, neither the operation's 200 nor
    // the fixture's 10000.
    EXPECT_EQ(caller.ReadTimeout(), 3000);

    // A time-out without a put-back value stays on the caller.
    TRpcOperation stays = Op("CardJsonRPC.fast");
    stays.Timeout = 4000;
    Run(stays);
    EXPECT_EQ(caller.ReadTimeout(), 4000);
}

TEST_F(RpcOperationTest, NetworkFailuresAreWordedForTheCashier)
{
    const int closedPort = testing::ClosedLoopbackPort();
    // The caller now points at a port without a listener, so the failure comes from the connection
    // and not from a scripted reply.
    caller.Update([&](TJsonCallerSettings &s) { s.Port = closedPort; });
    const std::string text = Run(Op("CardJsonRPC.readCardV2"));
    EXPECT_THAT(text, StartsWith("远程服务器请求失败，请检查您的网络是否连接正常！\r\n"));
    EXPECT_THAT(text, HasSubstr("Socket Error"));

    EXPECT_EQ(TranslateNetErrorText("Connection Closed Gracefully."),
              "网络请求繁忙，请稍后再试！\r\nConnection Closed Gracefully.");
    // A text that is not a known transport message passes through unchanged, so the peer's own
    // words survive the translation.
    EXPECT_EQ(TranslateNetErrorText("3 : x"), "3 : x");
}

//! What the cashier reads of a failed call is in the till's words or the peer's own: the
//! transport's English ("Connection Closed Gracefully.", "Read timed out.", an error object's
//! "500 : Read Timeout") stays in the log only, and the class a failure is logged with is named,
//! never mangled.
TEST_F(RpcOperationTest, TheCashierReadsAFailureInTheTillsOrThePeersWordsAndTheLogNamesItsClass)
{
    struct Case
    {
        // plan scripts the reply just before its row's call. shown must equal the cashier's text
        // exactly, while logged need only occur somewhere in the log.
        const char *name;
        std::function<void()> plan;
        const char *shown;
        const char *logged;
    };
    const Case cases[] = {
        {"closed before the reply", [&] { endpoint.Script(JsonRpcEndpoint::Aborted()); }, "网络请求繁忙，请稍后再试！",
         "Connection Closed Gracefully."},
        {"an English error object", [&] { endpoint.Script(JsonRpcEndpoint::ServiceError(500, "Read Timeout", "")); },
         "服务器返回错误，请稍后再试！", "500 : Read Timeout"},
        {"a gateway's page", [&] { endpoint.Script(JsonRpcEndpoint::HttpError(502)); }, "网络异常，未收到服务器的应答！",
         "502"},
        {"the centre's own refusal", [&] { endpoint.Script(JsonRpcEndpoint::ServiceError(3, "余额不足", "")); },
         "3 : 余额不足", "3 : 余额不足"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.plan();
        std::string shown;
        std::string className;
        try {
            // Called directly and not through Run, because the exception object itself is needed:
            // its class is checked as well as its text.
            RunRpcOperation(callers, Op("CardJsonRPC.pay"), {}, [](const IJsonRpcResult &) {});
        } catch (const std::exception &e) {
            shown = CashierFailureText(e);
            className = core::ErrorClassName(e);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_THAT(LogText(), HasSubstr(c.logged)) << "the transport's text stays in the log";
        EXPECT_THAT(className, ::testing::AnyOf("ERpcOutcomeUnknown", "ERpcRefused"));
    }
    EXPECT_EQ(core::ErrorClassName(std::runtime_error("x")), "std::runtime_error");
}

TEST_F(RpcOperationTest, MissingHostCallerIsLoggedAndRaised)
{
    TRpcOperation op = Op("PosRPC.x");
    // Only the Main caller on channel 0 was entered, so asking for Crm makes the provider throw.
    // That failure gets the same log label as a failed call.
    op.Caller = TJsonCallerKind::Crm;
    EXPECT_EQ(Run(op), "no caller");
    EXPECT_THAT(LogText(), HasSubstr("PosRPC.x RPC ERROR：no caller"));
}

TEST_F(RpcOperationTest, CallsOnTwoThreadsKeepTheirOwnSettings)
{
    // B runs with a short time-out of its own and another tenant's book; while
    // B's request is still open, A runs with the caller's own time-out. A call
    // that read shared caller state would see B's 150 ms and B's book.
    endpoint.Script(JsonRpcEndpoint::Held(JsonRpcEndpoint::Result("b")));
    endpoint.Script(JsonRpcEndpoint::Held(JsonRpcEndpoint::Result("a")));

    std::string errorB;
    std::thread b([&] {
        TRpcOperation op = Op("BizJsonRPC.b");
        op.Timeout = 150;
        op.PutBack = 10000;
        op.ForBook = true;
        try {
            RunRpcOperation(
                callers, op, {}, [](const IJsonRpcResult &) {}, "9999");
        } catch (const core::Exception &e) {
            errorB = e.Text();
        }
    });
    // A starts only after B's request has arrived. This fixes the order of requests and replies,
    // and makes the two calls overlap.
    ASSERT_TRUE(endpoint.WaitForRequests(1));

    std::string resultA;
    std::string errorA;
    std::thread a([&] {
        try {
            resultA = RunRpc<std::string>(callers, Op("BizJsonRPC.a"), {}, ReadResultText);
        } catch (const core::Exception &e) {
            errorA = e.Text();
        }
    });
    ASSERT_TRUE(endpoint.WaitForRequests(2));
    // B is joined while both replies are still held, so it can end only by its 150 ms time-out. A
    // has to outlast that on the caller's 10000 ms and gets its reply from the Release that
    // follows.
    b.join();
    endpoint.Release();
    a.join();

    EXPECT_EQ(errorB, "Read timed out.");
    EXPECT_EQ(errorA, "");
    EXPECT_EQ(resultA, "a");
    const auto requests = endpoint.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].RpcMethod, "BizJsonRPC.b");
    // A call for a given book carries that book's code and no till token; a plain call carries the
    // token and no book code. Each thread must show just its own pair.
    EXPECT_EQ(requests[0].Header("x-book-code"), "9999");
    EXPECT_FALSE(requests[0].HasHeader("Pos-Token"));
    EXPECT_EQ(requests[1].RpcMethod, "BizJsonRPC.a");
    EXPECT_FALSE(requests[1].HasHeader("x-book-code"));
    EXPECT_EQ(requests[1].Header("Pos-Token"), "till-token");
}

// The one classification of a money call that raised, over the transport's real failures: only
// the peer's own refusal (or a request that never reached it) is refused; everything after the
// request left that proves nothing, a reader that throws included, is unknown.
TEST_F(RpcOperationTest, EveryFailureButAProvenRefusalIsAnUnknownOutcome)
{
    // A good result under a header that promises gzip, with a body that cannot be unpacked. The
    // peer did answer, but its answer is lost on this side.
    const auto gzipBroken = [] {
        JsonRpcEndpoint::Reply r = JsonRpcEndpoint::Result(1);
        r.Headers.emplace_back("Content-Encoding", "gzip");
        r.Body = "\x1f\x8b not a gzip stream";
        return r;
    };
    // One row for each way a call can fail after the request has arrived. Refused is expected for
    // the peer's error object and for a 4xx; a 5xx, an unreadable body or a lost connection leaves
    // it open whether the peer did the work.
    const struct
    {
        const char *name;
        JsonRpcEndpoint::Reply reply;
        bool readerThrows;
        EPeerOutcome outcome;
    } cases[] = {
        {"the peer's error object", JsonRpcEndpoint::ServiceError(3, "no card", ""), false, EPeerOutcome::Refused},
        {"an HTTP 4xx", JsonRpcEndpoint::HttpError(404), false, EPeerOutcome::Refused},
        {"a 502", JsonRpcEndpoint::HttpError(502), false, EPeerOutcome::Unknown},
        {"a 500", JsonRpcEndpoint::HttpError(500), false, EPeerOutcome::Unknown},
        {"HTML", JsonRpcEndpoint::Html(), false, EPeerOutcome::Unknown},
        {"an empty body", JsonRpcEndpoint::Empty(), false, EPeerOutcome::Unknown},
        {"a cut body", JsonRpcEndpoint::CutBody(JsonRpcEndpoint::Result(1)), false, EPeerOutcome::Unknown},
        {"a dropped connection", JsonRpcEndpoint::Dropped(JsonRpcEndpoint::Result(1)), false, EPeerOutcome::Unknown},
        {"a broken gzip body", gzipBroken(), false, EPeerOutcome::Unknown},
        {"JSON that is no envelope", JsonRpcEndpoint::Json(nlohmann::json::array({1, 2})), false,
         EPeerOutcome::Unknown},
        {"a reader that throws", JsonRpcEndpoint::Result(1), true, EPeerOutcome::Unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        endpoint.Script(c.reply);
        try {
            RunRpcOperation(callers, Op("CardRPC.deposit"), {}, [&](const IJsonRpcResult &) {
                // The reply was good and the peer has done its part; only the reading fails, so
                // this must not count as a refusal.
                if (c.readerThrows)
                    throw std::runtime_error("reader");
            });
            // No row expects Done, so a call that returns normally is a failure in each of them.
            if (c.outcome != EPeerOutcome::Done)
                ADD_FAILURE() << "no failure raised";
        } catch (const std::exception &e) {
            // The three ways of asking about the same exception must agree, since code may use
            // whichever suits it.
            EXPECT_EQ(FailureOutcome(e), c.outcome);
            EXPECT_EQ(IsRpcOutcomeUnknown(e), c.outcome == EPeerOutcome::Unknown);
            EXPECT_EQ(TPeerOutcome::OfFailure(e).Kind, c.outcome);
            EXPECT_FALSE(ProvenNotSent(e)) << "the request reached the peer";
            EXPECT_FALSE(TPeerOutcome::OfFailure(e).NeverSent());
            // only the peer's error object is its own word; a status line is the transport's
            EXPECT_EQ(RefusedByThePeer(e), std::string(c.name) == "the peer's error object");
        }
    }
    // a plain exception, whatever its words, is no proof of a refusal
    EXPECT_TRUE(TPeerOutcome::OfFailure(core::Exception("退款失败")).IsUnknown());
    // The type alone makes this a refusal; the text "x" says nothing.
    EXPECT_TRUE(TPeerOutcome::OfFailure(ERpcRefused("x")).IsRefused());
}

//! Only the transport's proof that no connection was ever made (nothing listening at the port)
//! marks a refusal as never sent, through the operation's own wrapping of the failure too; a
//! connection cut while the request's body is still going out proves nothing: the peer may have
//! read enough of it, and the call stays unknown.
TEST_F(RpcOperationTest, OnlyANeverMadeConnectionProvesThatNothingWasSent)
{
    const int closedPort = testing::ClosedLoopbackPort();
    // It accepts a single connection, so only one row may use its port. It reads at most 4096
    // bytes, while the text below has 8u << 20 = 8388608, which leaves most of the body unsent or
    // unread when it closes.
    testing::ClosingServer cutting;
    // far more than the cutting server reads before it closes, so the send is cut in the middle
    const TRpcParams big = TRpcParams().Text(std::string(8u << 20, 'x'));
    // A null params pointer means a call without params.
    const struct
    {
        const char *name;
        int port;
        const TRpcParams *params;
        EPeerOutcome outcome;
        bool neverSent;
    } cases[] = {
        {"nothing listening", closedPort, nullptr, EPeerOutcome::Refused, true},
        {"cut while the request is sent", cutting.Port(), &big, EPeerOutcome::Unknown, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        caller.Update([&](TJsonCallerSettings &s) { s.Port = c.port; });
        try {
            RunRpcOperation(callers, Op("CardRPC.deposit"), c.params ? *c.params : TRpcParams(),
                            [](const IJsonRpcResult &) {});
            ADD_FAILURE() << "no failure raised";
        } catch (const std::exception &e) {
            EXPECT_EQ(FailureOutcome(e), c.outcome);
            // Refused alone is not enough to say that nothing was sent: a 4xx is refused too, yet
            // that request arrived. Only the row without a listener may give true here.
            EXPECT_EQ(ProvenNotSent(e), c.neverSent);
            const TPeerOutcome outcome = TPeerOutcome::OfFailure(e);
            EXPECT_EQ(outcome.Kind, c.outcome);
            EXPECT_EQ(outcome.NeverSent(), c.neverSent);
            EXPECT_FALSE(RefusedByThePeer(e)) << "no word of the peer";
            // The exception's own text may name the socket error, as the test of network wording
            // shows; the cashier's version must leave it out.
            EXPECT_THAT(CashierFailureText(e), ::testing::Not(HasSubstr("Socket Error")));
        }
    }
}

// ReadBack asks whether an operation took effect and gives one of three answers. A true or false
// from the read settles it; an empty optional or any of the exceptions thrown here gives
// CannotTell. No network is used, as the lambdas play the read.
TEST(PeerReadBack, OnlyAProvingAnswerSettlesAnOperation)
{
    EXPECT_EQ(ReadBack([] { return std::optional<bool>(true); }), EHeld::Held);
    EXPECT_EQ(ReadBack([] { return std::optional<bool>(false); }), EHeld::NotHeld);
    std::string why;
    EXPECT_EQ(ReadBack([] { return std::optional<bool>(); }, &why), EHeld::CannotTell);
    EXPECT_FALSE(why.empty());
    // The return type must be written out: a lambda that only throws would otherwise be deduced as
    // returning void.
    EXPECT_EQ(ReadBack([]() -> std::optional<bool> { throw ERpcOutcomeUnknown("Read timed out."); }, &why),
              EHeld::CannotTell);
    // The exception's text has replaced the reason left by the empty answer above.
    EXPECT_EQ(why, "Read timed out.");
    EXPECT_EQ(ReadBack([]() -> std::optional<bool> { throw ERpcRefused("3 : no"); }), EHeld::CannotTell)
        << "a read that was refused still proves nothing of the operation";
    EXPECT_EQ(ReadBack([]() -> std::optional<bool> { throw std::runtime_error("x"); }), EHeld::CannotTell);
}

} // namespace
} // namespace services
