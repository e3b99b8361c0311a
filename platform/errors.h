#pragma once

#include <stdexcept>

// Raised when an object that must exist does not (a window the platform failed
// to create, unreachable resources). Nothing in the program catches it; it ends
// in the unhandled-exception report of main().
class NilObjectException : public std::runtime_error {
public:
    explicit NilObjectException(const char *what) : std::runtime_error(what) {}
};
