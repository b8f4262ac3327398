#include "zv_core/server/server_events.hpp"

namespace zv_core {

namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

}  // namespace

std::string_view event_kind(const ServerEvent& event) {
    return std::visit(Overloaded{
                          [](const VisitEvent&) { return std::string_view("visit"); },
                          [](const UploadEvent&) { return std::string_view("up"); },
                          [](const DownloadEvent&) { return std::string_view("down"); },
                          [](const DeleteEvent&) { return std::string_view("del"); },
                          [](const ErrorEvent&) { return std::string_view("err"); },
                          [](const LockoutEvent&) { return std::string_view("lockout"); },
                          [](const TextEvent&) { return std::string_view("text"); },
                      },
                      event);
}

nlohmann::ordered_json event_fields(const ServerEvent& event) {
    using json = nlohmann::ordered_json;
    return std::visit(Overloaded{
                          [](const VisitEvent& e) { return json{{"ip", e.ip}, {"ua", e.ua}}; },
                          [](const UploadEvent& e) {
                              return json{{"ip", e.ip}, {"name", e.name}, {"size", e.size}, {"renamed", e.renamed}};
                          },
                          [](const DownloadEvent& e) { return json{{"ip", e.ip}, {"name", e.name}, {"size", e.size}}; },
                          [](const DeleteEvent& e) { return json{{"ip", e.ip}, {"name", e.name}}; },
                          [](const ErrorEvent& e) { return json{{"ip", e.ip}, {"msg", e.msg}}; },
                          [](const LockoutEvent& e) {
                              return json{{"ip", e.ip}, {"seconds", e.seconds}, {"foreign", e.foreign}};
                          },
                          [](const TextEvent& e) { return json{{"ip", e.ip}, {"text", e.text}}; },
                      },
                      event);
}

}  // namespace zv_core
