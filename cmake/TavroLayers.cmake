# The link half of the layering check. Configuring writes the target graph
# (each target's folder, whether it exists only for tests, its source files
# and the targets it links) to layers-targets.txt in the build folder;
# scripts/check-layering reads it against its table of floors: a target
# links only what its folders may include, no production target reaches the
# test-only helpers (tests/support), and no two targets link each other,
# however far round. Targets that exist only for tests and measurements
# (test executables, fuzz and bench targets, fixture makers) are told by
# name or by the TAVRO_TEST_ONLY property. The tests layers.includes,
# layers.links and layers.planted (the checker on planted faults) run in
# `make test`.

function(_tavro_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _tavro_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_tavro_is_test_only target out)
  get_target_property(marked ${target} TAVRO_TEST_ONLY)
  get_target_property(src ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
  if(marked OR target MATCHES "_tests$|^fuzz_|^bench_|^tavro_testsupport" OR rel MATCHES "^(tests|bench|fuzz)(/|$)")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The targets a target links directly, as written: our targets and imported
# ones (Qt's among them), without generator-expression wrappers.
function(_tavro_direct_links target out)
  get_target_property(type ${target} TYPE)
  set(links)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    if(property STREQUAL "LINK_LIBRARIES" AND type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(items ${target} ${property})
    if(NOT items)
      continue()
    endif()
    foreach(item ${items})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(TARGET ${item})
        list(APPEND links ${item})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES links)
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# The source files of a target in the source tree, relative to it.
function(_tavro_tree_sources target out)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(rels)
  if(sources)
    foreach(s ${sources})
      if(s MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${s})
        set(s ${dir}/${s})
      endif()
      # Sources made in the build folder (which may lie inside the tree)
      # are not the tree's.
      string(FIND "${s}" "${CMAKE_BINARY_DIR}/" in_build)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${s})
      if(in_build EQUAL -1 AND NOT rel MATCHES "^\\.\\./" AND EXISTS ${s})
        list(APPEND rels ${rel})
      endif()
    endforeach()
  endif()
  set(${out} ${rels} PARENT_SCOPE)
endfunction()

function(tavro_check_links)
  if(TAVRO_FUZZ)
    return()
  endif()
  _tavro_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(graph "")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "EXECUTABLE|LIBRARY")
      continue()
    endif()
    _tavro_is_test_only(${t} test_only)
    if(test_only)
      set(test_only 1)
    else()
      set(test_only 0)
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
    _tavro_tree_sources(${t} sources)
    _tavro_direct_links(${t} links)
    list(JOIN sources ";" sources)
    list(JOIN links ";" links)
    string(APPEND graph "${t}|${folder}|${test_only}|${sources}|${links}\n")
  endforeach()
  set(graph_file ${CMAKE_BINARY_DIR}/layers-targets.txt)
  file(WRITE ${graph_file} "${graph}")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(check ${CMAKE_SOURCE_DIR}/scripts/check-layering)
  add_test(NAME layers.includes COMMAND Python3::Interpreter ${check} ${CMAKE_SOURCE_DIR} --targets ${graph_file}
    --part includes)
  add_test(NAME layers.links COMMAND Python3::Interpreter ${check} ${CMAKE_SOURCE_DIR} --targets ${graph_file}
    --part links)
  add_test(NAME layers.planted COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/check-layering-planted
    ${CMAKE_SOURCE_DIR} ${graph_file})
endfunction()
