#pragma once
// Reference counting: objects start with one reference owned by their creator;
// autorelease hands that reference to the pool, which the director drains once per frame.
#include <cstddef>
#include <vector>

namespace engine {

class Ref {
public:
    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    // Number of Ref objects alive in the process (leak checks in tests).
    static long liveCount();

    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

protected:
    Ref();

public:
    virtual ~Ref();

private:
    unsigned int _referenceCount = 1;
};

class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object);
    // Releases every object handed over since the last clear (objects added while clearing are kept for the next).
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
    bool _clearing = false;
};

// Retains on construction, releases on destruction: for code that owns a Ref for a scope.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) { if (_p) _p->retain(); }
    RefPtr(const RefPtr& o) : _p(o._p) { if (_p) _p->retain(); }
    RefPtr(RefPtr&& o) noexcept : _p(o._p) { o._p = nullptr; }
    ~RefPtr() { if (_p) _p->release(); }
    RefPtr& operator=(const RefPtr& o) { reset(o._p); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept { if (this != &o) { if (_p) _p->release(); _p = o._p; o._p = nullptr; } return *this; }
    RefPtr& operator=(T* p) { reset(p); return *this; }
    void reset(T* p = nullptr) { if (p) p->retain(); if (_p) _p->release(); _p = p; }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    bool operator==(const T* p) const { return _p == p; }

private:
    T* _p = nullptr;
};

}  // namespace engine
