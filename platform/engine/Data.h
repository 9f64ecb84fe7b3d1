#pragma once
// A buffer of bytes read from a file, a zip member or the network.
// isNull() tells "nothing was read" (missing file or member) from "an empty file".
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class Data {
public:
    Data() = default;
    explicit Data(std::vector<unsigned char> bytes) : _bytes(std::move(bytes)), _null(false) {}
    Data(const unsigned char* bytes, size_t size) : _bytes(bytes, bytes + size), _null(false) {}

    const unsigned char* getBytes() const { return _bytes.data(); }
    unsigned char* getBytes() { return _bytes.data(); }
    size_t getSize() const { return _bytes.size(); }
    bool isNull() const { return _null; }
    bool isEmpty() const { return _bytes.empty(); }

    const std::vector<unsigned char>& bytes() const { return _bytes; }
    std::vector<unsigned char>& bytes() { return _bytes; }
    std::string asString() const { return std::string(_bytes.begin(), _bytes.end()); }

    void clear() { _bytes.clear(); _null = true; }

private:
    std::vector<unsigned char> _bytes;
    bool _null = true;
};

}  // namespace engine
