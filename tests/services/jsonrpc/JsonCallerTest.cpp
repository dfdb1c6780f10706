/*
 * Runs a JSON-RPC caller against a fake server on the loopback address and checks both directions.
 * Going out, these are the headers, signatures, URL, cookies and the exact body; coming back, the
 * reading of plain, compressed, malformed and oversized replies. A test usually scripts the next
 * reply on the endpoint, calls through the fixture and then looks at the result, the request
 * received or the status left in the shared identity. Two kinds of failure are kept apart: an
 * unreadable reply gives no result and status 2, while a transport error or a reply over the size
 * bound throws. Some tests build headers or a URL without sending anything.
 */
#include "LoopbackHelpers.h"
#include "core/Exception.h"
#include "core/TDateTime.h"
#include "fakecenter/JsonRpcEndpoint.h"
#include "services/jsonrpc/TJsonCaller.h"
#include "services/ro/TROHTTPChannel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace services {
namespace {

using fakecenter::JsonRpcEndpoint;
using ::testing::HasSubstr;

constexpr const char *kCenterPath = "/tundraCenter/JSON-RPC";
constexpr const char *kGatewayPath = "/gw/JSON-RPC";
// It has 32 characters, the same length as a generated nonce.
constexpr const char *kFixedNonce = "0123456789ABCDEF0123456789ABCDEF";

// Connects one caller to a fake center that serves both paths. Tests change the caller through
// Update, and the changes last until the end of the test, since a new fixture is made for the next
// one.
class JsonCallerTest : public ::testing::Test
{
protected:
    JsonCallerTest()
        : endpoint(center, {kCenterPath, kGatewayPath})
        , identity(std::make_shared<TJsonRpcIdentity>())
        , caller(identity)
    {
        // The server is started before its port is read for the settings.
        testing::StartServing(center);
        caller.Update([&](TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = center.Port();
            s.Path = kCenterPath;
        });
    }

    // Sends one fixed request and returns its result, which may be nullptr for an unreadable
    // reply. Exceptions of the call pass through. The request is built anew per call because Call
    // leaves it without parameters, as the check inside confirms.
    std::shared_ptr<IJsonRpcResult> CallReadCard(TJsonCaller &with)
    {
        auto request = GetRpcFunction();
        request->SetMethodName("CardJsonRPC.readCardV2");
        // The slash in "a/b" is there for the escaping: it goes out as "a\/b".
        request->SetParams(std::make_shared<TJsonValue>(TJsonValue::array({"100", "a/b"})));
        std::shared_ptr<IJsonRpcResult> result;
        with.Call(*request, result);
        EXPECT_EQ(request->GetParams(), nullptr);
        return result;
    }
    std::shared_ptr<IJsonRpcResult> CallReadCard() { return CallReadCard(caller); }

    // Gives the text of the exception the call throws, or "(no error)" when it returns, even if it
    // returns without a result.
    std::string CallError()
    {
        try {
            CallReadCard();
        } catch (const core::Exception &e) {
            return e.Text();
        }
        return "(no error)";
    }

