list(APPEND SERVICES_SOURCES
  oms/OMSRpcService.cpp oms/OMSRpcService.h
)
