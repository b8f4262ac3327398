/*
 * Builds response heads as plain strings; nothing is sent from here. response_head joins the
 * status line, with its text from reason_phrase, to the caller's fields, and error_response puts a
 * small text body behind such a head.
 */
#include "zv_core/server/http_response.hpp"

#include <chrono>

#include "zv_core/server/http_util.hpp"

namespace zv_core::detail {

std::string_view reason_phrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 302: return "Found";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 409: return "Conflict";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Content Too Large";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 421: return "Misdirected Request";
        case 423: return "Locked";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 507: return "Insufficient Storage";
        default: return "Unknown";
    }
}

// Names and values are copied in unchanged, so a caller must keep CR and LF out of them: either
// would end the header early. Date is the moment of this call, so a head should be built when it
// is needed.
std::string response_head(int status, const std::vector<std::pair<std::string, std::string>>& fields,
                          bool closing) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason_phrase(status)) +
                       "\r\nServer: Zenvel/1\r\nDate: " + http_date(std::chrono::system_clock::now()) + "\r\n";
    for (const auto& [name, value] : fields) head += name + ": " + value + "\r\n";
    if (closing) head += "Connection: close\r\n";
    head += "\r\n";
    return head;
}

// The body repeats the status line's text, so 400 gives "400 Bad Request" with a Content-Length of
// 15. The head announces that the connection closes; closing it is left to the caller.
std::string error_response(int status) {
    const std::string body = std::to_string(status) + " " + std::string(reason_phrase(status));
    return response_head(status,
                         {{"Content-Type", "text/plain; charset=utf-8"},
                          {"Content-Length", std::to_string(body.size())}},
                         true) +
           body;
}

}  // namespace zv_core::detail