    // The order of the members matters, as they are constructed in this order and destroyed in
    // reverse: the endpoint is built on the center, and the caller on the identity.
    fakecenter::FakeCenter center;
    JsonRpcEndpoint endpoint;
    std::shared_ptr<TJsonRpcIdentity> identity;
    TJsonCaller caller;
};

TEST_F(JsonCallerTest, SignedGatewayCallWorkedExample)
{
    // Book 4020, secret s3cret, 2024-01-01 08:00 China time, a fixed nonce:
    // x-signature = MD5("4020" + "1704067200000" + nonce + "s3cret"), upper case;
    // pos-signature = md5("tok" + ts + nonce + key + path + body + key), lower case.
    identity->SetCurrentBookCode("4020");
    identity->SetSignSecret("s3cret");
    TJsonRpcSigningConfig config;
    // The two keys differ, so a pos-signature made with the wrong one would not match the expected
    // digest.
    config.PosSignatureKeyProduction = std::string(64, 'k');
    config.PosSignatureKeyTest = std::string(64, 't');
    identity->SetSigningConfig(config);
    // The time and the nonce go into both signatures. Fixing them makes the digests repeatable;
    // 08:00 in China is midnight UTC, which gives 1704067200000 in milliseconds.
    caller.SetClock(std::make_shared<core::FixedClock>("2024-01-01 08:00:00"));
    caller.SetNonceSource([] { return std::string(kFixedNonce); });
    caller.Update([](TJsonCallerSettings &s) {
        s.Path = kGatewayPath;
        s.NewMode = true;
        s.PosToken = "tok";
        s.Environment = "prod";
    });
    endpoint.Script(JsonRpcEndpoint::Result("ok"));

    auto result = CallReadCard();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->HasError());
    EXPECT_EQ(result->GetResult()->get<std::string>(), "ok");

