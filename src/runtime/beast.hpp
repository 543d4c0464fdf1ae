#pragma once
// Beast through the Asio wrapper, so that <utility> always comes first (see asio.hpp).

// clang-format off
#include "runtime/asio.hpp"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
// clang-format on
