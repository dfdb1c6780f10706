list(APPEND SERVICES_SOURCES
  jsonrpc/JsonUtils.cpp jsonrpc/JsonUtils.h
  jsonrpc/JsonRpcClient.cpp jsonrpc/JsonRpcClient.h
  jsonrpc/HttpPost.cpp jsonrpc/HttpPost.h jsonrpc/PeerOutcome.h
  jsonrpc/TJsonCaller.cpp jsonrpc/TJsonCaller.h
  jsonrpc/RpcOperation.cpp jsonrpc/RpcOperation.h
)
list(APPEND SERVICES_LIBS ZLIB::ZLIB OpenSSL::Crypto nlohmann_json::nlohmann_json)