    const auto sent = endpoint.LastRequest();
    EXPECT_EQ(sent.HttpMethod, "POST");
    EXPECT_EQ(sent.Path, kGatewayPath);
    // The body is compared byte by byte because it is part of the pos-signature. The escaped slash
    // counts as well: the text is 66 bytes long, as Content-Length states below, and would be 65
    // without the backslash.
    EXPECT_EQ(sent.Body, R"({"method":"CardJsonRPC.readCardV2","params":["100","a\/b"],"id":1})");
    const std::pair<const char *, const char *> expected[] = {
        {"Accept", "application/json-rpc"},
        {"Content-Type", "application/json-rpc"},
        {"Connection", "Keep-Alive"},
        {"Content-Length", "66"},
        {"Accept-Encoding", "gzip"},
        {"x-timestamp", "1704067200000"},
        {"x-nonce", kFixedNonce},
        {"x-signature", "0EA3D02958717DB9EBBAF02C72FFF75F"},
        {"Pos-Token", "tok"},
        {"x-jsonrpcmode", "1"},
        {"x-environment", "prod"},
        {"pos-signature", "b79cfcc1c83a08e15330563ed8540414"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(sent.Header(name), value) << name;
    // The book code 4020 was set on the identity and goes into x-signature. The Book-Code headers
    // come from the settings' BookCode, which is empty here, so they must not be sent.
    for (const char *absent : {"Expect",
                               "Book-Code",
                               "x-book-code",
                               "Content-Encoding",
                               "x-client-trace-id",
                               "x-payment",
                               "x-app-name"})
        EXPECT_FALSE(sent.HasHeader(absent)) << absent;
}

TEST_F(JsonCallerTest, SigningHeadersOnlyWhenTheyCanBeMade)
{
    // Without a secret none of the three headers is sent. With a secret and no explicit values all
    // three are generated. An explicit timestamp turns the generation off: what was given is sent,
    // and nonce and signature are not filled in.
    const struct
    {
        const char *name;
        std::string secret, timestamp, nonce, signature;
        bool hasTimestamp, hasNonce, hasSignature;
    } cases[] = {
        {"no secret", "", "", "", "", false, false, false},
        {"generated", "s3cret", "", "", "", true, true, true},
        {"explicit timestamp only", "s3cret", "123", "", "", true, false, false},
        {"explicit timestamp and signature", "s3cret", "123", "", "SIG", true, false, true},
    };
    identity->SetCurrentBookCode("4020");
    for (const auto &c : cases) {
        identity->SetSignSecret(c.secret);
        // A copy, so the values of one case do not stay in the caller for the next.
        TJsonCallerSettings s = caller.Settings();
        s.Timestamp = c.timestamp;
        s.Nonce = c.nonce;
        s.Signature = c.signature;
        JsonRpcEndpoint::Request headers;
        // Nothing is sent here. The built headers are put into a Request to use its lookup
        // functions.
        headers.Headers = caller.BuildHeaders(s, "{}").Headers;
        EXPECT_EQ(headers.HasHeader("x-timestamp"), c.hasTimestamp) << c.name;
        EXPECT_EQ(headers.HasHeader("x-nonce"), c.hasNonce) << c.name;
        EXPECT_EQ(headers.HasHeader("x-signature"), c.hasSignature) << c.name;
        // This holds for the generated case, where the values are not known in advance and just
        // their length can be checked: 32 characters for the nonce and 32 hex digits for an MD5.
        if (c.hasNonce && c.timestamp.empty()) {
            EXPECT_EQ(headers.Header("x-nonce").size(), 32u);
            EXPECT_EQ(headers.Header("x-signature").size(), 32u);
        }
        if (!c.timestamp.empty()) {
            EXPECT_EQ(headers.Header("x-timestamp"), c.timestamp);
        }
    }
}

TEST_F(JsonCallerTest, HeaderConditions)
{
    TJsonRpcSigningConfig config;
    config.TestHost = "test.host";
    // One book code per list, so a case picks its list through the book code it sets.
    config.PaymentListA = {"A1"};
    config.PaymentListB = {"B1"};
    config.PaymentListC = {"C1"};
    identity->SetSigningConfig(config);
    const struct
    {
        const char *name;
        std::function<void(TJsonCallerSettings &)> set;
        const char *header;
        const char *value; // empty: not sent
    } cases[] = {
        {"book code", [](auto &s) { s.BookCode = "B9"; }, "Book-Code", "B9"},
        {"book code, x-", [](auto &s) { s.BookCode = "B9"; }, "x-book-code", "B9"},
        {"trace id", [](auto &s) { s.TraceId = "tr-1"; }, "x-client-trace-id", "tr-1"},
        {"gzip request", [](auto &s) { s.GzipRequest = true; }, "Content-Encoding", "gzip"},
        {"json content type",
         [](auto &s) { s.JsonContentType = true; },
         "Content-Type",
         "application/json"},
        {"test host", [](auto &s) { s.Host = "test.host"; }, "Content-Type", "application/json"},
        {"qzqz path",
         [](auto &s) { s.Path = "/x/glacierQzqzCard/JSON-RPC"; },
         "x-payment",
         "qzqz-card"},
        {"list A",
         [](auto &s) {
             // The path and the book code decide together: A1 is in list A, and this path is one
             // for which the lists are consulted.
             s.Path = "/glacierV3Pos/JSON-RPC";
             s.BookCode = "A1";
         },
         "x-payment",
         "QelIntegrateCard"},
        {"list B",
         [](auto &s) {
             s.Path = "/glacierV3Pos/JSON-RPC";
             s.BookCode = "B1";
         },
         "x-payment",
         "RwCard"},
        {"list C",
         [](auto &s) {
             s.Path = "/glacierV3Pos/JSON-RPC";
             s.BookCode = "C1";
         },
         "x-payment",
         "PqvnxCard"},
        {"json content type wins",
         [](auto &s) {
             // The same path and book code as in the list A case, but the JSON content type
             // changes the value from "QelIntegrateCard" to "QELXCard".
             s.Path = "/glacierV3Pos/JSON-RPC";
             s.BookCode = "A1";
             s.JsonContentType = true;
         },
         "x-payment",
         "QELXCard"},
        {"path case matters",
         [](auto &s) {
             // Differs from the list A case in the lower-case letters of the path alone, and that
             // is enough to lose the header.
             s.Path = "/glacierv3pos/JSON-RPC";
             s.BookCode = "A1";
         },
         "x-payment",
         ""},
        {"app name",
         [](auto &s) {
             // Gateway mode and path are both needed: the next case has the same path without the
             // mode and gets no header.
             s.NewMode = true;
             s.Path = "/cobalt-server-v2/onlineorder/rpc";
         },
         "x-app-name",
         "POS"},
        {"app name needs gateway mode",
         [](auto &s) { s.Path = "/cobalt-server-v2/onlineorder/rpc"; },
         "x-app-name",
         ""},
        {"gateway without token", [](auto &s) { s.NewMode = true; }, "Pos-Token", ""},
        {"environment needs a value", [](auto &s) { s.NewMode = true; }, "x-environment", ""},
    };
    for (const auto &c : cases) {
        // Starts from default settings and not from the caller's, so the header can be traced to
        // what the case sets.
        TJsonCallerSettings s;
        c.set(s);
        JsonRpcEndpoint::Request headers;
        headers.Headers = caller.BuildHeaders(s, "{}").Headers;
        EXPECT_EQ(headers.Header(c.header), c.value) << c.name;
        // An absent header also reads as "", so its presence is checked separately: it must be
        // there exactly when the expected value is not empty.
        EXPECT_EQ(headers.HasHeader(c.header), *c.value != '\0') << c.name;
    }
}

TEST_F(JsonCallerTest, UrlLeavesOutTheDefaultPort)
{
    TJsonCallerSettings s;
    s.Host = "srv";
    s.Path = "/p";
    // The port has not been touched, so this is the default for http and is left out.
    EXPECT_EQ(s.Url(), "http://srv/p");
    s.Port = 8080;
    EXPECT_EQ(s.Url(), "http://srv:8080/p");
    // Which port counts as the default depends on the scheme: under https it is 443, which is left
    // out below.
    s.UseHttps = true;
    s.Port = 443;
    EXPECT_EQ(s.Url(), "https://srv/p");
}

TEST_F(JsonCallerTest, GatewaySignTraceKeepsTheBodyOut)
{
    TJsonCallerSettings s;
    s.NewMode = true;
    s.Path = kGatewayPath;
    s.Timestamp = "1";
    s.Nonce = "N";
    s.PosToken = "secret-token";
    const std::string body = R"({"method":"m","params":["password123"],"id":1})";
    // The trace describes the signed call without revealing it. It starts with timestamp, nonce,
    // path and body length, here "1,N,/gw/JSON-RPC,46,", so the length stands in for the body.
    const std::string trace = caller.BuildHeaders(s, body).SignTrace;
    EXPECT_EQ(trace.rfind("1,N,/gw/JSON-RPC," + std::to_string(body.size()) + ",", 0), 0u) << trace;
    EXPECT_THAT(trace, ::testing::Not(HasSubstr("password123")));
    EXPECT_THAT(trace, ::testing::Not(HasSubstr("secret-token")));
}

TEST_F(JsonCallerTest, GzipOnlyForTheExactWord)
{
    const TJsonValue reply = {{"result", "zipped"}};
    endpoint.Script(JsonRpcEndpoint::Gzip(reply, "gzip"));
    auto result = CallReadCard();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetResult()->get<std::string>(), "zipped");
    // Status 1 marks a reply that was read, status 2 one that could not be.
    EXPECT_EQ(identity->LastReplyStatus, 1);

    // In capitals the word is not recognised, so the compressed bytes are taken as the reply
    // itself. They are no JSON, which gives no result and status 2 but no exception.
    endpoint.Script(JsonRpcEndpoint::Gzip(reply, "GZIP"));
    EXPECT_EQ(CallReadCard(), nullptr);
    EXPECT_EQ(identity->LastReplyStatus, 2);
}

TEST_F(JsonCallerTest, GzipBeyondTheBoundFails)
{
    // The bound applies to the decompressed size. The 5000 repeated characters shrink to far less
    // than 1000 bytes on the wire, so the compressed length would not trip it.
    caller.Update([](TJsonCallerSettings &s) { s.MaxReplyBytes = 1000; });
    endpoint.Script(JsonRpcEndpoint::Gzip({{"result", std::string(5000, 'x')}}, "gzip"));
    EXPECT_THAT(CallError(), HasSubstr("Reply larger than 1000 bytes after decompression"));
}

//! A reply whose body is the text as it is.
JsonRpcEndpoint::Reply RawReply(std::string body)
{
    JsonRpcEndpoint::Reply reply;
    reply.Body = std::move(body);
    return reply;
}

// Repeats the opening text, puts the inner text in the middle and repeats the closing text:
// Nested(2, "[", "", "]") gives "[[]]". The inner text can add a level of its own, as "{}" does,
// which matters for the cases at the depth limit.
std::string Nested(std::size_t depth, const std::string &open, const std::string &inner, const std::string &close)
{
    std::string text;
    text.reserve(depth * (open.size() + close.size()) + inner.size());
    for (std::size_t i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST_F(JsonCallerTest, HostileRepliesAreUnreadableAndTheCallerGoesOn)
{
    // The object case has kMaxJsonDepth wrappers around "{}", one level more than the limit. Among
    // the codes, 4294967296 is 2^32 and would turn into 0 if cut to 32 bits, so it has to be
    // rejected and not converted; -2147483649 is one below the lowest int.
    const std::pair<const char *, std::string> cases[] = {
        {"100,000 nested arrays", "{\"result\":" + Nested(100000, "[", "", "]") + "}"},
        {"nesting followed by a key", "{\"result\":" + Nested(40000, "[", "{\"k\":1}", "]") + "}"},
        {"objects one level past the limit",
         Nested(kMaxJsonDepth, "{\"a\":", "{}", "}")},
        {"an error code far out of range", R"({"error":{"code":1e300,"msg":"m"}})"},
        {"an error code past int", R"({"error":{"code":4294967296,"msg":"m"}})"},
        {"a negative error code past int", R"({"error":{"code":-2147483649,"msg":"m"}})"},
        {"a fractional error code", R"({"error":{"code":2.5,"msg":"m"}})"},
        {"an error code that is no number", R"({"error":{"code":"E12","msg":"m"}})"},
        {"an error code of true", R"({"error":{"code":true,"msg":"m"}})"},
    };
    for (const auto &[name, body] : cases) {
        SCOPED_TRACE(name);
        // The same caller takes all the replies in turn, so a bad one must not spoil the calls
        // after it.
        endpoint.Script(RawReply(body));
        EXPECT_EQ(CallReadCard(), nullptr);
        EXPECT_EQ(identity->LastReplyStatus, 2);
    }

    // at the limit, and codes that are integers of the range, the replies read
    endpoint.Script(RawReply(Nested(kMaxJsonDepth - 1, "{\"a\":", "{}", "}")));
    EXPECT_NE(CallReadCard(), nullptr);
    // A code may be written as 500.0 or as the text "-7" as long as its value is an integer in
    // range, and an absent code reads as 0. The lowest int is spelled as a difference because
    // 2147483648 itself does not fit a 32-bit int.
    const std::pair<const char *, int> codes[] = {
        {R"({"error":{"code":500.0,"msg":"m"}})", 500},
        {R"({"error":{"code":"-7","msg":"m"}})", -7},
        {R"({"error":{"code":-2147483648,"msg":"m"}})", -2147483647 - 1},
        {R"({"error":{"msg":"m"}})", 0},
    };
    for (const auto &[body, code] : codes) {
        endpoint.Script(RawReply(body));
        auto result = CallReadCard();
        ASSERT_NE(result, nullptr) << body;
        EXPECT_EQ(result->GetErrorCode(), code) << body;
    }
}

TEST_F(JsonCallerTest, AGzipBombIsRefusedAtTheReplyBound)
{
    // 400 MB of reply in a body of about 400 KB
    JsonRpcEndpoint::Reply bomb = JsonRpcEndpoint::GzipBomb(400u * 1024u * 1024u);
    // The body as sent stays under 1 MB, so a check of the received length would let it through.
    // The bound has to act while the reply is being decompressed.
    EXPECT_LT(bomb.Body.size(), 1024u * 1024u);
    // The caller's settings were not changed for this, so the test covers the default bound.
    EXPECT_EQ(caller.Settings().MaxReplyBytes, kMaxReplyBytes);
    EXPECT_EQ(TROHTTPChannelSettings().MaxReplyBytes, kMaxReplyBytes) << "one bound for every reply";
    EXPECT_LT(kMaxReplyBytes, 100u * 1024u * 1024u) << "far below the bomb";
    endpoint.Script(std::move(bomb));
    EXPECT_THAT(CallError(),
                HasSubstr("Reply larger than " + std::to_string(kMaxReplyBytes) + " bytes after decompression"));

    // a reply within the bound reads, and the caller still serves
    endpoint.Script(JsonRpcEndpoint::GzipBomb(1024u * 1024u));
    auto result = CallReadCard();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetResult()->get<std::string>().size(), 1024u * 1024u - 13u);
}

TEST_F(JsonCallerTest, ReplyForms)
{
    // The columns are the reply, the mode of the caller, and the expected code, message and start
    // of the trace. The gateway's error form counts as an error in gateway mode with code -1; in
    // the other mode, or with code 500, the reply reads as one without an error.
    const struct
    {
        const char *name;
        JsonRpcEndpoint::Reply reply;
        bool newMode;
        int code;
        std::string message;
        std::string trace;
    } cases[] = {
        {"service error",
         JsonRpcEndpoint::Json(
             TJsonValue::parse(R"({"result":5,"error":{"code":12,"msg":"bad","trace":"t"}})")),
         false,
         12,
         "bad",
         "t"},
        {"error without code",
         JsonRpcEndpoint::Json({{"error", {{"msg", "m"}}}}),
         false,
         0,
         "m",
         ""},
        {"gateway error",
         JsonRpcEndpoint::GatewayError(-1, "expired"),
         true,
         -1,
         "expired",
         "expired;"},
        {"gateway form outside gateway mode",
         JsonRpcEndpoint::GatewayError(-1, "expired"),
         false,
         0,
         "",
         ""},
        {"gateway other code", JsonRpcEndpoint::GatewayError(500, "x"), true, 0, "", ""},
        {"trailing text after the value",
         [] {
             JsonRpcEndpoint::Reply r;
             // The text after the closing brace is ignored, and the value before it is read.
             r.Body = R"({"result":1} trailing)";
             return r;
         }(),
         false,
         0,
         "",
         ""},
    };
    for (const auto &c : cases) {
        // The mode is set in all cases, since the caller would otherwise keep the one from the
        // case before.
        caller.Update([&](TJsonCallerSettings &s) { s.NewMode = c.newMode; });
        endpoint.Script(c.reply);
        auto result = CallReadCard();
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->GetErrorCode(), c.code) << c.name;
        EXPECT_EQ(result->GetErrorMessage(), c.message) << c.name;
        // The gateway trace carries the sign trace after the message.
        EXPECT_EQ(result->GetErrorTrace().substr(0, c.trace.size()), c.trace) << c.name;
        EXPECT_TRUE(result->GetJson() != nullptr) << c.name;
    }
}

TEST_F(JsonCallerTest, ReplyThatIsNotJson)
{
    const std::string page = "<html><body>502</body></html>";
    endpoint.Script(JsonRpcEndpoint::Html(page));
    TJsonCallerSettings settings = caller.Settings();
    auto request = GetRpcFunction();
    // This overload takes the settings as an argument and returns the details of the call in one
    // object, instead of filling in a result pointer.
    const TJsonCallOutcome outcome = caller.Call(*request, settings);
    EXPECT_EQ(outcome.Result, nullptr);
    EXPECT_EQ(outcome.ReplyStatus, 2);
    EXPECT_EQ(outcome.BadReply, page);
    // HTTP itself succeeded with 200, so nothing is thrown. The failure shows in ReplyStatus and
    // in the page kept as BadReply, and it is also recorded in the shared identity.
    EXPECT_EQ(outcome.HttpStatus, 200);
    EXPECT_EQ(identity->LastReplyStatus, 2);
    EXPECT_EQ(identity->LastBadReply(), page);
}

TEST_F(JsonCallerTest, InvalidUtf8IsDecodedNotLost)
{
    JsonRpcEndpoint::Reply reply;
    // The byte FF cannot occur in UTF-8. The literal is split because "b" is a hex digit and would
    // otherwise be read as part of the escape.
    reply.Body = "{\"result\":\"a\xFF"
                 "b\"}";
    endpoint.Script(reply);
    auto result = CallReadCard();
    ASSERT_TRUE(result);
    // The bad byte is replaced by U+FFFD, which is EF BF BD in UTF-8, and the letters around it
    // are kept.
    EXPECT_EQ(result->GetResult()->get<std::string>(),
              "a\xEF\xBF\xBD"
              "b");
}

TEST_F(JsonCallerTest, InvalidTokenSendsNothing)
{
    // The flag is checked before anything goes out: the call throws, and the endpoint has counted
    // no request.
    identity->TokenValid = false;
    EXPECT_EQ(CallError(), "token异常，请重试！");
    EXPECT_EQ(endpoint.RequestCount(), 0u);
}

TEST_F(JsonCallerTest, TransportFailures)
{
    // An HTTP error status is thrown with the status line as its text, unlike an unreadable body
    // with status 200.
    JsonRpcEndpoint::Reply failing;
    failing.Status = 500;
    endpoint.Script(failing);
    EXPECT_EQ(CallError(), "HTTP/1.1 500 Internal Server Error");

    // Three failures are told apart by their text: an error status above, a port on which nobody
    // listens here, and a server that closes the connection below.
    const int closedPort = testing::ClosedLoopbackPort();
    caller.Update([&](TJsonCallerSettings &s) { s.Port = closedPort; });
    EXPECT_THAT(CallError(), HasSubstr("Socket Error"));

    testing::ClosingServer closing;
    caller.Update([&](TJsonCallerSettings &s) { s.Port = closing.Port(); });
    EXPECT_EQ(CallError(), "Connection Closed Gracefully.");
}

TEST_F(JsonCallerTest, ReadTimeOut)
{
    // The endpoint holds this reply back until Release, so the call can end just by its time-out.
    endpoint.Script(JsonRpcEndpoint::Held(JsonRpcEndpoint::Result(1)));
    caller.SetReadTimeout(200);
    EXPECT_EQ(CallError(), "Read timed out.");
    // Lets the held reply go once the caller has given up on it.
    endpoint.Release();
}

TEST_F(JsonCallerTest, CookieCarriedToTheNextCallOfEveryCaller)
{
    auto cookies = std::make_shared<TJsonCookieStore>();
    caller.Update([&](TJsonCallerSettings &s) { s.CookieManager = cookies; });
    TJsonCaller second(identity);
    // Copying the settings copies the shared pointer to the cookie store, so both callers use one
    // store.
    second.Update([&](TJsonCallerSettings &s) { s = caller.Settings(); });
    endpoint.Script(JsonRpcEndpoint::WithCookie(JsonRpcEndpoint::Result(1), "SESSION=abc; Path=/"));
    CallReadCard();
    // The cookie arrives with the reply to this first call, so the request could not carry it yet.
    EXPECT_FALSE(endpoint.LastRequest().HasHeader("Cookie"));
    CallReadCard(second);
    // The other caller sends the cookie it never received itself, reduced to name and value:
    // "Path=/" is not sent back.
    EXPECT_EQ(endpoint.LastRequest().Header("Cookie"), "SESSION=abc");
}

} // namespace
} // namespace services
