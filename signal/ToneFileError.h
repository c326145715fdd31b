#pragma once

#include <stdexcept>

namespace tone {

// A tone file could not be written; what() is UTF-8 text for the error box.
class ToneFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tone
