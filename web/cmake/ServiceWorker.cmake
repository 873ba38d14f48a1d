# Writes dist/sw.js from its template with the build's identity: a digest of the files the
# worker caches, so that any change to one of them makes a new worker and a new cache.
#   cmake -DDIST=... -DTEMPLATE=... -DFILES="a;b;c" -P ServiceWorker.cmake
set(digests "")
set(quoted "")
foreach(name ${FILES})
  file(SHA256 "${DIST}/${name}" digest)
  string(APPEND digests "${name}:${digest}\n")
  list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING "${build}" 0 16 PENTORO_BUILD)
list(JOIN quoted ", " PENTORO_CACHED_FILES)
configure_file("${TEMPLATE}" "${DIST}/sw.js.new" @ONLY)
file(COPY_FILE "${DIST}/sw.js.new" "${DIST}/sw.js" ONLY_IF_DIFFERENT)
file(REMOVE "${DIST}/sw.js.new")
