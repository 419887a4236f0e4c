#pragma once
#include <QObject>

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Long operations are coroutines that return TTask<T>: they read as one sequence of steps,
// and every wait is a co_await that hands the thread back to the event loop, so nothing in
// the core ever runs an event loop of its own. A task does nothing until it is awaited or
// given to a job (TJob::Start); a task is destroyed with whatever awaits it, so dropping a
// job cancels every step below it (their locals, child processes included, go with them).
//
//     TTask<bool> TFoo::Fetch()
//     {
//         Thread.Start();
//         if (!co_await TSuspendWhile([this] { return Thread.IsRunning(); }, &Abort))
//             co_return false;
//         co_return Thread.ErrorMsg().isEmpty();
//     }
//
// Coroutines take their parameters by value: a reference parameter may be gone by the
// time the coroutine resumes. A predicate written inside a co_await captures only by
// reference, `this` or plain values (pointers, numbers): GCC 12 destroys a capture that
// has a destructor of its own (a shared_ptr, a QString) twice when the lambda is made
// inside the co_await expression. Make such a predicate a named local before the co_await.
// A co_await inside ?: is not used either (GCC 12 miscompiles it).

template <typename T>
class TTask;

namespace TaskDetail {

struct TPromiseBase
{
    std::coroutine_handle<> Continuation;
    std::exception_ptr Error;

    struct TFinal
    {
        bool await_ready() noexcept { return false; }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept
        {
            const std::coroutine_handle<> next = h.promise().Continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };

    std::suspend_always initial_suspend() noexcept { return {}; }
    TFinal final_suspend() noexcept { return {}; }
    void unhandled_exception() { Error = std::current_exception(); }
};

template <typename T>
struct TPromise : TPromiseBase
{
    std::optional<T> Value;
    TTask<T> get_return_object();
    void return_value(T value) { Value = std::move(value); }
    T Take()
    {
        if (Error)
            std::rethrow_exception(Error);
        return std::move(*Value);
    }
};

template <>
struct TPromise<void> : TPromiseBase
{
    TTask<void> get_return_object();
    void return_void() {}
    void Take()
    {
        if (Error)
            std::rethrow_exception(Error);
    }
};

} // namespace TaskDetail

template <typename T = void>
class [[nodiscard]] TTask
{
public:
    using promise_type = TaskDetail::TPromise<T>;
    using THandle = std::coroutine_handle<promise_type>;

    TTask() = default;
    explicit TTask(THandle h) : FHandle(h) {}
    TTask(TTask &&other) noexcept : FHandle(std::exchange(other.FHandle, {})) {}
    TTask &operator=(TTask &&other) noexcept
    {
        if (this != &other) {
            if (FHandle)
                FHandle.destroy();
            FHandle = std::exchange(other.FHandle, {});
        }
        return *this;
    }
    TTask(const TTask &) = delete;
    TTask &operator=(const TTask &) = delete;
    ~TTask()
    {
        if (FHandle)
            FHandle.destroy();
    }

    bool IsValid() const { return bool(FHandle); }
    bool IsDone() const { return FHandle && FHandle.done(); }

    // Awaiting runs the task; the awaiting coroutine resumes when it has ended.
    bool await_ready() const noexcept { return !FHandle || FHandle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        FHandle.promise().Continuation = awaiting;
        return FHandle;
    }
    T await_resume() { return FHandle.promise().Take(); }

    // Runs the task from a plain function; Ended runs once it has ended (at once when it ends
    // without waiting).
    void Run() { FHandle.resume(); }
    // The result of a task that has ended.
    T Result() { return FHandle.promise().Take(); }

private:
    THandle FHandle;
};

namespace TaskDetail {
template <typename T>
TTask<T> TPromise<T>::get_return_object()
{
    return TTask<T>(std::coroutine_handle<TPromise<T>>::from_promise(*this));
}
inline TTask<void> TPromise<void>::get_return_object()
{
    return TTask<void>(std::coroutine_handle<TPromise<void>>::from_promise(*this));
}
} // namespace TaskDetail

// Resumes the awaiting coroutine once Running answers false (the await gives true) or the
// abort flag is set (false). Running is asked on every turn of the event loop's wait, at
// least every PollMs; nothing waits when it answers false at once.
class TSuspendWhile
{
public:
    explicit TSuspendWhile(std::function<bool()> running, const std::atomic<bool> *abortFlag = nullptr, int pollMs = 10);
    ~TSuspendWhile();
    TSuspendWhile(const TSuspendWhile &) = delete;
    TSuspendWhile &operator=(const TSuspendWhile &) = delete;

    bool await_ready();
    void await_suspend(std::coroutine_handle<> h);
    bool await_resume() const { return FCompleted; }

    // Whether it should resume now; sets the outcome when it should.
    bool Ready();
    std::coroutine_handle<> Handle() const { return FHandle; }
    int PollMs() const { return FPollMs; }

private:
    std::function<bool()> FRunning;
    const std::atomic<bool> *FAbortFlag;
    int FPollMs;
    bool FCompleted = true;
    bool FRegistered = false;
    std::coroutine_handle<> FHandle;
};

// Resumes the awaiting coroutine after Ms milliseconds (false when the abort flag ended the
// pause first).
TSuspendWhile TPause(int ms, const std::atomic<bool> *abortFlag = nullptr);

// One long operation of the program: a task started on the event loop that ends once.
// Finished is always emitted from the event loop, never from within Start, so a caller may
// connect after starting. Destroying the job cancels the task.
class TJob : public QObject
{
    Q_OBJECT
public:
    explicit TJob(QObject *parent = nullptr) : QObject(parent) {}
    ~TJob() override;

    bool IsRunning() const { return FRunning; }
    bool IsFinished() const { return FFinished; }

Q_SIGNALS:
    void Finished();

protected:
    void StartTask(TTask<void> task);

private:
    TTask<void> Drive(TTask<void> task);
    TTask<void> FDriver;
    bool FRunning = false;
    bool FFinished = false;
};

// A job whose task gives a value, kept for whoever connected to Finished.
template <typename T>
class TResultJob : public TJob
{
public:
    explicit TResultJob(QObject *parent = nullptr) : TJob(parent) {}
    // Starts the task; its value is Result() once Finished was emitted.
    void Start(TTask<T> task) { StartTask(Keep(std::move(task))); }
    const T &Result() const { return *FResult; }
    bool HasResult() const { return FResult.has_value(); }

private:
    TTask<void> Keep(TTask<T> task) { FResult = co_await task; }
    std::optional<T> FResult;
};

// A job for a task without a value.
class TVoidJob : public TJob
{
public:
    explicit TVoidJob(QObject *parent = nullptr) : TJob(parent) {}
    void Start(TTask<void> task) { StartTask(std::move(task)); }
};
