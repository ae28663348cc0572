#pragma once

#include <string>
#include <vector>

namespace kast {

// One fault in a content file: where it is (file, object, field) and what is wrong.
struct ContentError {
    std::string file;
    std::string object; // path of names from the template's root, with the id when it has one
    std::string field;  // "Component.field", or an object key such as "position"
    std::string message;

    // How a message begins when reading met an exception the checks did not foresee: the fault
    // is the reader's, and the fuzz targets stop on it.
    static constexpr const char* kInternalFault = "an internal fault while reading: ";

    std::string ToString() const;
};

using ContentErrors = std::vector<ContentError>;

} // namespace kast
