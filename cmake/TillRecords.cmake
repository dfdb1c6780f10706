# till_generate_records(<outvar> OUTDIR <dir> SCHEMAS <schema.rec...>)
#
# Runs tools/recgen over the schemas, all in one run because a field may name a
# class of any of them, into <dir>/model/<family>.h and .cpp (family = the
# schema's file name without extension), and sets <outvar> in the caller's
# scope to those files, to be listed as sources of a library of the same
# folder. recgen rewrites only files whose text changed, and the Ninja rule
# re-checks the outputs' times, so editing one schema rebuilds one family.
function(till_generate_records outvar)
  cmake_parse_arguments(ARG "" "OUTDIR" "SCHEMAS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "till_generate_records: unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_OUTDIR OR NOT ARG_SCHEMAS)
    message(FATAL_ERROR "till_generate_records: OUTDIR and SCHEMAS are required")
  endif()

  set(schemas)
  set(outputs)
  set(families)
  foreach(schema IN LISTS ARG_SCHEMAS)
    get_filename_component(schema "${schema}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(family "${schema}" NAME_WLE)
    list(APPEND schemas "${schema}")
    list(APPEND families "${family}")
    list(APPEND outputs "${ARG_OUTDIR}/model/${family}.h" "${ARG_OUTDIR}/model/${family}.cpp")
  endforeach()
  list(JOIN families ", " family_list)

  add_custom_command(
    OUTPUT ${outputs}
    COMMAND recgen --out "${ARG_OUTDIR}" ${schemas}
    DEPENDS recgen ${schemas}
    COMMENT "Generating records: ${family_list}"
    VERBATIM)
  set(${outvar} ${outputs} PARENT_SCOPE)
endfunction()
