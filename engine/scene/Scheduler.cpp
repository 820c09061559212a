/*
 * Runs coroutines and calls by method name for components, from two lists kept in one shared
 * State. A started coroutine runs at once up to its first wait; later RunDue or RunEndOfFrame
 * resumes it, and a finished child wakes the parent that awaited it. Resumed code may start or
 * stop entries, so the lists can grow in the middle of a pass, and entries are found again by
 * index after a resume. Stopped entries are flagged dead, and compact erases them once no pass is
 * running.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

// One coroutine. The entry owns the coroutine frame, and an empty handle means the frame has been
// destroyed.
struct CoEntry {
    CoroutineId id = 0;
    Ref<Component> owner;
    const Component* ownerRaw = nullptr;  // for matching after the owner is gone
    Routine::Handle handle;
    uint64_t waitFrame = 0;  // frame in which it last suspended
    bool running = false;
    bool dead = false;
};

struct InvokeEntry {
    Ref<Component> owner;
    const Component* ownerRaw = nullptr;
    std::string method;
    double due = 0;
    // Seconds between calls; zero or less means a single call.
    float repeat = -1;
    uint64_t frame = 0;
    bool dead = false;
};

struct State {
    std::vector<CoEntry> coroutines;
    std::vector<InvokeEntry> invokes;
    // Ids start at 1 because Start returns 0 for a refused sequence.
    CoroutineId nextId = 1;
    int depth = 0;  // >0 while a pass iterates the lists
};

State& st() {
    static State s;
    return s;
}

// The component whose routine is running; nested co_await of a Routine starts children for it.
Component* g_current = nullptr;

// A coroutine may stop itself, and destroying a frame that is executing is undefined behaviour. A
// running entry is therefore only flagged, and the code that resumed it destroys the frame when
// control comes back.
void killEntry(CoEntry& e) {
    if (e.dead) return;
    e.dead = true;
    if (!e.running && e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
}

// Erasing shifts the indices held by passes and resumes, so it waits until the outermost one has
// ended.
void compact() {
    if (st().depth > 0) return;
    std::erase_if(st().coroutines, [](const CoEntry& e) { return e.dead; });
    std::erase_if(st().invokes, [](const InvokeEntry& e) { return e.dead; });
}

size_t findByHandle(Routine::Handle h) {
    auto& cs = st().coroutines;
    for (size_t i = 0; i < cs.size(); ++i)
        if (cs[i].handle == h && !cs[i].dead) return i;
    return static_cast<size_t>(-1);
}

// Declared early because the two functions call each other: a woken parent may finish as well and
// wake its own parent.
void resumeEntry(size_t index);

// After a routine finished: free it and wake the parent that awaited it.
void finishEntry(size_t index) {
    auto& e = st().coroutines[index];
    // The promise lives inside the frame, so the parent is read before the destroy.
    Routine::Handle parent = e.handle.promise().parent;
    e.handle.destroy();
    e.handle = {};
    e.dead = true;
    if (parent) {
        size_t p = findByHandle(parent);
        if (p != static_cast<size_t>(-1)) {
            parent.promise().wait = WaitKind::None;
            parent.promise().child = {};
            resumeEntry(p);
        }
    }
}

// Runs one entry up to its next wait or its end. If the owner is gone, the frame is destroyed
// without running again.
void resumeEntry(size_t index) {
    auto& cs = st().coroutines;
    if (cs[index].dead || !cs[index].handle) return;
    Component* owner = cs[index].owner.get();
    if (!owner) {
        killEntry(cs[index]);
        return;
    }
    Routine::Handle h = cs[index].handle;
    // Cleared first, so that what is found here afterwards was set by the wait the routine reached
    // in this run.
    h.promise().wait = WaitKind::None;
    cs[index].running = true;
    // Resumes nest when a routine starts another one, so the outer owner is put back afterwards.
    Component* saved = g_current;
    g_current = owner;
    ++st().depth;
    h.resume();
    --st().depth;
    g_current = saved;
    // The vector may have grown while it ran: index again.
    CoEntry& e = st().coroutines[index];
    e.running = false;
    e.waitFrame = Time::frameCount();
    if (e.dead) {  // stopped while it ran
        if (e.handle) e.handle.destroy();
        e.handle = {};
        return;
    }
    if (h.promise().finished) finishEntry(index);
}

// Appends at the end, which lets callers take size() - 1 as the new entry's index.
CoroutineId addEntry(Component* owner, Routine::Handle h) {
    CoEntry e;
    e.id = st().nextId++;
    e.owner = owner;
    e.ownerRaw = owner;
    e.handle = h;
    e.waitFrame = Time::frameCount();
    st().coroutines.push_back(e);
    return e.id;
}

}  // namespace

// At game time 12 with seconds = 1.5 the wake time is 13.5; RunDue resumes the routine in the
// first later frame that reaches it.
void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::GameSeconds;
    h.promise().wakeTime = Time::time() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::RealSeconds;
    h.promise().wakeTime = Time::unscaledTime() + seconds;
}

// Takes over the child's frame and gives it an entry of its own under the running component, so
// stopping that component's coroutines stops the child too.
Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& r) {
    Handle child = r.Release();
    if (!child) return ChildAwaiter{{}};
    if (!g_current) {
        Diag::Error("a nested timed sequence was awaited outside a running sequence; it was dropped");
        child.destroy();
        return ChildAwaiter{{}};
    }
    // Run the child at once, like any started sequence; if it finishes right away the parent
    // goes on without waiting.
    child.promise().parent = {};
    addEntry(g_current, child);
    size_t index = st().coroutines.size() - 1;
    auto& cs = st().coroutines;
    // Makes a stop during this first run flag the child only; its frame is then destroyed below.
    cs[index].running = true;
    Component* saved = g_current;
    ++st().depth;
    child.resume();
    --st().depth;
    g_current = saved;
    CoEntry& e = st().coroutines[index];
    e.running = false;
    e.waitFrame = Time::frameCount();
    if (e.dead || child.promise().finished) {
        e.dead = true;
        e.handle = {};
        child.destroy();
        return ChildAwaiter{{}};
    }
    return ChildAwaiter{child};
}

// Takes ownership of the routine and destroys it when refused. The sequence may already have
// finished when its id is returned.
CoroutineId Scheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy() || owner->life().destroyed) {
        Diag::Error("StartCoroutine on '" + (owner && owner->gameObject() ? owner->gameObject()->name() : std::string("?")) +
                    "': the object is inactive, so the sequence does not run");
        h.destroy();
        return 0;
    }
    CoroutineId id = addEntry(owner, h);
    resumeEntry(st().coroutines.size() - 1);
    compact();
    return id;
}

// Both id and owner must match, so a component cannot stop another's sequence with a stray id.
void Scheduler::Stop(Component* owner, CoroutineId id) {
    for (auto& e : st().coroutines)
        if (e.id == id && e.ownerRaw == owner) killEntry(e);
    compact();
}

void Scheduler::StopCoroutines(Component* owner) {
    for (auto& e : st().coroutines)
        if (e.ownerRaw == owner) killEntry(e);
    compact();
}

void Scheduler::StopAll(Component* owner) {
    StopCoroutines(owner);
    for (auto& e : st().invokes)
        if (e.ownerRaw == owner) e.dead = true;
    compact();
}

void Scheduler::Invoke(Component* owner, const std::string& method, float delay, float repeatRate) {
    if (!owner) return;
    // The name is checked when scheduling, so a misspelt one is reported here and not when the
    // call falls due.
    if (!owner->type() || !owner->type()->FindMethod(method)) {
        Diag::Error("object '" + owner->gameObject()->transform()->Path() + "', component '" +
                    (owner->type() ? owner->type()->name : std::string("?")) + "': cannot schedule '" + method +
                    "': no operation of that name");
        return;
    }
    if (repeatRate == 0.f) {
        // A zero rate would run every frame forever; treat as a single call, as designed data expects.
        repeatRate = -1.f;
    }
    InvokeEntry e;
    e.owner = owner;
    e.ownerRaw = owner;
    e.method = method;
    // A negative delay counts as 0. At time 10, a delay of 2 and a rate of 0.5 give calls due at
    // 12, 12.5, 13 and so on.
    e.due = Time::time() + std::max(0.f, delay);
    e.repeat = repeatRate;
    e.frame = Time::frameCount();
    st().invokes.push_back(std::move(e));
}

bool Scheduler::IsInvoking(const Component* owner, const std::string& method) {
    for (auto& e : st().invokes)
        if (!e.dead && e.ownerRaw == owner && (method.empty() || e.method == method) && e.owner) return true;
    return false;
}

void Scheduler::CancelInvoke(Component* owner, const std::string& method) {
    for (auto& e : st().invokes)
        if (e.ownerRaw == owner && (method.empty() || e.method == method)) e.dead = true;
    compact();
}

void Scheduler::RunDue() {
    uint64_t frame = Time::frameCount();
    double now = Time::time();
    double realNow = Time::unscaledTime();
    ++st().depth;
    // The count is fixed up front, so entries added during the pass wait for a later one.
    size_t n = st().coroutines.size();
    for (size_t i = 0; i < n; ++i) {
        CoEntry& e = st().coroutines[i];
        // A sequence that suspended in this frame is not resumed before the next, even if its wait
        // was zero seconds.
        if (e.dead || e.running || !e.handle || e.waitFrame >= frame) continue;
        if (!e.owner) {
            killEntry(e);
            continue;
        }
        auto& p = e.handle.promise();
        bool due = false;
        // Other kinds of wait are not ended here: the end of the frame has its own pass, and an
        // awaited child wakes its parent.
        switch (p.wait) {
            case WaitKind::NextFrame: due = true; break;
            case WaitKind::GameSeconds: due = now >= p.wakeTime; break;
            case WaitKind::RealSeconds: due = realNow >= p.wakeTime; break;
            default: break;
        }
        if (due) resumeEntry(i);
    }
    n = st().invokes.size();
    for (size_t i = 0; i < n; ++i) {
        InvokeEntry& e = st().invokes[i];
        if (e.dead || e.frame >= frame || now < e.due) continue;
        Component* owner = e.owner.get();
        if (!owner) {
            e.dead = true;
            continue;
        }
        // Copied because the called method may schedule more calls and move the entry; for the
        // same reason the entry is updated before the call.
        std::string method = e.method;
        // Adding to the due time, not to now, avoids drift. With due 1, rate 0.5 and now 2.2 there
        // is one call in this pass and due becomes 1.5, so missed calls are caught up one per
        // pass.
        if (e.repeat > 0) e.due += e.repeat;
        else e.dead = true;
        InvokeMethod(owner, method);
    }
    --st().depth;
    compact();
}

// There is no frame check here, so a sequence that began this wait during the current frame
// resumes in that same frame.
void Scheduler::RunEndOfFrame() {
    ++st().depth;
    size_t n = st().coroutines.size();
    for (size_t i = 0; i < n; ++i) {
        CoEntry& e = st().coroutines[i];
        if (e.dead || e.running || !e.handle) continue;
        if (e.handle.promise().wait != WaitKind::EndOfFrame) continue;
        resumeEntry(i);
    }
    --st().depth;
    compact();
}

size_t Scheduler::activeCoroutineCount() {
    size_t n = 0;
    for (auto& e : st().coroutines) n += !e.dead;
    return n;
}

size_t Scheduler::scheduledInvokeCount() {
    size_t n = 0;
    for (auto& e : st().invokes) n += !e.dead;
    return n;
}

// The id counter is kept, so ids handed out before are not given to new sequences.
void Scheduler::Clear() {
    for (auto& e : st().coroutines) killEntry(e);
    st().invokes.clear();
    compact();
}

}  // namespace engine
