/*
 * Runs the operations that scene data binds to an event, and reads, writes and copies those
 * bindings as a reflected field. Both Invoke overloads pass each binding through Call, which looks
 * up target and component afresh, so a binding can go stale between load and use without harm to
 * the rest of the list. The codec below deals with the bindings alone: code listeners are not
 * saved, loaded or copied. A list that fails to read leaves the event's earlier bindings as they
 * were.
 */
#include "engine/scene/SceneEvent.h"

#include "engine/core/Log.h"
#include "engine/scene/FieldCodecs.h"
#include "engine/scene/GameObject.h"

namespace engine {

void SceneEvent::Call(const SceneEventCall& call, const MethodArg& arg) const {
    GameObject* go = call.target.get();
    if (!go) {
        Diag::Error("event call '" + call.method + "': its target object is gone");
        return;
    }
    // Without a component name the operation goes to the object as a whole, so the component
    // checks below do not apply.
    if (call.component.empty()) {
        SendMessage(go, call.method, arg);
        return;
    }
    // An unregistered type name and a component that is no longer on the object both leave c null
    // and share one message.
    const TypeInfo* type = TypeRegistry::Find(call.component);
    Component* c = type ? go->GetComponentByType(*type) : nullptr;
    if (!c) {
        Diag::Error("event call '" + call.method + "': object '" + go->transform()->Path() + "' has no " + call.component);
        return;
    }
    InvokeMethod(c, call.method, arg);
}

void SceneEvent::Invoke() const {
    // Copy: a handler may change this event's bindings.
    auto callsCopy = calls;
    for (auto& c : callsCopy) Call(c, c.argument);
    // Copied after the bound calls have run, so a listener that one of them adds still runs in
    // this round. One added by another listener waits for the next Invoke, and one removed by
    // another listener still runs this time.
    auto listenersCopy = listeners_;
    for (auto& [id, l] : listenersCopy) l();
}

void SceneEvent::Invoke(const MethodArg& argument) const {
    auto callsCopy = calls;
    // The bindings' own arguments are not used here, not even as a fallback when the given
    // argument is empty.
    for (auto& c : callsCopy) Call(c, argument);
    auto listenersCopy = listeners_;
    for (auto& [id, l] : listenersCopy) l();
}

int SceneEvent::AddListener(std::function<void()> listener) {
    // Ids count up from 1 and are not handed out again after a removal, so an old id cannot remove
    // a newer listener.
    int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void SceneEvent::RemoveListener(int id) {
    // An id that is not in the list removes nothing.
    std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

namespace {

using codec_detail::ResolveRefPath;
using codec_detail::WriteObjectRef;

class SceneEventCodec final : public FieldCodec {
public:
    std::string TypeName() const override { return "SceneEvent"; }

    // Checks and resolves each entry into a local list; the first bad entry ends the read with its
    // zero-based position in the message. Target paths go through ctx, so the objects they name
    // must exist by then.
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override {
        if (!j.is_array()) {
            ctx.error = "an event is a list of calls, got " + DiagText::Preview(j);
            return false;
        }
        std::vector<SceneEventCall> out;
        for (size_t i = 0; i < j.size(); ++i) {
            const auto& e = j[i];
            auto fail = [&](const std::string& why) {
                ctx.error = "call " + std::to_string(i) + ": " + why;
                return false;
            };
            // The later e["target"] and e["method"] rely on this check: indexing a const JSON
            // object by a missing key is undefined.
            if (!e.is_object() || !e.contains("target") || !e.contains("method") || !e["method"].is_string())
                return fail("needs \"target\" and \"method\", got " + DiagText::Preview(e));
            for (auto& [key, value] : e.items())
                if (key != "target" && key != "component" && key != "method" && key != "arg")
                    return fail("unknown key '" + DiagText::Clip(key) + "'");
            SceneEventCall call;
            std::string ignored;
            GameObject* go = ResolveRefPath(e["target"], ctx, ignored);
            // Here why refers to ctx.error itself. That works because fail builds the whole new
            // string before assigning it.
            if (!go) return fail(ctx.error);
            call.target = go;
            call.method = e["method"].get<std::string>();
            // With a component named, the type, its presence on the target and the operation are
            // all checked at load. Without one, the method name is taken unchecked.
            if (auto c = e.find("component"); c != e.end()) {
                if (!c->is_string()) return fail("'component' must name a component type");
                call.component = c->get<std::string>();
                const TypeInfo* type = TypeRegistry::Find(call.component);
                if (!type) return fail("unknown component type '" + DiagText::Clip(call.component) + "'");
                if (!go->GetComponentByType(*type))
                    return fail("object '" + go->transform()->Path() + "' has no " + DiagText::Clip(call.component));
                if (!type->FindMethod(call.method))
                    return fail(DiagText::Clip(call.component) + " has no operation '" + DiagText::Clip(call.method) + "'");
            }
            if (auto a = e.find("arg"); a != e.end()) {
                // Integers are tested before numbers in general, because is_number is true for
                // both: 2 is stored as an int, 2.0 as a float.
                if (a->is_boolean()) call.argument = a->get<bool>();
                else if (a->is_number_integer()) call.argument = a->get<int>();
                else if (a->is_number()) call.argument = a->get<float>();
                else if (a->is_string()) call.argument = a->get<std::string>();
                else if (a->is_object() && a->contains("object")) {
                    GameObject* argObj = ResolveRefPath((*a)["object"], ctx, ignored);
                    if (!argObj) return fail(ctx.error);
                    call.argument = Ref<GameObject>(argObj);
                } else {
                    return fail("'arg' must be a bool, number, string or {\"object\": path}");
                }
            }
            out.push_back(std::move(call));
        }
        // Reached only when every entry was good.
        static_cast<SceneEvent*>(f)->calls = std::move(out);
        return true;
    }

    nlohmann::json Write(const void* f, SaveContext&) const override {
        nlohmann::json a = nlohmann::json::array();
        for (auto& c : static_cast<const SceneEvent*>(f)->calls) {
            nlohmann::json e;
            e["target"] = WriteObjectRef(c.target.get());
            if (!c.component.empty()) e["component"] = c.component;
            e["method"] = c.method;
            // An empty argument writes no "arg" key, and an object argument is wrapped as
            // {"object": path}, the form Read accepts.
            std::visit(
                [&](auto&& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, std::monostate>) {
                    } else if constexpr (std::is_same_v<V, Ref<GameObject>>) {
                        e["arg"] = nlohmann::json::object({{"object", WriteObjectRef(v.get())}});
                    } else {
                        e["arg"] = v;
                    }
                },
                c.argument);
            a.push_back(std::move(e));
        }
        return a;
    }

    void Copy(const void* src, void* dst, CopyContext& ctx) const override {
        auto& d = *static_cast<SceneEvent*>(dst);
        d.calls = static_cast<const SceneEvent*>(src)->calls;
        for (auto& c : d.calls) {
            // The plain copy still points at the source's objects, so live targets and object
            // arguments are passed through ctx.Map. References that are already dead are left as
            // copied.
            if (GameObject* t = c.target.get()) c.target = static_cast<GameObject*>(ctx.Map(t));
            if (auto* r = std::get_if<Ref<GameObject>>(&c.argument))
                if (GameObject* t = r->get()) *r = static_cast<GameObject*>(ctx.Map(t));
        }
    }
};

}  // namespace

const FieldCodec& CustomCodec<SceneEvent>::Get() {
    static const SceneEventCodec c;
    return c;
}

}  // namespace engine
