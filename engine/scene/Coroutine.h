#pragma once
// Timed sequences as C++20 coroutines. A component method returning Routine may co_await:
//   co_await WaitForSeconds(2.f);          // game time (scaled)
//   co_await WaitForSecondsRealtime(1.f);  // real time
//   co_await WaitForEndOfFrame();          // after rendering, before objects are destroyed
//   co_await NextFrame();                  // after the next frame step
//   co_await OtherRoutine();               // until that sequence has finished
// A Routine does nothing until Component::StartCoroutine runs it; it then runs at once up to
// its first wait.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

using CoroutineId = uint64_t;

enum class WaitKind { None, GameSeconds, RealSeconds, EndOfFrame, NextFrame, Child };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double wakeTime = 0;                        // for the two timed waits
        std::coroutine_handle<promise_type> child;  // for WaitKind::Child
        std::coroutine_handle<promise_type> parent;
        bool finished = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        // co_await of a nested Routine: the scheduler runs the child and wakes us when it ends.
        struct ChildAwaiter {
            std::coroutine_handle<promise_type> child;
            bool await_ready() const noexcept { return !child || child.promise().finished; }
            void await_suspend(std::coroutine_handle<promise_type> self) noexcept {
                self.promise().wait = WaitKind::Child;
                self.promise().child = child;
                child.promise().parent = self;
            }
            void await_resume() const noexcept {}
        };
        ChildAwaiter await_transform(Routine&& r);
        template <class Awaitable>
        Awaitable&& await_transform(Awaitable&& a) {
            return std::forward<Awaitable>(a);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // The scheduler takes ownership of the frame.
    Handle Release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

// The awaitables. Each records what it waits for in the promise; the scheduler reads it.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::EndOfFrame; }
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};

}  // namespace engine
