# Turns one text file into a C++ source that holds its bytes unchanged, so
# the pages ship inside the binary exactly as the build put them together.
#   cmake -DINPUT=page.html -DOUTPUT=page.cpp -DSYMBOL=PAGE -P embed_text.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${INPUT}.
#include \"zv_page/pages.hpp\"

namespace zv_page {
namespace {
constexpr char ${SYMBOL}_bytes[] = {
    ${bytes}'\\0'};
}  // namespace
const std::string_view ${SYMBOL}{${SYMBOL}_bytes, ${byte_count}};
}  // namespace zv_page
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
