/*
 * Turns each frame's touches and mouse state into press, drag, release and click calls on
 * interface components. Process reads the pointer source, cancels presses whose controls went
 * away, then steps each pointer through press, moveAndDrag and release, and finally forgets the
 * pointers that are up. A raycast at the press picks the objects that receive the later calls, and
 * a second one at the release decides whether it was a click. Handlers run scene code that may
 * disable or destroy others, so they are held as Refs and checked again right before each call.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/UITraversal.h"

namespace engine {
namespace {

// Every touch by finger id; the left mouse button as pointer -1 unless it already plays a touch.
class InputPointerSource final : public PointerSource {
public:
    void Read(std::vector<PointerState>& out) override {
        out.clear();
        for (const Touch& t : Input::touches()) {
            PointerState s;
            s.id = t.fingerId;
            s.position = t.position;
            const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            s.pressed = t.phase == TouchPhase::Began;
            // A touch that has ended counts as released in this frame and no longer held; a
            // canceled one is also marked canceled, which rules out a click.
            s.held = !ended;
            s.released = ended;
            s.canceled = t.phase == TouchPhase::Canceled;
            out.push_back(s);
        }
        if (!Input::mouseAsTouch()) {
            PointerState m;
            m.id = -1;
            m.position = Input::mousePosition();
            m.pressed = Input::GetMouseButtonDown(0);
            m.held = Input::GetMouseButton(0);
            m.released = Input::GetMouseButtonUp(0);
            out.push_back(m);
        }
    }
};

InputPointerSource& inputSource() {
    static InputPointerSource s;
    return s;
}

// Accepts null, so callers can pass the result of Ref::get() directly.
bool usable(const Component* c) { return c && !c->life().destroyed && c->isActiveAndEnabled(); }

template <class I>
bool hasHandler(const GameObject* go) {
    for (auto& c : go->components())
        if (usable(c.get()) && dynamic_cast<I*>(c.get())) return true;
    return false;
}

// The object itself or its nearest parent with an enabled handler of the kind.
template <class I>
GameObject* handlerObject(GameObject* from) {
    for (GameObject* go = from; go; go = go->ParentObject())
        if (hasHandler<I>(go)) return go;
    return nullptr;
}

// A null object gives an empty list; press relies on this when nothing under the pointer takes
// drags.
template <class I>
std::vector<Ref<Component>> handlersOn(const GameObject* go) {
    std::vector<Ref<Component>> out;
    if (!go) return out;
    for (auto& c : go->components())
        if (usable(c.get()) && dynamic_cast<I*>(c.get())) out.emplace_back(c.get());
    return out;
}

}  // namespace

EventSystem& EventSystem::Get() {
    static EventSystem system;
    return system;
}

void EventSystem::Install() { FrameLoop::AddSystem(&Get()); }
void EventSystem::Uninstall() {
    FrameLoop::RemoveSystem(&Get());
    // Pointers still down are dropped without an OnPointerUp call.
    Get().Reset();
}

int EventSystem::Priority() const { return Input::kEventsPriority + 10; }

void EventSystem::Reset() {
    pointers_.clear();
    frame_.clear();
    hits_.clear();
}

// Results come topmost first, so callers take the front one as the object under the pointer.
void EventSystem::RaycastAll(const Vector2& screenPoint, std::vector<RaycastResult>& out) {
    out.clear();
    std::vector<Canvas*> canvases = Canvas::RootCanvasesInDrawOrder();
    // Canvases arrive bottom first, hence the backward loop; the decrement inside the condition
    // keeps the unsigned index from wrapping below zero.
    for (size_t ci = canvases.size(); ci-- > 0;) {
        const Canvas& canvas = *canvases[ci];
        Vector3 origin, dir;
        // A world canvas with no camera to look through cannot be hit.
        if (!canvas.ScreenPointToSurfaceRay(screenPoint, nullptr, origin, dir)) continue;
        const bool world = !canvas.isScreenSpace();
        const Camera* cam = canvas.eventCamera();
        const size_t firstOfCanvas = out.size();
        UITraversal::Walk(canvas, [&](const UIElement& e) {
            if (!e.group.blocksRaycasts) return;
            for (auto& c : e.gameObject->components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (!g || !g->raycastTarget || !usable(g)) continue;
                Vector2 local;
                float distance = 0.0f;
                // Returning instead of continuing is enough here: all graphics on the element
                // share its rectangle, so a miss for one is a miss for all.
                if (!RectTransform::RayToLocalPoint(e.toSurface, origin, dir, world, local, &distance)) return;
                if (!e.rect.Contains(local, true)) return;
                RaycastResult r;
                r.gameObject = e.gameObject;
                r.graphic = g;
                r.canvas = &canvas;
                r.camera = cam;
                r.localPosition = local;
                r.distance = world ? distance : 0.0f;
                r.sortingOrder = canvas.sortingOrder;
                r.depth = e.depth;
                out.push_back(r);
                return;  // one result per element
            }
        });
        // Within a canvas the later-drawn element is on top.
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(firstOfCanvas), out.end());
    }
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    Vector2 position;
    bool known = false;
    for (auto& p : pointers_)
        if (p.id == pointerId) position = p.position, known = true;
    // A pointer that is not pressed is no longer in pointers_ after Process, so a hovering mouse
    // is found only among the states read this frame.
    if (!known)
        for (auto& s : frame_)
            if (s.id == pointerId) position = s.position, known = true;
    if (!known) return false;
    std::vector<RaycastResult> hits;
    RaycastAll(position, hits);
    return !hits.empty();
}

GameObject* EventSystem::pressedObject(int pointerId) const {
    for (auto& p : pointers_)
        if (p.id == pointerId && p.down) return p.press.get();
    return nullptr;
}

int EventSystem::pressedPointerCount() const {
    return static_cast<int>(std::count_if(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.down; }));
}

EventSystem::Pointer* EventSystem::find(int id) {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

// Leaves the canceled flag alone; callers that end a press early set it on the returned copy.
PointerEventData EventSystem::eventData(const Pointer& p) const {
    PointerEventData d;
    d.pointerId = p.id;
    d.position = p.position;
    d.delta = p.delta;
    d.pressPosition = p.pressPosition;
    d.pressEventCamera = dynamic_cast<const Camera*>(p.pressCamera.get());
    d.pointerPress = p.press;
    d.pointerCurrentRaycast = p.currentRaycast;
    d.dragging = p.dragging;
    return d;
}

void EventSystem::Process() {
    (source_ ? *source_ : static_cast<PointerSource&>(inputSource())).Read(frame_);

    // A pressed control that went away hears of it before anything else happens this frame.
    for (auto& p : pointers_) {
        // Cleared for all pointers first, so those still unset after the loop below are the ones
        // the source no longer reports.
        p.seen = false;
        if (p.down) releaseDeactivated(p);
    }

    for (const PointerState& s : frame_) {
        Pointer* p = find(s.id);
        if (!p) {
            // An idle pointer, such as a mouse moving with no button down, gets no entry.
            if (!s.pressed && !s.held && !s.released) continue;
            pointers_.push_back(Pointer{});
            // Taken again after push_back, which may have moved the vector's storage.
            p = &pointers_.back();
            p->id = s.id;
            // Starting from the current position makes the first delta zero instead of a jump from
            // the origin.
            p->position = s.position;
        }
        p->seen = true;
        p->delta = s.position - p->position;
        p->position = s.position;
        // These three steps are separate tests, not alternatives: a tap that begins and ends
        // within one frame is pressed and released in a single pass. A touch first seen already
        // held never presses anything.
        if (s.pressed && !p->down) press(*p);
        if (p->down && (s.held || s.released)) moveAndDrag(*p);
        if (p->down && (s.released || !s.held)) release(*p, s.canceled);
    }

    // A pointer that vanished without a release (a device reset) lets go of what it held.
    for (auto& p : pointers_)
        if (!p.seen && p.down) release(p, true);
    // Removed after the loops, so no pointer into the vector is in use while elements shift.
    std::erase_if(pointers_, [](const Pointer& p) { return !p.down; });
}

void EventSystem::press(Pointer& p) {
    p.down = true;
    p.dragging = false;
    p.delta = Vector2::zero();
    p.pressPosition = p.position;
    RaycastAll(p.position, hits_);
    GameObject* hit = hits_.empty() ? nullptr : hits_.front().gameObject.get();
    p.currentRaycast = hit;
    // The hit carries a const camera but the Ref stores a mutable pointer; eventData hands it out
    // as const again.
    p.pressCamera = hits_.empty() ? nullptr : const_cast<Camera*>(hits_.front().camera);
    p.press = nullptr;
    p.pressHandlers.clear();
    p.drag = nullptr;
    p.dragHandlers.clear();
    if (!hit) return;

    // The hit is often a child, such as a label inside a button, so the search climbs. A
    // pointer-down handler anywhere above wins over a nearer click handler, which is tried only if
    // there is none.
    GameObject* target = handlerObject<IPointerDownHandler>(hit);
    if (!target) target = handlerObject<IPointerClickHandler>(hit);
    if (target) {
        // Handlers of all three kinds are collected from the one object now, so the release goes
        // to the same components that were there at the press.
        p.press = target;
        for (auto& c : target->components())
            if (usable(c.get()) && (dynamic_cast<IPointerDownHandler*>(c.get()) || dynamic_cast<IPointerUpHandler*>(c.get()) ||
                                    dynamic_cast<IPointerClickHandler*>(c.get())))
                p.pressHandlers.emplace_back(c.get());
        p.eligibleForClick = true;
    }
    // Looked up apart from the press target: a button inside a draggable panel gives the button
    // the press and the panel the drag.
    GameObject* dragTarget = handlerObject<IDragHandler>(hit);
    p.drag = dragTarget;
    p.dragHandlers = handlersOn<IDragHandler>(dragTarget);
    p.needsThreshold = false;
    // One handler asking for the threshold applies it to the whole group.
    for (auto& ref : p.dragHandlers)
        if (auto* d = dynamic_cast<IDragHandler*>(ref.get()); d && d->UseDragThreshold()) p.needsThreshold = true;

    const PointerEventData data = eventData(p);
    // Iterates over a copy, so a handler that causes the pointer's list to change does not break
    // the loop.
    for (auto& ref : std::vector<Ref<Component>>(p.pressHandlers))
        if (Component* c = ref.get(); usable(c))
            if (auto* h = dynamic_cast<IPointerDownHandler*>(c)) h->OnPointerDown(data);
}

void EventSystem::moveAndDrag(Pointer& p) {
    std::erase_if(p.dragHandlers, [](const Ref<Component>& r) { return !usable(r.get()); });
    if (p.dragHandlers.empty()) return;
    if (!p.dragging) {
        const float travelled = (p.position - p.pressPosition).magnitude();
        // With a threshold of 10, a travel of (6, 8) has length 10 and starts the drag. Without a
        // threshold the drag starts at once, even in the frame of the press.
        if (p.needsThreshold && travelled < pixelDragThreshold) return;
        p.dragging = true;
        // A drag taken by another object than the pressed one (a panel behind a button) ends
        // the press: the button is released without a click.
        if (p.press && p.press.get() != p.drag.get()) {
            PointerEventData up = eventData(p);
            for (auto& ref : std::vector<Ref<Component>>(p.pressHandlers))
                if (Component* c = ref.get(); usable(c))
                    if (auto* h = dynamic_cast<IPointerUpHandler*>(c)) h->OnPointerUp(up);
            p.press = nullptr;
            // Emptied so that the later release does not send these components a second
            // OnPointerUp.
            p.pressHandlers.clear();
            p.eligibleForClick = false;
        }
    }
    // A drag can begin, and take over the press, while the pointer is still; OnDrag is called only
    // for actual movement.
    if (p.delta.sqrMagnitude() == 0.0f) return;
    const PointerEventData data = eventData(p);
    for (auto& ref : std::vector<Ref<Component>>(p.dragHandlers))
        if (Component* c = ref.get(); usable(c))
            if (auto* h = dynamic_cast<IDragHandler*>(c)) h->OnDrag(data);
}

void EventSystem::release(Pointer& p, bool canceled) {
    PointerEventData data = eventData(p);
    data.canceled = canceled;
    const auto handlers = p.pressHandlers;
    // A canceled release also reaches disabled handlers, so they can leave their pressed state; a
    // normal one goes only to enabled handlers.
    for (auto& ref : handlers)
        if (Component* c = ref.get(); c && !c->life().destroyed && (canceled || c->isActiveAndEnabled()))
            if (auto* h = dynamic_cast<IPointerUpHandler*>(c)) h->OnPointerUp(data);

    if (!canceled && p.eligibleForClick && p.press) {
        // Runs after the OnPointerUp calls, so whatever they hid or moved already counts.
        RaycastAll(p.position, hits_);
        GameObject* over = hits_.empty() ? nullptr : hits_.front().gameObject.get();
        p.currentRaycast = over;
        data.pointerCurrentRaycast = over;
        // Compares the resolved click objects, not the raw hits: pressing a button's label and
        // lifting over its background still clicks. A drag by the pressed object itself does not
        // prevent the click.
        if (over && handlerObject<IPointerClickHandler>(over) == p.press.get())
            for (auto& ref : handlers)
                if (Component* c = ref.get(); usable(c))
                    if (auto* h = dynamic_cast<IPointerClickHandler*>(c)) h->OnPointerClick(data);
    }
    clearPress(p);
}

void EventSystem::releaseDeactivated(Pointer& p) {
    std::vector<Ref<Component>> gone;
    // Destroyed handlers are dropped silently and disabled ones set aside. They are notified only
    // after the erase, because a callback must not run while the list is being rearranged.
    std::erase_if(p.pressHandlers, [&](const Ref<Component>& r) {
        const Component* c = r.get();
        if (!c || c->life().destroyed) return true;
        if (c->isActiveAndEnabled()) return false;
        gone.push_back(r);
        return true;
    });
    if (!gone.empty()) {
        PointerEventData data = eventData(p);
        data.canceled = true;
        for (auto& ref : gone)
            if (Component* c = ref.get(); c && !c->life().destroyed)
                if (auto* h = dynamic_cast<IPointerUpHandler*>(c)) h->OnPointerUp(data);
    }
    // The pointer stays down with nothing pressed, so the same touch cannot press another control
    // until it is lifted.
    if (p.pressHandlers.empty()) {
        p.press = nullptr;
        p.eligibleForClick = false;
    }
    std::erase_if(p.dragHandlers, [](const Ref<Component>& r) { return !usable(r.get()); });
}

// The entry itself remains, since callers may be iterating over pointers_; Process removes it at
// the end of the frame.
void EventSystem::clearPress(Pointer& p) {
    p.down = false;
    p.dragging = false;
    p.eligibleForClick = false;
    p.press = nullptr;
    p.pressHandlers.clear();
    p.drag = nullptr;
    p.dragHandlers.clear();
    p.pressCamera = nullptr;
}

}  // namespace engine
