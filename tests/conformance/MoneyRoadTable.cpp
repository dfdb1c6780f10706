/*
 * Holds the shared data of the conformance run: the list of registered rows, the list of fault
 * cases, and two fixed lists about peers that book a repeated number again. Rows arrive through
 * AddRow, normally from static initialisers in other files, and are read back through Rows. The
 * cases are built afresh on each call and depend on no row, so whether a road meets one is left to
 * the road itself.
 */
#include "MoneyRoadTable.h"

namespace conformance {

namespace {

// The vector is built on the first call, so a row registered by another file's static initialiser
// finds it ready whatever order the files are initialised in. A plain global here could be used
// before its constructor ran.
std::vector<TRoadRow> &Table()
{
    static std::vector<TRoadRow> rows;
    return rows;
}

} // namespace

std::vector<TFaultCase> AllCases()
{
    using K = fakecenter::TenantFault::Kind;
    using S = params::TMoneyStage;
    // A case that names no transport, stage or flag keeps the defaults of TFaultCase:
    // DropBeforeReply, Numbered, not booked.
    std::vector<TFaultCase> cases = {{"Clean", ECaseKind::Clean}};
    // Each form gives one case with a prefixed name, so CutBody becomes "BookedThenCutBody".
    for (const auto &[name, form] : std::vector<std::pair<const char *, K>>{{"ClosedBeforeTheReply", K::DropBeforeReply},
                                                                            {"ClosedMidReply", K::DropConnection},
                                                                            {"CutBody", K::CutBody},
                                                                            {"HtmlPage", K::Html},
                                                                            {"EmptyBody", K::EmptyBody},
                                                                            {"Http500", K::Http500},
                                                                            {"Http502", K::Http502}})
        cases.push_back({std::string("BookedThen") + name, ECaseKind::LostAfterBooking, form});
    cases.push_back({"NotBookedHttp502", ECaseKind::LostBeforeBooking, K::Http502});
    cases.push_back({"NotBookedClosedMidReply", ECaseKind::LostBeforeBooking, K::DropConnection});
    cases.push_back({"RefusedByTheCentre", ECaseKind::Refused, K::ErrorWithCode});
    cases.push_back({"BookedBehindAResultCode", ECaseKind::BookedBehindCode, K::ResultCode});
    cases.push_back({"BookedAndTheReadBackCannotAnswer", ECaseKind::ReadBackCannotAnswer, K::DropBeforeReply});
    cases.push_back({"BookedBehindARefusalWhoseReadBackCannotAnswer", ECaseKind::RefusedAndTheReadBackCannotAnswer,
                     K::ErrorWithCode});
    cases.push_back({"PaidThenThePaymentsReplyLost", ECaseKind::PaymentReplyLost});
    cases.push_back({"ThePaymentNeverLeftTheTill", ECaseKind::PaymentNotSent});
    cases.push_back({"ThePaymentsReplyCutAfterItCharged", ECaseKind::PaymentReplyCut});
    cases.push_back({"ASecondKeyAfterTheReadBackCompletedTheFirst", ECaseKind::SecondKeyAfterItsReadBack});
    // The values are positional: transport, stage, then Booked. LeftAtStage stays false, so the
    // first send is left by a lost reply, unlike the two cases that follow.
    cases.push_back({"AnUnknownSendThenAResendThatNeverLeaves", ECaseKind::ResendNeverLeaves, K::DropBeforeReply,
                     S::InFlight, true});
    for (const auto &[name, stage] : std::vector<std::pair<const char *, S>>{
             {"StoppedInFlightBookedThenAResendThatNeverLeaves", S::InFlight},
             {"StoppedDoneThenAResendThatNeverLeaves", S::Done}}) {
        TFaultCase c{name, ECaseKind::ResendNeverLeaves};
        c.Stage = stage;
        c.Booked = true;
        c.LeftAtStage = true;
        cases.push_back(c);
    }
    cases.push_back({"TheDuplicateNumberAnswerToAFirstSend", ECaseKind::DuplicateNumberToAFirstSend});
    cases.push_back({"TheGiveBackOfACouponWhoseWriteOffIsOpen", ECaseKind::GiveBackOfAnOpenWriteOff});
    cases.push_back({"RefusedAfterTheTillsSideMoved", ECaseKind::RefusedAfterItsSideMoved, K::ErrorWithCode});
    cases.push_back({"TheCustomerPaysAfterTheTillReadItUnpaid", ECaseKind::CustomerPaysLate});
    cases.push_back({"TurnedToAnotherTenderWhileItsReplyIsLost", ECaseKind::TurnedToAnotherTender});
    // InFlight appears both booked and not booked, because that stage alone does not tell whether
    // the peer had booked before the till stopped.
    for (const auto &[name, stage, booked] : std::vector<std::tuple<const char *, S, bool>>{
             {"StoppedNumbered", S::Numbered, false},
             {"StoppedInFlightBooked", S::InFlight, true},
             {"StoppedInFlightNotBooked", S::InFlight, false},
             {"StoppedDone", S::Done, true},
             {"StoppedCentral", S::Central, true}}) {
        TFaultCase c{name, ECaseKind::Stopped};
        c.Stage = stage;
        c.Booked = booked;
        cases.push_back(c);
    }
    return cases;
}

int AddRow(TRoadRow row)
{
    Table().push_back(std::move(row));
    // The size after the insertion, so the first row gets 1. Names are not checked for duplicates.
    return static_cast<int>(Table().size());
}

// The reference is to the live table: a later AddRow may reallocate it and invalidate iterators,
// so walk it once static initialisation is over.
const std::vector<TRoadRow> &Rows()
{
    return Table();
}

const std::vector<std::string> &RepeatedNumberMethods()
{
    static const std::vector<std::string> methods = {"CardRPC.deposit", "CardRPC.consume"};
    return methods;
}

const std::vector<std::string> &RowsOnARepeatedNumberCentre()
{
    // Each entry has to equal a row's Name exactly, as the lookup below compares whole,
    // case-sensitive strings: "cardDebit" matches, "CardDebit" does not.
    static const std::vector<std::string> rows = {
        "cardCashDeposit",    "cardDebit",           "reversalCardStep",  "originalCardTakeover",
        "issueFirstDeposit",  "icConsume",           "mobileCoupon",      "depositRefundOnline",
        "storedValueCouponDeposit", "depositCouponCancel", "olderTillOnlineDeposit", "olderTillCashDeposit",
        "olderTillConsume",   "olderTillReverseDeposit",
    };
    return rows;
}

bool RunsOnARepeatedNumberCentre(const std::string &row)
{
    const std::vector<std::string> &rows = RowsOnARepeatedNumberCentre();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

} // namespace conformance
