list(APPEND SERVICES_SOURCES
  proxy/TenantProxy.cpp proxy/TenantProxy.h
)
