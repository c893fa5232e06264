#pragma once

// Builds one visitor out of several lambdas, for std::visit:
//   std::visit(Overloaded{[](const A&) {...}, [](const B&) {...}, [](const auto&) {}}, value);
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
