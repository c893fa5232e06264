#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

// The one way the core reports a failure: a value or an Error. The code says what kind of
// failure it is, so that the viewer can word it from its user texts and the tool can choose its
// exit status; the detail names what failed (a path, a box, a field) for logs and messages.
// Exceptions stay inside the few files that wrap a throwing library.

enum class ErrorCode {
    NotFound,        // a file or folder that is not there
    NotReadable,     // there, but it cannot be opened or read (rights, a device, a link loop)
    NotRegularFile,  // a folder, device or pipe where a file is wanted
    Damaged,         // a file whose contents break its format (cut short, impossible sizes)
    Unsupported,     // a valid file this code does not handle (a layout, a version, a codec)
    Mismatch,        // files that cannot go together (recordings whose tracks differ)
    TooLarge,        // beyond what the format or the viewer can hold
    InvalidArgument,
    WriteFailed,  // the output could not be written (rights, a read-only medium)
    NoSpace,      // the medium is full
    Exists,       // the output is there already and is never replaced
    Cancelled,    // the user (or a signal) stopped the work
    Busy,         // another program holds it (a database another writer has locked)
};

struct Error {
    ErrorCode code;
    std::string detail;

    bool operator==(const Error&) const = default;
};

// A value of T, or the Error that kept it from being made.
template <typename T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & {
        assert(has_value());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(has_value());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(has_value());
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const {
        assert(!has_value());
        return std::get<1>(state_);
    }

private:
    std::variant<T, Error> state_;
};

// Success without a value, or an Error.
template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Error error) : error_(std::move(error)) {}

    bool has_value() const { return !error_.has_value(); }
    explicit operator bool() const { return has_value(); }
    const Error& error() const {
        assert(error_.has_value());
        return *error_;
    }

private:
    std::optional<Error> error_;
};
