# till_generate_services(<outvar> OUTDIR <dir> CATALOGUE <Name> RECORDS <x.rec...> SERVICES <y.svc...>)
#
# Runs tools/svcgen over the service schemas (with the record schemas their
# types come from) into <dir>/services/<file>.h/.cpp and
# <dir>/services/<Name>Catalogue.h/.cpp, and sets <outvar> to those files.
# svcgen rewrites only files whose text changed.
function(till_generate_services outvar)
  cmake_parse_arguments(ARG "" "OUTDIR;CATALOGUE" "RECORDS;SERVICES" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_OUTDIR OR NOT ARG_CATALOGUE OR NOT ARG_SERVICES)
    message(FATAL_ERROR "till_generate_services: OUTDIR, CATALOGUE and SERVICES are required")
  endif()
  set(records)
  foreach(rec IN LISTS ARG_RECORDS)
    get_filename_component(rec "${rec}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND records "${rec}")
  endforeach()
  set(services)
  set(outputs)
  foreach(svc IN LISTS ARG_SERVICES)
    get_filename_component(svc "${svc}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(stem "${svc}" NAME_WLE)
    list(APPEND services "${svc}")
    list(APPEND outputs "${ARG_OUTDIR}/services/${stem}.h" "${ARG_OUTDIR}/services/${stem}.cpp")
  endforeach()
  list(APPEND outputs "${ARG_OUTDIR}/services/${ARG_CATALOGUE}Catalogue.h"
    "${ARG_OUTDIR}/services/${ARG_CATALOGUE}Catalogue.cpp")
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND svcgen --out "${ARG_OUTDIR}" --catalogue "${ARG_CATALOGUE}"
      --records ${records} --services ${services}
    DEPENDS svcgen ${records} ${services}
    COMMENT "Generating services: ${ARG_CATALOGUE}"
    VERBATIM)
  set(${outvar} ${outputs} PARENT_SCOPE)
endfunction()
