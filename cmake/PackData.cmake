# Packs the game's own data into data/game1.dat: every file under data/
# but what the game writes there (saves, scores) and other archives, copied
# into a staging folder named "data" so the archive's root is "data".
# Run by the build: cmake -DSOURCE=<repo> -DSTAGE=<folder> -DPACKER=<packer> -P PackData.cmake
file(REMOVE_RECURSE ${STAGE})
file(GLOB_RECURSE files RELATIVE ${SOURCE}/data ${SOURCE}/data/*)
foreach(file ${files})
  if(NOT file MATCHES "^(saves/|scores\\.dat$|game[0-9]+\\.dat$)")
    configure_file(${SOURCE}/data/${file} ${STAGE}/data/${file} COPYONLY)
  endif()
endforeach()
execute_process(COMMAND ${PACKER} pack ${STAGE}/data 1 ${SOURCE}/data RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packing the game's data failed")
endif()
