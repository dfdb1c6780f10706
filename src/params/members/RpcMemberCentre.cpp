/*
 * Answers the till's member look-ups by handing each call to one member-service client and
 * returning what it answers. The adapter adds no caching, retry or error handling, so an exception
 * from the client reaches the caller. Its own work is choosing the client's read variant, putting
 * the arguments in that client's order and turning the phone-suffix result into a plain list. The
 * factories build the adapter around a new client; registration hands over the factory, not a
 * finished centre.
 */
#include "params/members/RpcMemberCentre.h"

#include "services/rpc/MemberRpcService.h"

namespace params {

namespace {

class TRpcMemberCentre final : public IMemberCentre
{
public:
    // Takes sole ownership of the client. The methods use it without a null check, so it must not
    // be null.
    explicit TRpcMemberCentre(std::unique_ptr<services::rpc::IMemberRpcService> service)
        : m_service(std::move(service))
    {}

    std::unique_ptr<TCustomerDTO>
    ReadByCardUserNum(const std::string &bookCode, int cardUserNum, bool customerOnly) override
    {
        return m_service->ReadByCardUserNumV2(bookCode, cardUserNum, customerOnly);
    }
    std::unique_ptr<TCustomerDTO>
    ReadById(const std::string &bookCode, const std::string &customerId, bool customerOnly) override
    {
        return m_service->ReadV2(bookCode, customerId, customerOnly);
    }
    // The branch goes before the phone in the client's call but after it in this interface. Keep
    // the swap when editing; the reads by card number and by open id have it too.
    std::unique_ptr<TCustomerDTO> ReadByPhone(const std::string &bookCode,
                                              const std::string &phone,
                                              int branchNum,
                                              bool customerOnly) override
    {
        return m_service->ReadByPhoneV2(bookCode, branchNum, phone, customerOnly);
    }
    TCustomerList ReadByPhoneSuffix(const std::string &bookCode,
                                    const std::string &phoneSuffix,
                                    bool customerOnly) override
    {
        // The client's array may be null, which gives an empty list here, the same as an array
        // without entries. A caller cannot tell the two apart.
        auto found = m_service->FindByPhoneSuffixV2(bookCode, phoneSuffix, customerOnly);
        TCustomerList members;
        for (int i = 0; found && i < found->Count(); ++i) {
            // ReleaseItem hands the entry over as an owning pointer, so the member outlives the
            // array, which is destroyed on return. Null entries are dropped: an array of three
            // with one null gives two members, in their original order.
            if (auto member = found->ReleaseItem(i))
                members.push_back(std::move(member));
        }
        return members;
    }
    std::unique_ptr<TCustomerDTO> ReadByCardNo(const std::string &bookCode,
                                               const std::string &printedNum,
                                               int branchNum,
                                               bool customerOnly) override
    {
        return m_service->ReadByPrintV2(bookCode, branchNum, printedNum, customerOnly);
    }
    // Takes no branch, unlike the open-id reads, and goes to a V3 call where the other member
    // reads use V2 ones.
    std::unique_ptr<TCustomerDTO>
    ReadByPayCode(const std::string &bookCode, const std::string &payCode, bool customerOnly) override
    {
        return m_service->ReadByPaycodeV3(bookCode, payCode, customerOnly);
    }
    std::unique_ptr<TCustomerDTO> ReadByOpenId(const std::string &bookCode,
                                               const std::string &openId,
                                               int branchNum,
                                               bool customerOnly) override
    {
        return m_service->ReadByOpenidV2(bookCode, branchNum, openId, customerOnly);
    }
    std::unique_ptr<TCustomerDTO> ReadByOpenIdGenerally(const std::string &bookCode,
                                                        const std::string &openId,
                                                        int branchNum,
                                                        bool customerOnly) override
    {
        return m_service->ReadByOpenIdGenerallyV2(bookCode, branchNum, openId, customerOnly);
    }
    std::unique_ptr<model::TCustomerLevelArray> FindCustomerLevels(const std::string &bookCode) override
    {
        return m_service->FindCustomerLevels(bookCode);
    }
    std::unique_ptr<model::TCustomerPosGlobleConfig> GetConfig(const std::string &bookCode) override
    {
        return m_service->GetConfig(bookCode);
    }
    std::unique_ptr<model::TGiftCardTypeArray> FindGiftCardTypes(const std::string &bookCode) override
    {
        return m_service->FindGiftCardTypes(bookCode);
    }
    std::unique_ptr<model::TOptionalDepositDTOArray> GetOptionalDeposits(const std::string &bookCode,
                                                                          int storeId,
                                                                          int cardType,
                                                                          int cardUserNum,
                                                                          const std::string &customerId,
                                                                          double money) override
    {
        return m_service->OptionalDepositGet(bookCode, storeId, cardType, cardUserNum, customerId, money);
    }
    void ApplyOptionalDeposit(const std::string &bookCode, const model::TOptionalDepositApply &apply) override
    {
        m_service->ApplyOptionalDeposit(bookCode, apply);
    }

private:
    // Owned for the adapter's whole life and shared by all its methods; nothing here locks it.
    std::unique_ptr<services::rpc::IMemberRpcService> m_service;
};

} // namespace

std::shared_ptr<IMemberCentre> CreateRpcMemberCentre()
{
    return std::make_shared<TRpcMemberCentre>(services::rpc::CoMemberRpcService::Create());
}

std::shared_ptr<IMemberCentre> CreateRpcMemberCentre(services::IJsonCallerProvider &provider)
{
    return std::make_shared<TRpcMemberCentre>(services::rpc::CoMemberRpcService::Create(provider));
}

void RegisterRpcMemberCentre()
{
    // The lambda captures nothing and builds a centre, with its own client, whenever it is run.
    // Registering therefore creates no client yet.
    RegisterMemberCentre([] { return CreateRpcMemberCentre(); });
}

void UnregisterRpcMemberCentre()
{
    // Passing null takes the factory out. Centres already handed out are shared pointers and stay
    // usable by their holders.
    RegisterMemberCentre(nullptr);
}

} // namespace params
