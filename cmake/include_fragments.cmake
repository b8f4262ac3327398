# Puts the shared fragments into one page: every "<!--include NAME-->" line
# becomes the text of the file NAME beside the page. The pages keep one head
# and one palette between them and still ship as whole documents.
#   cmake -DINPUT=page.html -DOUTPUT=built/page.html -P include_fragments.cmake
file(READ "${INPUT}" text)
get_filename_component(folder "${INPUT}" DIRECTORY)
string(REGEX MATCHALL "<!--include [^>]*-->" markers "${text}")
foreach(marker IN LISTS markers)
  string(REGEX REPLACE "^<!--include (.*)-->$" "\\1" name "${marker}")
  file(READ "${folder}/${name}" fragment)
  # The marker's own line break ends the fragment's last line.
  string(REGEX REPLACE "\n$" "" fragment "${fragment}")
  string(REPLACE "${marker}" "${fragment}" text "${text}")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
