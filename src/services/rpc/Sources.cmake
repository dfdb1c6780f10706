list(APPEND SERVICES_SOURCES
  rpc/RpcRows.cpp rpc/RpcRows.h
  rpc/SynchRpcService.cpp rpc/SynchRpcService.h
  rpc/KivRetailRpcService.cpp rpc/KivRetailRpcService.h
  rpc/MemberRpcService.cpp rpc/MemberRpcService.h
  rpc/HeldRecordRpc.h
  rpc/PlatformCouponRpc.cpp rpc/PlatformCouponRpc.h
  rpc/CouponIssuerRpc.cpp rpc/CouponIssuerRpc.h
  rpc/CardSystemRpc.cpp rpc/CardSystemRpc.h
  rpc/CardRemoteRpcService.cpp rpc/CardRemoteRpcService.h
  rpc/GiftRpcService.cpp rpc/GiftRpcService.h
  rpc/PointJobs.cpp rpc/PointJobs.h
  rpc/CouponUploadRpc.cpp rpc/CouponUploadRpc.h
  rpc/CouponJobs.cpp rpc/CouponJobs.h
  rpc/SingleCallJob.h
  rpc/CardJobs.cpp rpc/CardJobs.h
  rpc/MarketActionRpc.cpp rpc/MarketActionRpc.h
  rpc/VipCustomerRpcService.cpp rpc/VipCustomerRpcService.h
  rpc/RemoteRpcService.cpp rpc/RemoteRpcService.h
)
# the partner card programmes' requests and answers (channel 103)
list(APPEND SERVICES_SOURCES
  rpc/PartnerCardJson.cpp rpc/PartnerCardJson.h
)
