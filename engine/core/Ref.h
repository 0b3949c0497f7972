// Intrusive reference counting: Ref, the owning pointer RefPtr<T>, and the autorelease pool that
// releases create()d objects after the frame unless something retained them.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/BlockPool.h"

namespace engine {

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refCount_; }
    void release() {
        assert(refCount_ > 0);
        if (--refCount_ == 0) delete this;
    }
    // Hands one reference to the current autorelease pool; returns this.
    Ref* autorelease();
    uint32_t referenceCount() const { return refCount_; }

    // Objects come from the block pool: the sprites, actions and animations play makes and
    // drops all the time reuse the memory of those released before them.
    static void* operator new(size_t size) { return BlockPool::allocate(size); }
    static void operator delete(void* block, size_t size) noexcept {
        BlockPool::deallocate(block, size);
    }

  protected:
    Ref() = default;
    virtual ~Ref();

  private:
    uint32_t refCount_ = 1;
};

// Allocates a T, runs its init(args...) and hands it to the autorelease pool; nullptr when init
// fails. This is what every create() in the engine and the game does.
template <typename T, typename... Args>
T* makeAutoreleased(Args&&... args) {
    T* obj = new T();
    if (!obj->init(std::forward<Args>(args)...)) {
        obj->release();
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

template <typename T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit by design, like a raw pointer
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <typename U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = p_;
            p_ = o.p_;
            o.p_ = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }
    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = p_;
        p_ = p;
        if (old) old->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const T* p) const { return p_ == p; }

  private:
    T* p_ = nullptr;
};

class AutoreleasePool {
  public:
    static AutoreleasePool& instance();
    void add(Ref* obj) { objects_.push_back(obj); }
    // Releases everything handed over since the last drain (objects autoreleased while draining
    // are released in the same drain).
    void drain();
    bool contains(const Ref* obj) const;
    size_t size() const { return objects_.size(); }

  private:
    AutoreleasePool() { objects_.reserve(1024); }
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;
};

}  // namespace engine
