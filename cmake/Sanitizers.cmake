if(VIDARA_SANITIZE AND VIDARA_TSAN)
  message(FATAL_ERROR "VIDARA_SANITIZE and VIDARA_TSAN cannot be combined")
endif()
if(VIDARA_FUZZ AND VIDARA_TSAN)
  message(FATAL_ERROR "VIDARA_FUZZ and VIDARA_TSAN cannot be combined")
endif()
if(VIDARA_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VIDARA_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()
# A fuzzing build is always a sanitized build: a harness finds what the sanitizers report.
if(VIDARA_SANITIZE OR VIDARA_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VIDARA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(VIDARA_FUZZ)
  # Coverage instrumentation for all code. In the programs that are not harnesses (the console, the
  # tests) the sanitizer runtime resolves its hooks; each harness links the fuzzer itself.
  add_compile_options(-fsanitize=fuzzer-no-link)
  # Optimised or not, a fuzzing build keeps the program's own assertions and Qt's: they turn a quiet
  # misstep into a finding.
  add_compile_options(-UNDEBUG -UQT_NO_DEBUG)
endif()
