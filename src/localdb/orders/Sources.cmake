# The order XML and the order calculation's line port.
list(APPEND LOCALDB_PART_SOURCES
  orders/OrderXml.cpp orders/OrderXml.h
  orders/OrderLineRecalc.cpp orders/OrderLineRecalc.h
)
