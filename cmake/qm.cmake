# Precompiled headers (docs/build.md): the headers that nearly every source
# of a kind includes, parsed once for the whole build instead of once a
# batch. One target compiles each header set and the others reuse it, so it
# compiles with their options: those of the test programs (executables, at
# QM_TEST_OPTIMIZE) and those of the view libraries (position-independent,
# hidden). A test program or library that needs more includes them itself.
option(QM_PRECOMPILED_HEADERS "Reuse one precompiled header in every test program and view library" ON)
if(QM_PRECOMPILED_HEADERS)
  add_library(qm_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cc)
  set_target_properties(qm_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(qm_test_pch PRIVATE -fPIE ${QM_TEST_OPTIMIZE})
  target_link_libraries(qm_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(qm_test_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch_tests.h)

  add_library(qm_view_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cc
                              ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.c)
  set_target_properties(qm_view_pch PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(qm_view_pch PRIVATE
    ${CMAKE_SOURCE_DIR}/views/framework/include ${CMAKE_SOURCE_DIR}/host/include)
  # A view library's generated declaration is C: it reuses a C header set
  # of the one header it includes (a library must find one for each of its
  # languages).
  target_precompile_headers(qm_view_pch PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_CURRENT_LIST_DIR}/pch_views.h>"
    "$<$<COMPILE_LANGUAGE:C>:${CMAKE_SOURCE_DIR}/host/include/host/runtime/request.h>")

  # The screen libraries (screens/CMakeLists.txt) reuse one of the UI and
  # screen framework headers.
  add_library(qm_screen_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cc)
  target_include_directories(qm_screen_pch PRIVATE ${CMAKE_SOURCE_DIR}/host/include)
  target_precompile_headers(qm_screen_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch_screens.h)
endif()

# qm_test(NAME SOURCES... LIBS ...): one GoogleTest program registered with CTest.
# qm_test(NAME SOURCES ... LIBS ... [POSTGRES filter])
# POSTGRES: the tests that the GoogleTest filter takes ("*": all) run a
# second time, named "pg.<test>", with their companies on the test cluster
# that the pg_cluster fixture starts (scripts/pg-cluster; the helpers read
# QM_TEST_POSTGRES_CLUSTER).
function(qm_test name)
  cmake_parse_arguments(T "" "POSTGRES" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${name} PRIVATE ${QM_TEST_OPTIMIZE})
  if(QM_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} REUSE_FROM qm_test_pch)
  endif()
  # A test counts as skipped only when it skipped itself with a reason that
  # begins "test skipped because " (GTEST_SKIP() << "test skipped because ..."). GoogleTest prints
  # "[  SKIPPED ]" also for every test of a suite whose SetUpTestSuite
  # failed, which CTest's default pattern would count as skipped and pass.
  # The environment is set from a file CTest reads after the discovered
  # tests (below): a list given through PROPERTIES is split into words, so
  # its second variable and every property after it would be taken as
  # property names, and GoogleTest's own skip pattern would stay.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS
    PROPERTIES SKIP_REGULAR_EXPRESSION "test skipped because ")
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${env_file}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT\n"
    "    \"QM_SOURCE_DIR=${CMAKE_SOURCE_DIR};QM_BINARY_DIR=${CMAKE_BINARY_DIR}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
  if(T_POSTGRES)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "pg." TEST_FILTER "${T_POSTGRES}"
      TEST_LIST ${name}_PG_TESTS
      PROPERTIES FIXTURES_REQUIRED pg_cluster
                 SKIP_REGULAR_EXPRESSION "test skipped because ")
    # The environment comes from a file CTest reads after the discovered
    # tests: a list given through PROPERTIES keeps only its first variable.
    # The server companies' key files go to a folder beside the cluster's
    # state (removed with the cluster), never to the user's own.
    set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_pg_environment.cmake)
    file(WRITE ${env_file}
      "if(${name}_PG_TESTS)\n"
      "  set_tests_properties(\${${name}_PG_TESTS} PROPERTIES ENVIRONMENT\n"
      "    \"QM_SOURCE_DIR=${CMAKE_SOURCE_DIR};QM_BINARY_DIR=${CMAKE_BINARY_DIR};QM_TEST_POSTGRES_CLUSTER=${QM_PG_CLUSTER_STATE};QM_KEY_FOLDER=${QM_PG_CLUSTER_STATE}.keys\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
  endif()
endfunction()

# qm_view_library(NAME <LIB> APPLICATION <APP> ROTO_IDS <ids...> SOURCES <files...>
#                 [LIBS <libs...>] [EXPORTS <symbols...>] [LAYER] [NO_FRAMEWORK] [TEST])
#
# One view library: lib<LIB>.so in the build's lib directory, loaded by the
# view runtime by roto ID. Its arguments are the library's declaration, the
# one source of truth for it: they go into the registry that the runtime
# reads (lib/views.registry, or lib/test-views.registry for TEST libraries,
# which never ship) and into the library itself as the hidden symbol
# qm_library_declaration (host/runtime/request.h). Only rotoEntry,
# identifyEntry, the EXPORTS symbols and (with the framework) qmSubviewCount
# are visible outside the library.
# LAYER: a layered view over the library that serves the same roto IDs.
# NO_FRAMEWORK: a hand-written library that does not link qm_framework.
function(qm_view_library)
  cmake_parse_arguments(PARSE_ARGV 0 V "TEST;LAYER;NO_FRAMEWORK" "NAME;APPLICATION"
                        "ROTO_IDS;SOURCES;LIBS;EXPORTS")
  if(V_UNPARSED_ARGUMENTS OR NOT V_NAME OR NOT V_APPLICATION OR NOT V_ROTO_IDS OR NOT V_SOURCES)
    message(FATAL_ERROR "qm_view_library: NAME, APPLICATION, ROTO_IDS and SOURCES are required")
  endif()
  if(NOT V_NAME MATCHES "^[A-Za-z0-9_]+$" OR NOT V_APPLICATION MATCHES "^[A-Z0-9]+$")
    message(FATAL_ERROR "qm_view_library: bad NAME or APPLICATION in ${V_NAME}")
  endif()
  if(V_TEST)
    set(registry test-views)
  else()
    set(registry views)
  endif()
  set(kind "")
  if(V_LAYER)
    set(kind " layer")
  endif()
  set(ids "")
  foreach(id IN LISTS V_ROTO_IDS)
    if(NOT id MATCHES "^[A-Z][A-Z][0-9][0-9][0-9][0-9]$")
      message(FATAL_ERROR "qm_view_library: ${V_NAME}: '${id}' is not a roto ID")
    endif()
    get_property(owner GLOBAL PROPERTY "QM_ROTO_${registry}_${id}${kind}")
    if(owner)
      message(FATAL_ERROR "qm_view_library: ${id} is served by both ${owner} and ${V_NAME}")
    endif()
    set_property(GLOBAL PROPERTY "QM_ROTO_${registry}_${id}${kind}" ${V_NAME})
    set_property(GLOBAL APPEND PROPERTY "QM_REGISTRY_${registry}"
                 "${id} ${V_APPLICATION} ${V_NAME} $<TARGET_FILE_NAME:${V_NAME}>${kind}")
    string(APPEND ids "\"${id}\", ")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY "QM_LIBRARIES_${registry}" ${V_NAME})

  set(declaration ${CMAKE_CURRENT_BINARY_DIR}/${V_NAME}_declaration.c)
  file(CONFIGURE OUTPUT ${declaration} CONTENT
"/* Generated by qm_view_library from the library's declaration. */
#include \"host/runtime/request.h\"

static const char* const roto_ids[] = {${ids}0};
const QmLibraryDeclaration qm_library_declaration = {\"${V_NAME}\", \"${V_APPLICATION}\", roto_ids};
")
  # A framework library also exports its subview-list length for the check
  # of the traits rows (qmSubviewCount, views/framework/include/framework/view_library.h).
  if(NOT V_NO_FRAMEWORK)
    list(APPEND V_EXPORTS qmSubviewCount)
  endif()
  set(exports "")
  foreach(symbol IN LISTS V_EXPORTS)
    string(APPEND exports "    ${symbol};\n")
  endforeach()
  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${V_NAME}.exports)
  file(CONFIGURE OUTPUT ${version_script} CONTENT
"{
  global:
    rotoEntry;
    identifyEntry;
${exports}  local:
    *;
};
")

  add_library(${V_NAME} MODULE ${V_SOURCES} ${declaration})
  set_target_properties(${V_NAME} PROPERTIES
    PREFIX lib
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${version_script})
  # The version script hides what -fvisibility cannot reach: the symbols of
  # the static helper libraries (views/<subsystem>/shared) and of inline
  # code compiled elsewhere. The framework is a shared library of its own:
  # its symbols stay in libqm_framework.so, once for every library.
  target_link_options(${V_NAME} PRIVATE "LINKER:--version-script=${version_script}")
  if(NOT QM_SANITIZE)
    target_link_options(${V_NAME} PRIVATE "LINKER:--no-undefined")
  endif()
  if(NOT V_NO_FRAMEWORK)
    target_link_libraries(${V_NAME} PRIVATE qm_framework)
    if(QM_PRECOMPILED_HEADERS)
      target_precompile_headers(${V_NAME} REUSE_FROM qm_view_pch)
    endif()
  endif()
  target_link_libraries(${V_NAME} PRIVATE host_runtime qm_layouts ${V_LIBS})
endfunction()

# Writes the registries once every library is declared (end of the top
# directory), so that an empty registry still exists.
function(_qm_write_view_registries)
  foreach(registry views test-views)
    get_property(lines GLOBAL PROPERTY "QM_REGISTRY_${registry}")
    set(content "# Generated by qm_view_library: ROTOID APPLICATION LIBRARY FILE [layer]\n")
    foreach(line IN LISTS lines)
      string(APPEND content "${line}\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/lib/${registry}.registry CONTENT "${content}")
  endforeach()
  # The tables the shipped views make at Create, listed once they are all
  # linked, so that a new company gets them without loading every library
  # (modules/sample/view_tables.h).
  if(TARGET qm_view_tables)
    get_property(libraries GLOBAL PROPERTY QM_LIBRARIES_views)
    set(list ${CMAKE_BINARY_DIR}/lib/views.tables)
    add_custom_command(OUTPUT ${list}
      COMMAND qm_view_tables ${list}
      DEPENDS qm_view_tables ${libraries} ${CMAKE_BINARY_DIR}/lib/views.registry
      COMMENT "Listing the tables of the view libraries")
    add_custom_target(qm_view_tables_list ALL DEPENDS ${list})
  endif()
endfunction()

get_property(_qm_registry_deferred GLOBAL PROPERTY QM_REGISTRY_DEFERRED)
if(NOT _qm_registry_deferred)
  set_property(GLOBAL PROPERTY QM_REGISTRY_DEFERRED TRUE)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _qm_write_view_registries)
endif()

# qm_view_scripts_test(<name> <directory>): every view script (*.qms) of the
# directory runs through the qm program on a fresh company, a copy of one
# that qm company create made once per build
# (tools/qm/tests/view_scripts_test.cc). The program is linked again whenever
# a script is added, removed or changed, so that CTest lists every script.
# POSTGRES filter: as qm_test's.
function(qm_view_scripts_test name directory)
  cmake_parse_arguments(S "" "POSTGRES" "" ${ARGN})
  set(postgres "")
  if(S_POSTGRES)
    set(postgres POSTGRES "${S_POSTGRES}")
  endif()
  qm_test(${name} SOURCES ${CMAKE_SOURCE_DIR}/tools/qm/tests/view_scripts_test.cc
    LIBS host_core host_testing ${postgres})
  file(GLOB scripts CONFIGURE_DEPENDS ${directory}/*.qms)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${scripts})
  add_dependencies(${name} qm)
  target_compile_definitions(${name} PRIVATE
    QM_PROGRAM="$<TARGET_FILE:qm>"
    QM_SCRIPTS_DIR="${directory}"
    QM_SCRIPTS_SUITE=${name})
endfunction()

# The field block exports a library lists when one of its sources holds
# QM_BLOCKLIB_EXPORTS (views/framework/include/framework/blocklib.h).
set(QM_BLOCKLIB_EXPORT_NAMES BLOCKLIB_pBegin BLOCKLIB_Field BLOCKLIB_errDoGet BLOCKLIB_errDoPut
  BLOCKLIB_pReplicate BLOCKLIB_Cancel BLOCKLIB_SuppressCancel BLOCKLIB_Separate)
