# Warnings for the project's own targets: vidara_warnings(<target>)
function(vidara_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wformat=2 -Wno-unused-parameter)
endfunction()
