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

    std::string ToString() const;
};

using ContentErrors = std::vector<ContentError>;

} // namespace kast
