// A callable that keeps its captures in place: up to kInline bytes live inside the object, larger
// ones in a block of the block pool, so making the callbacks of actions and timers during play
// costs no heap allocation. Move-only; calling an empty one is a fault (test it first).
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/BlockPool.h"

namespace engine {

template <typename Signature>
class Function;

template <typename R, typename... Args>
class Function<R(Args...)> {
  public:
    static constexpr size_t kInline = 48;

    Function() noexcept = default;
    Function(std::nullptr_t) noexcept {}  // NOLINT: implicit, as for std::function

    template <typename F, typename D = std::decay_t<F>,
              typename = std::enable_if_t<!std::is_same_v<D, Function> &&
                                          std::is_invocable_r_v<R, D&, Args...>>>
    Function(F&& f) {  // NOLINT: implicit, so that lambdas convert where a callback is asked for
        if constexpr (std::is_pointer_v<D> || IsStdFunction<D>::value) {
            if (!f) return;
        }
        if constexpr (kFitsInline<D>) {
            ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
            ops_ = &kInlineOps<D>;
        } else {
            static_assert(alignof(D) <= BlockPool::kGrain, "the pool aligns blocks to kGrain");
            void* block = BlockPool::allocate(sizeof(D));
            try {
                ::new (block) D(std::forward<F>(f));
            } catch (...) {
                BlockPool::deallocate(block, sizeof(D));
                throw;
            }
            *reinterpret_cast<void**>(storage_) = block;
            ops_ = &kPooledOps<D>;
        }
    }

    Function(Function&& other) noexcept { take(other); }
    Function& operator=(Function&& other) noexcept {
        if (this != &other) {
            reset();
            take(other);
        }
        return *this;
    }
    Function& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;
    ~Function() { reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }

    R operator()(Args... args) const {
        return ops_->call(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
    }

    // Destroys the callable (and what it captured); the function is empty after.
    void reset() noexcept {
        if (ops_) ops_->destroy(storage_);
        ops_ = nullptr;
    }

  private:
    template <typename T>
    struct IsStdFunction : std::false_type {};
    template <typename S>
    struct IsStdFunction<std::function<S>> : std::true_type {};

    template <typename D>
    static constexpr bool kFitsInline =
        sizeof(D) <= kInline &&
        alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;

    struct Ops {
        R (*call)(unsigned char* storage, Args&&... args);
        // Moves the callable from one storage to an empty one, leaving the first empty.
        void (*move)(unsigned char* from, unsigned char* to) noexcept;
        void (*destroy)(unsigned char* storage) noexcept;
    };

    template <typename D>
    static D* inlined(unsigned char* storage) {
        return std::launder(reinterpret_cast<D*>(storage));
    }
    template <typename D>
    static D* pooled(unsigned char* storage) {
        return static_cast<D*>(*reinterpret_cast<void**>(storage));
    }

    template <typename D>
    static constexpr Ops kInlineOps{
        [](unsigned char* s, Args&&... args) -> R {
            return std::invoke(*inlined<D>(s), std::forward<Args>(args)...);
        },
        [](unsigned char* from, unsigned char* to) noexcept {
            ::new (static_cast<void*>(to)) D(std::move(*inlined<D>(from)));
            inlined<D>(from)->~D();
        },
        [](unsigned char* s) noexcept { inlined<D>(s)->~D(); }};

    template <typename D>
    static constexpr Ops kPooledOps{
        [](unsigned char* s, Args&&... args) -> R {
            return std::invoke(*pooled<D>(s), std::forward<Args>(args)...);
        },
        [](unsigned char* from, unsigned char* to) noexcept {
            *reinterpret_cast<void**>(to) = *reinterpret_cast<void**>(from);
        },
        [](unsigned char* s) noexcept {
            D* callable = pooled<D>(s);
            callable->~D();
            BlockPool::deallocate(callable, sizeof(D));
        }};

    void take(Function& other) noexcept {
        if (!other.ops_) return;
        other.ops_->move(other.storage_, storage_);
        ops_ = other.ops_;
        other.ops_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char storage_[kInline];
    const Ops* ops_ = nullptr;
};

}  // namespace engine
