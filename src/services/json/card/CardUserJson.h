// The member card between the till and the card services: the card user in its two server
// forms (the transfer object and the card entity), its balance, the previous card a
// replacement starts from, and the card's issue record. The card password travels in the
// card user's object ("cardUserPassword"); nothing here logs an object.
#pragma once

#include "model/cards.h"
#include "services/json/JsonConverter.h"

#include <memory>

namespace services::json {

class TCardBalanceJson
    : public TTableJsonConverter<TCardBalanceJson, model::TCardBalance, model::TCardBalanceArray>
{
public:
    //! "cardBalancePresentMoney" is read, never written.
    static const TJsonConverterDef &Table();
};

class TOriCardUserJson
    : public TTableJsonConverter<TOriCardUserJson, model::TOriCardUser, model::TOriCardUserArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TCardUserRegisterJson
    : public TTableJsonConverter<TCardUserRegisterJson,
                                 model::TCardUserRegister,
                                 model::TCardUserRegisterArray>
{
public:
    static const TJsonConverterDef &Table();
    //! The second name the card services' callers use for the same writer.
    static TJsonValue ToRegisterJson(const model::TCardUserRegister &record, bool withJavaClass)
    {
        return ToJson(record, withJavaClass);
    }
};

class TCardUserJson
    : public TTableJsonConverter<TCardUserJson, model::TCardUser, model::TCardUserArray>
{
public:
    //! The transfer-object form, also the reader: its state object has the class
    //! "com.tarvik.module.origin.export.State"; "cardBalance" is always written with its class
    //! (an empty balance for a card without one); "oriCardUser" only for a previous card with
    //! a number.
    static const TJsonConverterDef &Table();
    //! The card entity form: the same keys without "cardBalance", another state class.
    static const TJsonConverterDef &EntityTable();

    static TJsonValue ToEntityJson(const model::TCardUser &card, bool withJavaClass);
    //! The list object with each card by ToEntityJson and the flag.
    static TJsonValue ToEntityJsonList(const model::TCardUserArray &cards, bool withJavaClass);
    //! {"cardUserRegister", "cardUser" (entity form), "initAndDeliver", "javaClass" last}.
    static TJsonValue ToDeliverCardJson(const model::TCardUserRegister &registerRecord,
                                        const model::TCardUser &card,
                                        bool initAndDeliver);
    static TJsonValue ToDeliverJson(const model::TCardUserRegister &registerRecord,
                                    const model::TCardUser &card,
                                    bool initAndDeliver)
    {
        return ToDeliverCardJson(registerRecord, card, initAndDeliver);
    }
};

} // namespace services::json
