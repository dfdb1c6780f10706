list(APPEND SERVICES_SOURCES
  retail/RetailJsonResponse.cpp retail/RetailJsonResponse.h
  retail/PolicyAction.cpp retail/PolicyAction.h
  retail/RetailPosRpcService.cpp retail/RetailPosRpcService.h
  retail/BizJsonRpcService.cpp retail/BizJsonRpcService.h
  retail/RemoteRoutines.cpp retail/RemoteRoutines.h
  retail/PosMachineRpc.cpp retail/PosMachineRpc.h
)
