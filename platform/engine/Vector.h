/*
 * Wraps a std::vector of raw pointers and keeps one reference for each stored entry: adding
 * retains and removing releases, so an object stored twice is held twice. Single changes go
 * through methods such as pushBack(), insert() and erase(), and bulk removal through clear(),
 * which the destructor also uses. Lookups answer null or -1 when there is nothing to return.
 * Iteration is const, so entries cannot be overwritten without their counts being kept.
 */
#pragma once
// A vector of reference-counted objects that retains what it holds.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "engine/Ref.h"

namespace engine {

template <typename T>
class Vector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    Vector(std::initializer_list<T> items) { for (T t : items) pushBack(t); }
    explicit Vector(const std::vector<T>& items) { for (T t : items) pushBack(t); }
    // The pointers are copied first, then each gets a reference for this copy, so the two
    // containers can be destroyed in either order.
    Vector(const Vector& o) : _data(o._data) { for (T t : _data) t->retain(); }
    // The references travel with the pointers, so no count changes; clearing the source keeps its
    // destructor from releasing them.
    Vector(Vector&& o) noexcept : _data(std::move(o._data)) { o._data.clear(); }
    ~Vector() { clear(); }
    Vector& operator=(const Vector& o) {
        if (this != &o) {
            // An object held by both sides may have its last reference here, so the new references
            // are taken before the old ones are dropped.
            for (T t : o._data) t->retain();
            clear();
            _data = o._data;
        }
        return *this;
    }
    Vector& operator=(Vector&& o) noexcept {
        if (this != &o) {
            clear();
            _data = std::move(o._data);
            o._data.clear();
        }
        return *this;
    }

    // Null objects are not stored.
    void pushBack(T object) {
        if (!object) return;
        object->retain();
        _data.push_back(object);
    }
    void pushBack(const Vector& other) { for (T t : other._data) pushBack(t); }
    void insert(size_t index, T object) {
        if (!object) return;
        object->retain();
        // An index past the end appends: with 3 entries, index 10 becomes 3.
        _data.insert(_data.begin() + static_cast<long>(std::min(index, _data.size())), object);
    }
    void popBack() {
        if (_data.empty()) return;
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    void erase(size_t index) {
        if (index >= _data.size()) return;
        T t = _data[index];
        // The entry leaves the vector before its release, since a release can destroy the object
        // and run code that looks at this container.
        _data.erase(_data.begin() + static_cast<long>(index));
        t->release();
    }
    // Removes the first occurrence (all of them when removeAll).
    void eraseObject(T object, bool removeAll = false) {
        for (size_t i = 0; i < _data.size();) {
            // After an erase the next entry slides into slot i, so i moves on only when nothing
            // was removed.
            if (_data[i] == object) {
                erase(i);
                if (!removeAll) return;
            } else {
                ++i;
            }
        }
    }
    void replace(size_t index, T object) {
        if (index >= _data.size() || !object) return;
        // Retaining first keeps the object alive when it replaces itself.
        object->retain();
        _data[index]->release();
        _data[index] = object;
    }
    void clear() {
        // Swapping into a local leaves the container already empty while the releases run.
        std::vector<T> old;
        old.swap(_data);
        for (T t : old) t->release();
    }
    void reserve(size_t n) { _data.reserve(n); }

    T at(size_t index) const { return index < _data.size() ? _data[index] : nullptr; }
    T front() const { return _data.empty() ? nullptr : _data.front(); }
    T back() const { return _data.empty() ? nullptr : _data.back(); }
    bool contains(T object) const { return std::find(_data.begin(), _data.end(), object) != _data.end(); }
    long getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : static_cast<long>(it - _data.begin());
    }
    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    const std::vector<T>& data() const { return _data; }

    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }

private:
    std::vector<T> _data;
};

}  // namespace engine
