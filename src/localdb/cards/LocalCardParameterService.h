// The local card parameter service: the card programme documents of the tenant's and the
// branch's resources (card types, card parameters, the branch's card parameters) and the
// member-centre parameter text, the deposit presents and the point-exchange goods, read from
// the local database. It only reads; the store operations keep the refusal of the generated
// base.
#pragma once

#include "services/cards.h"

namespace localdb {

class TShopDBPool;

class TLocalCardParameterService final : public services::TLocalCardParameterServiceBase
{
public:
    //! The pool given, else the process-wide one.
    explicit TLocalCardParameterService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalCardParameterService"; }

    //! "消费卡类型"; an empty list without the resource.
    std::unique_ptr<model::TCardTypeArray> LoadCardType(const std::string &ABookCode) override;
    //! "消费卡参数" with the document's defaults; without the resource a new record in which
    //! every field is false, 0 or empty (not the document's defaults).
    std::unique_ptr<model::TCardParameter> LoadCardPara(const std::string &ABookCode) override;
    //! "存款金额赠送"; an empty list without the resource.
    std::unique_ptr<model::TDepositPresentArray>
    LoadDepositPresend(const std::string &ABookCode) override;
    //! The goods of the point-exchange table (every row whose text is not empty, whatever its
    //! tenant; a text that is no JSON object is skipped); when none is left, "积分兑换物";
    //! else an empty list.
    std::unique_ptr<model::TPointExchangeArray>
    LoadPointExchange(const std::string &ABookCode) override;
    //! "分店消费卡参数" of the branch; an all-zero record without the resource.
    std::unique_ptr<model::TBranchCardParam> LoadBranchCardPara(const std::string &ABookCode,
                                                                std::int32_t ABranchNum) override;
    //! The "CRM会员参数" text as stored; empty without the resource.
    std::string LoadPosPersistenceParam(const std::string &ABookCode) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
