#pragma once
// The one way into Asio: Boost 1.74's Asio uses std::exchange without including <utility>
// under C++20, so that header must come first. Include this instead of <boost/asio.hpp>.

// clang-format off
#include <utility>

#include <boost/asio.hpp>
// clang-format on
