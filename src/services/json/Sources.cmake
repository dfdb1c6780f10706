list(APPEND SERVICES_SOURCES
  json/JsonValueForms.cpp json/JsonValueForms.h
  json/JsonConverter.cpp json/JsonConverter.h
  json/OrderCodes.cpp json/OrderCodes.h
  json/PolicyListJson.cpp json/PolicyListJson.h
)
list(APPEND SERVICES_LIBS nlohmann_json::nlohmann_json)
