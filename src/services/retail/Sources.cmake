list(APPEND SERVICES_SOURCES
  retail/PosMachineRpc.cpp retail/PosMachineRpc.h
)
