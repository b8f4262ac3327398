#include "zv_core/text/json_text.hpp"

#include "zv_core/text/text.hpp"

namespace zv_core {

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Names are nearly always valid already: copy only the ones that are not.
    const bool as_is = utf8_valid(text);
    const std::string sanitized = as_is ? std::string() : utf8_sanitize(text);
    const std::string_view valid = as_is ? text : std::string_view(sanitized);
    out.push_back('"');
    for (const char c : valid) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[(c >> 4) & 0xF]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

}  // namespace zv_core
