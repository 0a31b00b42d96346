# shop_library(<name> DIR <folder> LINK <targets...>)
# Every library globs its own folder (not sub-folders), so adding a unit needs no
# CMake edit. The link graph is the layering: a logic library never sees QtWidgets.
function(shop_library name)
    cmake_parse_arguments(ARG "" "DIR" "LINK" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS
        ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
    if(NOT srcs)
        # An empty subsystem still gets a target so the link graph is stable.
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(WRITE ${stub} "// no units yet\n")
        set(srcs ${stub})
    endif()
    # A generated unit naming the folder's files: when a file is added, this unit
    # changes, which makes moc look at the folder again in an existing build.
    string(REPLACE ";" "\n// " listing "${srcs}")
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_units.cpp
        CONTENT "// ${listing}\n" @ONLY)
    list(APPEND srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_units.cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()
