# Test programs whose code runs on several threads also run in the ThreadSanitizer stage of
# scripts/test, which builds only the target threaded_tests and runs the tests labelled "threads".
set(VIDARA_TSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/cmake/tsan.supp)
add_custom_target(threaded_tests)

# vidara_threaded_gtest(<target> [<property> <value>]...): gtest_discover_tests with the label and,
# under ThreadSanitizer, the suppressions for the uninstrumented Qt libraries.
function(vidara_threaded_gtest target)
  add_dependencies(threaded_tests ${target})
  set(properties LABELS threads ${ARGN})
  if(VIDARA_TSAN)
    list(APPEND properties ENVIRONMENT "TSAN_OPTIONS=suppressions=${VIDARA_TSAN_SUPPRESSIONS}:halt_on_error=1")
  endif()
  # Listing the tests of a sanitized program can be slow on a loaded machine.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
