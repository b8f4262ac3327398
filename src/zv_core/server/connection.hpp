#pragma once

#include <memory>

#include <boost/asio/ip/tcp.hpp>

namespace zv_core::detail {

class Server;

// Serves requests on one phone connection, one after another, until it is
// to be closed; then takes it out of the server's set and closes it.
void serve_connection(std::shared_ptr<Server> server, boost::asio::ip::tcp::socket socket);

}  // namespace zv_core::detail
