list(APPEND SERVICES_SOURCES
  ro/TGuid.cpp ro/TGuid.h
  ro/ROTypes.h
  ro/ROErrors.h
  ro/IROMessage.h
  ro/ITransportChannel.h
  ro/ROBinCodec.cpp ro/ROBinCodec.h
  ro/TROBinMessage.cpp ro/TROBinMessage.h
  ro/TROHTTPChannel.cpp ro/TROHTTPChannel.h
  ro/TROProxy.cpp ro/TROProxy.h
  ro/TROProxyRegistry.cpp ro/TROProxyRegistry.h
  ro/ServiceCatalogue.cpp ro/ServiceCatalogue.h
)
list(APPEND SERVICES_LIBS ZLIB::ZLIB)
