# The release this tree builds. Its version is project(VERSION); the top
# entry of NEWS must be that version's, and its date is the release date of
# the metainfo, the manual page and the Debian changelog.
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseNews.cmake)

file(STRINGS ${PROJECT_SOURCE_DIR}/NEWS growth_news_heading LIMIT_COUNT 1)
if(NOT growth_news_heading MATCHES "${GROWTH_NEWS_HEADING}")
  message(FATAL_ERROR "NEWS must begin with \"growth <version> (<yyyy-mm-dd>)\", not \"${growth_news_heading}\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "NEWS begins with version ${CMAKE_MATCH_1}, but the project is ${PROJECT_VERSION}: "
                      "add this release's entry to NEWS")
endif()
set(GROWTH_RELEASE_DATE "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
growth_epoch_of_day(GROWTH_RELEASE_EPOCH ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
