# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on its staging tree before it builds a package:
# compresses every manual page there with gzip -9n (no name or time stamp in the header, so
# that the package is the same from one build to the next).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(file MATCHES "/share/man/man[1-9]/[^/]+$" AND NOT file MATCHES "\\.gz$")
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "gzip ${file} failed")
    endif()
  endif()
endforeach()
