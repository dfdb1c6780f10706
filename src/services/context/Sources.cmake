list(APPEND SERVICES_SOURCES
  context/HostContext.cpp context/HostContext.h
  context/ContextCallerProvider.cpp context/ContextCallerProvider.h
  context/NamedCacheContext.cpp context/NamedCacheContext.h
)
