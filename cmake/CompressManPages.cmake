# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on its staging tree before it builds a package:
# compresses every manual page there and the changelog with gzip -9n (no name or time stamp in the header, so
# that the package is the same from one build to the next); a link to a page becomes a link
# to the compressed page.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(NOT file MATCHES "/share/man/man[1-9]/[^/]+$|/share/doc/pentoro/changelog$"
     OR file MATCHES "\\.gz$")
    continue()
  endif()
  if(IS_SYMLINK "${file}")
    file(READ_SYMLINK "${file}" target)
    file(REMOVE "${file}")
    file(CREATE_LINK "${target}.gz" "${file}.gz" SYMBOLIC)
  else()
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "gzip ${file} failed")
    endif()
  endif()
endforeach()
