# The release this build makes, from the newest entry of packaging/changelog: its version must
# be the project's version (bump both together), and its date and signer give the AppStream
# release date and the package's maintainer. Sets KORVANE_RELEASE_DATE (YYYY-MM-DD) and
# KORVANE_MAINTAINER ("Name <address>").
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
string(REGEX MATCH "^korvane-viewer \\(([^)]+)\\)" _ "${changelog_head}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/changelog's newest entry is \"${CMAKE_MATCH_1}\", the project "
                        "is ${PROJECT_VERSION}: add an entry for this version")
endif()

file(STRINGS ${changelog} changelog_signature REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX MATCH "^ -- (.+>)  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) "
       _ "${changelog_signature}")
if(NOT CMAKE_MATCH_4)
    message(FATAL_ERROR "packaging/changelog: no signature line after the newest entry")
endif()
set(KORVANE_MAINTAINER "${CMAKE_MATCH_1}")
set(day "0${CMAKE_MATCH_2}")
set(year "${CMAKE_MATCH_4}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_3} month)
math(EXPR month "${month} + 101")  # 101..112: the month with a leading zero after the "1"
string(SUBSTRING ${month} 1 2 month)
string(LENGTH ${day} day_length)
math(EXPR day_start "${day_length} - 2")
string(SUBSTRING ${day} ${day_start} 2 day)
set(KORVANE_RELEASE_DATE "${year}-${month}-${day}")
