# Profile-guided optimisation of the optimised native build. Reading a document is one long
# chain of small branchy steps (tokenizer, handlers, tree, numbering); told which branches a
# conversion really takes, the compiler lays them out and inlines them so that a conversion
# takes about a sixth less processor time.
#
# A first tree, build/<preset>/profile-training, is built with counters and runs
# scripts/profile-training (a backup listed, converted, checked and queried); this tree is
# then compiled with the counts that run wrote. The training runs once per tree: after
# changes to the sources, the functions changed are compiled as without counts. To train
# again: `cmake --build --preset release --target clean`, then build.

set(VELMORA_PROFILE_GUIDED_DEFAULT OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$"
   AND NOT WIN32 AND NOT VELMORA_SANITIZE AND NOT VELMORA_FUZZ AND NOT VELMORA_PROFILE_COUNTS)
  set(VELMORA_PROFILE_GUIDED_DEFAULT ON)
endif()
option(VELMORA_PROFILE_GUIDED "Optimise by the counts of a training run (GCC)"
       ${VELMORA_PROFILE_GUIDED_DEFAULT})
# Set by the tree above for the training tree: where its programs write their counts.
set(VELMORA_PROFILE_COUNTS "" CACHE PATH "Build programs that write counts into this folder")

if(VELMORA_PROFILE_COUNTS)
  # The counts are named after the objects' paths within the tree, so that the tree that
  # uses them finds them under its own paths.
  set(flags "-fprofile-generate=${VELMORA_PROFILE_COUNTS}"
            "-fprofile-prefix-path=${CMAKE_BINARY_DIR}" -fprofile-update=prefer-atomic)
  add_compile_options(${flags})
  add_link_options(${flags})
elseif(VELMORA_PROFILE_GUIDED)
  find_program(VELMORA_PYTHON python3 REQUIRED)
  include(ExternalProject)
  set(training "${CMAKE_BINARY_DIR}/profile-training")
  set(VELMORA_PROFILE_DIR "${training}/counts")
  # The training tree compiles as this one does (link-time optimisation included: its counts
  # then fit the inlining of these objects best).
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  ExternalProject_Add(profile-training
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${training}"
    PREFIX "${training}/steps"
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DVELMORA_PROFILE_GUIDED=OFF
               "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
               "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
               "-DCMAKE_CXX_FLAGS_${config}=${CMAKE_CXX_FLAGS_${config}}"
               "-DVELMORA_PROFILE_COUNTS=${VELMORA_PROFILE_DIR}"
               -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build "${training}" --target velmora-convert velmora-xml
    INSTALL_COMMAND "${VELMORA_PYTHON}" "${PROJECT_SOURCE_DIR}/scripts/profile-training"
                    --convert "${training}/cli/velmora-convert"
                    --xml "${training}/cli/velmora-xml"
                    --profile "${VELMORA_PROFILE_DIR}" --work "${training}/work"
    BUILD_BYPRODUCTS "${VELMORA_PROFILE_DIR}/profile.sum"
    USES_TERMINAL_BUILD ON)
  # Code the training never ran is optimised as without counts, not for size; a function
  # changed since the training goes without its counts.
  add_compile_options("-fprofile-use=${VELMORA_PROFILE_DIR}"
                      "-fprofile-prefix-path=${CMAKE_BINARY_DIR}" -fprofile-partial-training
                      -Wno-missing-profile -Wno-coverage-mismatch)
  # The compiler cache cannot see the counts an object was made with: it hashes their digest.
  if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
        "CCACHE_EXTRAFILES=${VELMORA_PROFILE_DIR}/profile.sum" ${CCACHE_PROGRAM})
  endif()
endif()

# Called once every target is defined: nothing of this tree is compiled before the counts
# are written.
function(velmora_wait_for_profile)
  if(NOT TARGET profile-training)
    return()
  endif()
  set(directories "${PROJECT_SOURCE_DIR}")
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_property(type TARGET ${target} PROPERTY TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        add_dependencies(${target} profile-training)
      endif()
    endforeach()
  endwhile()
endfunction()
