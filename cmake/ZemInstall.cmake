# The program folder, laid out as it ships:
#   tolvar.exe, zemlok.dll, plugins\<id>\, languages\, skin\, Config\, docs\
# `cmake --install <build>` fills <build>/Tolvar unless a prefix is given;
# the run command and the program-level tests use that folder.
foreach(dir plugins languages skin Config)
  install(DIRECTORY DESTINATION ${dir})
endforeach()
foreach(dir languages skin)
  if(EXISTS ${PROJECT_SOURCE_DIR}/resources/app/${dir})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/app/${dir}/ DESTINATION ${dir})
  endif()
endforeach()
# The link protocol's demonstration page, opened from the settings window.
install(FILES ${PROJECT_SOURCE_DIR}/resources/app/docs/link-demo.html DESTINATION docs)
