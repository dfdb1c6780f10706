/*
 * Finds promotion records by walking the list that the getter of their kind returns and comparing
 * one text field exactly. The public functions are thin calls of one template and differ in the
 * list, the key field, and whether the last or the first match counts. No result is kept between
 * calls, so every call costs a new walk over the list.
 */
#include "calc/PolicyLookups.h"

#include "params/promotions/PromotionLists.h"
#include "params/retail/ListGetters.h"

namespace calc {

namespace {

//! The last (or first) record of the list whose key field equals the text; its index too.
template <class Element, class List>
std::shared_ptr<const Element> Find(const std::shared_ptr<List> &list,
                                    std::string Element::*field,
                                    const std::string &key,
                                    bool keepLast,
                                    int *index = nullptr)
{
    // Set before the null check, so that the caller's variable does not keep an old value when
    // there is no list.
    if (index)
        *index = -1;
    if (!list)
        return nullptr;
    int found = -1;
    for (int i = 0; i < list->Count(); ++i)
        if ((*list)[i]->*field == key) {
            // With keepLast the walk goes on and a later duplicate overwrites the index: for the
            // keys A, B, A a search for A ends at 2, without keepLast at 0.
            found = i;
            if (!keepLast)
                break;
        }
    if (index)
        *index = found;
    if (found < 0)
        return nullptr;
    // The aliasing constructor: the result points at the one record but counts as an owner of the
    // whole list, so the record stays valid while the caller holds it. A new shared_ptr made from
    // the raw pointer alone would try to delete a record that belongs to the list.
    return std::shared_ptr<const Element>(list, (*list)[found]);
}

} // namespace

std::shared_ptr<const model::TPolicyPromotion> FindPromotionSpecialPriceByNo(const std::string &no)
{
    return Find(params::GetPromotionSpecialPrices(), &model::TPolicyPromotion::PolicyPromotionNo,
                no, true);
}

std::shared_ptr<const model::TPolicyPromotion> FindPromotionSpecialPriceIndexByNo(const std::string &no,
                                                                                  int &index)
{
    // The index belongs to the list fetched by this call; applied to a list fetched later it may
    // name another record if the cache was reloaded in between.
    return Find(params::GetPromotionSpecialPrices(), &model::TPolicyPromotion::PolicyPromotionNo,
                no, true, &index);
}

std::shared_ptr<const model::TDiscountCode> FindDiscountCodeByBarcode(const std::string &barcode)
{
    return Find(params::GetDiscountCodes(), &model::TDiscountCode::DiscountCodeBarcode, barcode,
                true);
}

std::shared_ptr<const model::TLimitPolicyBarcode> FindLimitPolicyBarcode(const std::string &barcode)
{
    return Find(params::GetLimitPolicyBarcodes(), &model::TLimitPolicyBarcode::Barcode, barcode,
                false);
}

std::shared_ptr<const model::TPolicyDiscount> FindPolicyDiscountByNo(const std::string &no)
{
    return Find(params::GetPolicyDiscounts(), &model::TPolicyDiscount::PolicyDiscountNo, no, true);
}

std::shared_ptr<const model::TPolicyPromotionMoney> FindMoneyPromotionByNo(const std::string &no)
{
    return Find(params::GetMoneyPromotions(), &model::TPolicyPromotionMoney::PromotionMoneyNo, no,
                true);
}

std::shared_ptr<const model::TPolicyPromotionQuantity> FindQuantityPromotionByNo(const std::string &no)
{
    return Find(params::GetQuantityPromotions(),
                &model::TPolicyPromotionQuantity::PromotionQuantityNo, no, true);
}

std::shared_ptr<const model::TPolicyPresent> FindPresentPromotionByNo(const std::string &no)
{
    return Find(params::GetPresentPromotions(), &model::TPolicyPresent::PolicyPresentNo, no, true);
}

std::shared_ptr<const model::TPolicyTimeslot> FindTimeslotPromotionByNo(const std::string &no)
{
    return Find(params::GetTimeslotPromotions(), &model::TPolicyTimeslot::PolicyTimeslotNo, no,
                true);
}

} // namespace calc
