# Packs the game's own data into data/game1.dat: every file under data/
# but what the game writes there (saves, scores), other archives, and the
# wave files and music, which the game reads from loose files only. A
# texture found only in an archive is read under its name ending in "png"
# (the pictures are told apart by their bytes), so .tga, .jpg and .dds textures
# are packed under that name. The files are copied into a staging folder
# named "data" so the archive's root is "data".
# Run by the build: cmake -DSOURCE=<repo> -DSTAGE=<folder> -DPACKER=<packer> -P PackData.cmake
file(REMOVE_RECURSE ${STAGE})
file(GLOB_RECURSE files RELATIVE ${SOURCE}/data ${SOURCE}/data/*)
foreach(file ${files})
  # The game finds files whatever their case, and writes new ones in the case it names them.
  string(TOLOWER ${file} lower)
  if(lower MATCHES "^(saves/|scores\\.dat$|game[0-9]+\\.dat$|music/|sounds/.*\\.wav$)")
    continue()
  endif()
  set(packed ${file})
  if(file MATCHES "^textures/(.*)\\.(tga|jpg|dds)$")
    set(packed "textures/${CMAKE_MATCH_1}.png")
  endif()
  configure_file(${SOURCE}/data/${file} ${STAGE}/data/${packed} COPYONLY)
endforeach()
execute_process(COMMAND ${PACKER} pack ${STAGE}/data 1 ${SOURCE}/data RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packing the game's data failed")
endif()
