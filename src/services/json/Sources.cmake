list(APPEND SERVICES_SOURCES
  json/JsonValueForms.cpp json/JsonValueForms.h
  json/DayList.cpp json/DayList.h
  json/paybox/PayBoxSettings.h
  json/paybox/PayBoxJson.cpp json/paybox/PayBoxJson.h
  json/paybox/IotOrderJson.cpp json/paybox/IotOrderJson.h
  json/receipt/MasfTemplateJson.cpp json/receipt/MasfTemplateJson.h
  json/JsonConverter.cpp json/JsonConverter.h
  json/OrderCodes.cpp json/OrderCodes.h
  json/FormRows.h json/RowMakers.h
  json/TextLimits.cpp json/TextLimits.h
  json/BundleLists.cpp json/BundleLists.h
  json/JsonLogMask.cpp json/JsonLogMask.h
  json/RetailRequests.cpp json/RetailRequests.h
  json/order/MaskedKeys.h
  json/order/SalePartsJson.cpp json/order/SalePartsJson.h
  json/order/PosOrderDetailJson.cpp json/order/PosOrderDetailJson.h
  json/order/PosOrderJson.cpp json/order/PosOrderJson.h
  json/order/OrderLogText.cpp json/order/OrderLogText.h
  json/shift/MaskedKeys.h
  json/shift/ShiftTableJson.cpp json/shift/ShiftTableJson.h
  json/shift/ShiftRecordsJson.cpp json/shift/ShiftRecordsJson.h
  json/sync/SynchBundleJson.cpp json/sync/SynchBundleJson.h
  json/PolicyListJson.cpp json/PolicyListJson.h
  json/TextFlag.cpp json/TextFlag.h
  json/org/BranchBalanceJson.cpp json/org/BranchBalanceJson.h
  json/org/TerminalSettingsJson.cpp json/org/TerminalSettingsJson.h
  json/org/OrganisationJson.cpp json/org/OrganisationJson.h
  json/org/BranchMachineJson.cpp json/org/BranchMachineJson.h
  json/params/RetailListJson.cpp json/params/RetailListJson.h
  json/params/CouponParamJson.cpp json/params/CouponParamJson.h
  json/params/StockActionJson.cpp json/params/StockActionJson.h
  json/logistics/CheckOrderJson.cpp json/logistics/CheckOrderJson.h
  json/logistics/DocumentRows.h
  json/logistics/AdjustmentOrderJson.cpp json/logistics/AdjustmentOrderJson.h
  json/logistics/PriceAdjustmentJson.cpp json/logistics/PriceAdjustmentJson.h
  json/logistics/TransferOrderJson.cpp json/logistics/TransferOrderJson.h
  json/logistics/AssembleSplitJson.cpp json/logistics/AssembleSplitJson.h
  json/logistics/ReceiveOrderJson.cpp json/logistics/ReceiveOrderJson.h
  json/logistics/WholesaleOrderJson.cpp json/logistics/WholesaleOrderJson.h
  json/logistics/InnerOrderJson.cpp json/logistics/InnerOrderJson.h
  json/logistics/ProcessingInOrderJson.cpp json/logistics/ProcessingInOrderJson.h
  json/logistics/LogisticsReadersJson.cpp json/logistics/LogisticsReadersJson.h
  json/item/ItemJson.cpp json/item/ItemJson.h
  json/item/ItemRecordsJson.cpp json/item/ItemRecordsJson.h
  json/item/PosItemReportJson.cpp json/item/PosItemReportJson.h
  json/policy/PolicyRows.h
  json/policy/PolicyJson.cpp json/policy/PolicyJson.h
  json/policy/PolicyReadersJson.cpp json/policy/PolicyReadersJson.h
  json/sync/SynchBasicJson.cpp json/sync/SynchBasicJson.h
  json/card/CardUserJson.cpp json/card/CardUserJson.h
  json/cards/CardRecordsJson.cpp json/cards/CardRecordsJson.h
  json/cards/MaskedKeys.h
  json/coupon/PlatformCouponJson.cpp json/coupon/PlatformCouponJson.h
  json/coupon/TicketSendDetailJson.cpp json/coupon/TicketSendDetailJson.h
  json/member/MemberDtoJson.cpp json/member/MemberDtoJson.h
  json/member/MemberConfigJson.cpp json/member/MemberConfigJson.h
  json/member/CardUpgradeJson.cpp json/member/CardUpgradeJson.h
  json/member/MemberPostingJson.cpp json/member/MemberPostingJson.h
  json/member/OptionalDepositJson.cpp json/member/OptionalDepositJson.h
  json/member/ExchangeCardJson.cpp json/member/ExchangeCardJson.h
  json/cards/ConsumePointJson.cpp json/cards/ConsumePointJson.h
  json/online/MaskedKeys.h
  json/online/OnlinePayJson.cpp json/online/OnlinePayJson.h
  json/ai/AiServiceJson.cpp json/ai/AiServiceJson.h
  json/ai/AiRecordJson.cpp json/ai/AiRecordJson.h
  json/messageboard/MessageBoardJson.cpp json/messageboard/MessageBoardJson.h
  json/face/FaceTerminalJson.cpp json/face/FaceTerminalJson.h
  json/face/FaceTerminalRequests.cpp json/face/FaceTerminalRequests.h
  json/item/PosImageUploadJson.cpp json/item/PosImageUploadJson.h
  json/card/QzqMmemberJson.cpp json/card/QzqMmemberJson.h
)
# the tenant proxy's server set and sale information
list(APPEND SERVICES_SOURCES
  json/proxy/SystemBookProxy.cpp json/proxy/SystemBookProxy.h
)
list(APPEND SERVICES_LIBS nlohmann_json::nlohmann_json)
# the online-order platform's orders, queries and replies
list(APPEND SERVICES_SOURCES
  json/oms/OmsJson.cpp json/oms/OmsJson.h
)
# the retail POS server's prize-exchange activities and records
list(APPEND SERVICES_SOURCES
  json/item/PosExchangeJson.cpp json/item/PosExchangeJson.h
)

# the retail POS server's customised packages
list(APPEND SERVICES_SOURCES
  json/item/CustomizePackageJson.cpp json/item/CustomizePackageJson.h
)

# the picture descriptions of the synchronisation and the retail templates
list(APPEND SERVICES_SOURCES
  json/item/ImageJson.cpp json/item/ImageJson.h
)
