# cmake -P script: install component "arlink" of BUILD_DIR into WORK_DIR/prefix, build the consumer
# project against it and run both programs.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${output}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component arlink)
file(GLOB installed_libraries ${prefix}/lib*/libarlink*.so)
list(LENGTH installed_libraries count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected libarlinkplus.so and libarlinkinterface.so, found: ${installed_libraries}")
endif()

# The interface build exports neither the facade nor the reader, and neither build exports helpers.
foreach(library ${installed_libraries})
  run(${NM} -D -C --defined-only ${library})
  if(run_output MATCHES "arlink::reply_gatherer|arlink::platform::|arlink::copy_track_record")
    message(FATAL_ERROR "${library} exports internal symbols")
  endif()
  if(library MATCHES "libarlinkinterface" AND run_output MATCHES "arlink::(arlink_plus|arlink_reader|read_handler)::")
    message(FATAL_ERROR "${library} exports the facade or the reader")
  endif()
  if(NOT run_output MATCHES "arlink::arlink_interface::arlink_interface\\(\\)")
    message(FATAL_ERROR "${library} does not export arlink_interface")
  endif()
endforeach()

set(consumer_build ${WORK_DIR}/consumer)
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${consumer_build} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run(${CMAKE_COMMAND} --build ${consumer_build})

foreach(program use_arlinkplus use_arlinkinterface)
  # Run from a folder of its own: the library makes its default log folder in the working folder.
  file(MAKE_DIRECTORY ${WORK_DIR}/run_${program})
  execute_process(COMMAND ${consumer_build}/${program} WORKING_DIRECTORY ${WORK_DIR}/run_${program}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output MATCHES "11\\.2\\.1")
    message(FATAL_ERROR "${program} failed (${result}):\n${output}")
  endif()
  message(STATUS "${program}: ${output}")
endforeach()
