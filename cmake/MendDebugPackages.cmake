# Run by cpack after the Debian packages are made (CPACK_POST_BUILD_SCRIPTS).
# CPack's -dbgsym packages (.ddeb) list absolute build paths in md5sums, have
# no doc directory and ship executable debug files. Each is rebuilt as Debian
# builds its own: debug files 0644, /usr/share/doc/P-dbgsym a link to the doc
# directory of P (whose copyright and changelog it then shares), md5sums with
# paths in the package, written over the .ddeb that cpack then hands out.
# dpkg-deb dates the archive from SOURCE_DATE_EPOCH, so the result is
# reproducible.
find_program(PELVARO_DPKG_DEB dpkg-deb REQUIRED)
foreach(ddeb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT ddeb MATCHES "\\.ddeb$")
    continue()
  endif()
  set(root ${ddeb}.mend)
  file(REMOVE_RECURSE ${root})
  execute_process(COMMAND ${PELVARO_DPKG_DEB} --raw-extract ${ddeb} ${root} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${PELVARO_DPKG_DEB} --field ${ddeb} Package
    OUTPUT_VARIABLE package OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "-dbgsym$" "" parent "${package}")

  file(MAKE_DIRECTORY ${root}/usr/share/doc)
  file(CREATE_LINK ${parent} ${root}/usr/share/doc/${package} SYMBOLIC)

  # Modes fixed whatever the umask, and md5sums for every regular file.
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/usr/*)
  list(SORT entries)
  set(md5sums "")
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK ${root}/${entry})
      continue()
    elseif(IS_DIRECTORY ${root}/${entry})
      file(CHMOD ${root}/${entry} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD ${root}/${entry} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
      file(MD5 ${root}/${entry} sum)
      string(APPEND md5sums "${sum}  ${entry}\n")
    endif()
  endforeach()
  file(WRITE ${root}/DEBIAN/md5sums "${md5sums}")
  file(CHMOD ${root}/DEBIAN/md5sums ${root}/DEBIAN/control FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(CHMOD ${root} ${root}/DEBIAN DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

  file(REMOVE ${ddeb})
  execute_process(COMMAND ${PELVARO_DPKG_DEB} --root-owner-group -Zxz --build ${root} ${ddeb}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${root})
  message(STATUS "Debug symbols package mended: ${ddeb}")
endforeach()
