/*
 * Turns an animator controller's JSON text into an AnimatorController whose names have become
 * indices, and looks up parameters and states in the result. Parse sets up a Parser around a new
 * controller, reads the parameters first and then the layers in list order, because conditions and
 * blend trees resolve parameter names against the list already filled. Within a layer, states are
 * built before transitions. The helpers share one error string and the controller being filled,
 * and Parse returns null once that string is set, so a half-built controller does not reach the
 * caller. A loader registered during static initialization leads asset loads by path into the same
 * Parse.
 */
#include "engine/animation/AnimatorController.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/animation/AnimatorHash.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Content.h"

namespace engine {
namespace {

using nlohmann::json;
using Ctrl = AnimatorController;

// Parsing state shared by the helpers: the first fault wins and names where it is.
struct Parser {
    // The references borrow Parse's arguments and the controller it is building, so a Parser must
    // not outlive that call. Parse fills this struct by position, so the field order has to match
    // its initializer.
    const std::string& file;
    const Ctrl::ClipResolver& resolver;
    Ctrl& out;
    // Maps a reference string as written in the JSON to its index in out.clips. Two different
    // strings get two entries even if they lead to the same clip.
    std::map<std::string, int> clipIndex;
    // Empty means no fault so far; Parse tests this rather than the helpers' return values.
    std::string error;

    // Returns false so that bool helpers can write "return Fail(...)"; helpers that yield an index
    // call it and then return -1. The message always contains separators, so it is non-empty even
    // for empty arguments. For example, file "a.json" and where "layers[0].states" give "a.json:
    // layers[0].states: expected a non-empty list of states".
    bool Fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = file + ": " + where + ": " + what;
        return false;
    }

    // A missing key is a success that leaves value alone, so the member initializers in the header
    // act as the format's defaults. A key that is present must hold a finite number; null or a
    // quoted number is a fault.
    bool Number(const json& owner, const char* key, float& value, const std::string& where) {
        auto it = owner.find(key);
        if (it == owner.end()) return true;
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return Fail(where + "." + key, "expected a finite number, got " + it->dump());
        value = it->get<float>();
        return true;
    }
    bool Bool(const json& owner, const char* key, bool& value, const std::string& where) {
        auto it = owner.find(key);
        if (it == owner.end()) return true;
        if (!it->is_boolean()) return Fail(where + "." + key, "expected true or false");
        value = it->get<bool>();
        return true;
    }

    // Returns an index into out.clips, or -1 after recording a fault. A repeated reference is
    // answered from clipIndex, so it is loaded only once per controller.
    int Clip(const json& ref, const std::string& where) {
        if (!ref.is_string() || ref.get<std::string>().empty()) {
            Fail(where, "expected a clip reference");
            return -1;
        }
        std::string key = ref.get<std::string>();
        if (auto it = clipIndex.find(key); it != clipIndex.end()) return it->second;
        std::string why;
        // An empty resolver, which is Parse's default argument, falls back to the asset loader
        // with the reference as its path.
        std::shared_ptr<AnimationClip> clip = resolver ? resolver(key, why) : Assets::Load<AnimationClip>(key, why);
        if (!clip) {
            Fail(where, "clip '" + key + "' could not be loaded: " + why);
            return -1;
        }
        out.clips.push_back(std::move(clip));
        // Taken after the push, so the first clip gets index 0.
        int index = static_cast<int>(out.clips.size()) - 1;
        clipIndex[key] = index;
        return index;
    }

    // Resolves the parameter name stored under key to its index, or returns -1 after recording a
    // fault. Here a missing key is a fault, unlike in Number and Bool, so callers with an optional
    // key must check for it first. floatOnly is set for values that drive blending or speed.
    int Param(const json& owner, const char* key, const std::string& where, bool floatOnly) {
        auto it = owner.find(key);
        if (it == owner.end() || !it->is_string()) {
            Fail(where + "." + key, "expected a parameter name");
            return -1;
        }
        int p = out.FindParameter(it->get<std::string>());
        if (p < 0) {
            Fail(where + "." + key, "no parameter named '" + it->get<std::string>() + "'");
            return -1;
        }
        if (floatOnly && out.parameters[p].type != Ctrl::ParameterType::Float) {
            Fail(where + "." + key, "parameter '" + it->get<std::string>() + "' is not a float");
            return -1;
        }
        return p;
    }

    // Fills out.parameters, whose order fixes the indices that conditions and states store.
    // Nothing may reorder or remove entries afterwards.
    bool Parameters(const json& list) {
        if (!list.is_array()) return Fail("parameters", "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& p = list[i];
            std::string where = "parameters[" + std::to_string(i) + "]";
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty())
                return Fail(where, "expected an object with a name");
            Ctrl::Parameter param;
            param.name = p["name"].get<std::string>();
            param.nameHash = AnimatorStringToHash(param.name);
            // Checked before the push, so the list searched holds only earlier entries and the
            // parameter cannot match itself.
            if (out.FindParameter(param.name) >= 0) return Fail(where, "parameter '" + param.name + "' is declared twice");
            std::string type = p.value("type", std::string("Float"));
            if (type == "Float") param.type = Ctrl::ParameterType::Float;
            else if (type == "Int") param.type = Ctrl::ParameterType::Int;
            else if (type == "Bool") param.type = Ctrl::ParameterType::Bool;
            else if (type == "Trigger") param.type = Ctrl::ParameterType::Trigger;
            else return Fail(where + ".type", "expected Float, Int, Bool or Trigger, got \"" + type + "\"");
            // A numeric default fills all three fields whatever the declared type: 2.6 gives float
            // 2.6, int 3 and bool true. A boolean default sets only defaultBool and leaves the
            // numeric fields at 0. An explicit null is a fault, not a missing default.
            if (auto d = p.find("default"); d != p.end()) {
                if (d->is_boolean()) {
                    param.defaultBool = d->get<bool>();
                } else if (d->is_number() && std::isfinite(d->get<double>())) {
                    param.defaultFloat = d->get<float>();
                    param.defaultInt = static_cast<int>(std::lround(d->get<double>()));
                    param.defaultBool = d->get<double>() != 0.0;
                } else {
                    return Fail(where + ".default", "expected a number or a bool");
                }
            }
            out.parameters.push_back(std::move(param));
        }
        return true;
    }

    // Appends to conds in file order and stops at the first fault.
    bool Conditions(const json& list, std::vector<Ctrl::Condition>& conds, const std::string& where) {
        if (!list.is_array()) return Fail(where, "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            std::string at = where + "[" + std::to_string(i) + "]";
            if (!c.is_object()) return Fail(at, "expected an object");
            Ctrl::Condition cond;
            cond.parameter = Param(c, "parameter", at, false);
            if (cond.parameter < 0) return false;
            // With no mode given this is If, so a condition on a Float or Int parameter has to
            // name its mode or it fails the fit check below.
            std::string mode = c.value("mode", std::string("If"));
            if (mode == "If") cond.mode = Ctrl::ConditionMode::If;
            else if (mode == "IfNot") cond.mode = Ctrl::ConditionMode::IfNot;
            else if (mode == "Greater") cond.mode = Ctrl::ConditionMode::Greater;
            else if (mode == "Less") cond.mode = Ctrl::ConditionMode::Less;
            else if (mode == "Equals") cond.mode = Ctrl::ConditionMode::Equals;
            else if (mode == "NotEqual") cond.mode = Ctrl::ConditionMode::NotEqual;
            else return Fail(at + ".mode", "expected If, IfNot, Greater, Less, Equals or NotEqual, got \"" + mode + "\"");
            auto type = out.parameters[cond.parameter].type;
            // Bool and Trigger take only If and IfNot; Float and Int take only the four
            // comparisons. Comparing the two flags rejects both mismatches at once, such as
            // Greater on a Bool (true against false) or If on a Float (false against true).
            bool flag = type == Ctrl::ParameterType::Bool || type == Ctrl::ParameterType::Trigger;
            bool flagMode = cond.mode == Ctrl::ConditionMode::If || cond.mode == Ctrl::ConditionMode::IfNot;
            if (flag != flagMode)
                return Fail(at + ".mode", "mode " + mode + " does not fit parameter '" + out.parameters[cond.parameter].name + "'");
            if (type == Ctrl::ParameterType::Trigger && cond.mode == Ctrl::ConditionMode::IfNot)
                return Fail(at + ".mode", "a trigger can only be tested with If");
            if (!Number(c, "threshold", cond.threshold, at)) return false;
            conds.push_back(cond);
        }
        return true;
    }

    // Links one transition, for a state's own list and for the any-state list alike. stateNames
    // must be in the same order as the layer's states, because the matching position is stored as
    // the destination index. layer is used only for its name in the fault message.
    bool Transition(const json& t, const Ctrl::Layer& layer, Ctrl::Transition& tr, const std::string& where,
                    const std::vector<std::string>& stateNames) {
        if (!t.is_object() || !t.contains("to") || !t["to"].is_string()) return Fail(where, "expected an object with \"to\"");
        std::string to = t["to"].get<std::string>();
        // No early exit is needed: Layer has already refused duplicate names, so at most one entry
        // matches. No match leaves destination at its initial -1.
        for (size_t s = 0; s < stateNames.size(); ++s)
            if (stateNames[s] == to) tr.destination = static_cast<int>(s);
        if (tr.destination < 0) return Fail(where + ".to", "no state named '" + to + "' in layer '" + layer.name + "'");
        if (auto c = t.find("conditions"); c != t.end() && !Conditions(*c, tr.conditions, where + ".conditions")) return false;
        // Giving an exitTime switches the exit time on by itself, and an explicit hasExitTime read
        // next overrides that. So exitTime 0.9 alone yields true, while adding hasExitTime false
        // yields false and the transition then needs conditions. hasExitTime true without a time
        // keeps the default of 1.
        tr.hasExitTime = t.contains("exitTime");
        if (!Bool(t, "hasExitTime", tr.hasExitTime, where) || !Number(t, "exitTime", tr.exitTime, where) ||
            !Number(t, "duration", tr.duration, where) || !Bool(t, "fixedDuration", tr.fixedDuration, where) ||
            !Number(t, "offset", tr.offset, where) || !Bool(t, "canTransitionToSelf", tr.canTransitionToSelf, where))
            return false;
        if (tr.duration < 0.0f) return Fail(where + ".duration", "must not be negative");
        if (tr.exitTime < 0.0f) return Fail(where + ".exitTime", "must not be negative");
        // Has to run after both the conditions and the exit time flag are read, since it judges
        // their final values.
        if (!tr.hasExitTime && tr.conditions.empty())
            return Fail(where, "a transition needs conditions or an exit time, or it would fire every frame");
        return true;
    }

    // Sets the state's motion kind, parameter indices and children. The kind is settled first
    // because it decides which keys are required: 1D reads "parameter" and a threshold per child,
    // the 2D kinds read "parameterX", "parameterY" and a position per child.
    bool BlendTree(const json& b, Ctrl::State& st, const std::string& where) {
        if (!b.is_object()) return Fail(where, "expected an object");
        std::string type = b.value("type", std::string("1D"));
        if (type == "1D") st.motion = Ctrl::MotionKind::Blend1D;
        else if (type == "2DFreeformDirectional") st.motion = Ctrl::MotionKind::Blend2DFreeformDirectional;
        else if (type == "2DFreeformCartesian") st.motion = Ctrl::MotionKind::Blend2DFreeformCartesian;
        else return Fail(where + ".type", "expected 1D, 2DFreeformDirectional or 2DFreeformCartesian, got \"" + type + "\"");
        if (st.motion == Ctrl::MotionKind::Blend1D) {
            if ((st.parameterX = Param(b, "parameter", where, true)) < 0) return false;
        } else {
            if ((st.parameterX = Param(b, "parameterX", where, true)) < 0) return false;
            if ((st.parameterY = Param(b, "parameterY", where, true)) < 0) return false;
        }
        auto children = b.find("children");
        if (children == b.end() || !children->is_array() || children->empty())
            return Fail(where + ".children", "expected a non-empty list");
        for (size_t i = 0; i < children->size(); ++i) {
            const json& c = (*children)[i];
            std::string at = where + ".children[" + std::to_string(i) + "]";
            if (!c.is_object()) return Fail(at, "expected an object");
            Ctrl::BlendChild child;
            // A missing clip becomes a JSON null, which Clip refuses, so every child must have a
            // clip. This differs from a state, which may go without one.
            if ((child.clip = Clip(c.value("clip", json()), at + ".clip")) < 0) return false;
            if (!Number(c, "threshold", child.threshold, at) || !Number(c, "timeScale", child.timeScale, at)) return false;
            // 1D thresholds must rise strictly from child to child, which also rules out two
            // neighbours with no distance between them. Thresholds 0, 2, 2 fail at children[2]. A
            // threshold left out counts as 0, so it suits a later child only when the previous one
            // is negative.
            if (st.motion != Ctrl::MotionKind::Blend1D) {
                auto p = c.find("position");
                if (p == c.end() || !p->is_array() || p->size() != 2 || !(*p)[0].is_number() || !(*p)[1].is_number())
                    return Fail(at + ".position", "expected [x, y]");
                child.position = {(*p)[0].get<float>(), (*p)[1].get<float>()};
            } else if (i > 0 && !(child.threshold > st.children.back().threshold)) {
                return Fail(at + ".threshold", "thresholds must increase");
            }
            st.children.push_back(child);
        }
        return true;
    }

    // Accepts three shapes: null for no mask, a plain list as shorthand for include, or an object
    // with optional include and exclude lists. The names are stored as written and not checked
    // against a skeleton here.
    bool Mask(const json& m, Ctrl::Layer& layer, const std::string& where) {
        auto names = [&](const json& list, std::vector<std::string>& into, const std::string& at) {
            if (!list.is_array()) return Fail(at, "expected a list of bone names or paths");
            for (auto& e : list) {
                if (!e.is_string()) return Fail(at, "expected a bone name or path, got " + e.dump());
                into.push_back(e.get<std::string>());
            }
            return true;
        };
        if (m.is_null()) return true;
        if (m.is_array()) return names(m, layer.maskInclude, where);
        if (!m.is_object()) return Fail(where, "expected a list or {\"include\": [...], \"exclude\": [...]}");
        if (auto i = m.find("include"); i != m.end() && !names(*i, layer.maskInclude, where + ".include")) return false;
        if (auto e = m.find("exclude"); e != m.end() && !names(*e, layer.maskExclude, where + ".exclude")) return false;
        return true;
    }

    // Builds one layer in a local and moves it into out.layers only when everything in it has
    // passed. It goes through the states three times: names, then contents, then transitions.
    bool Layer(const json& l, int index) {
        std::string where = "layers[" + std::to_string(index) + "]";
        if (!l.is_object()) return Fail(where, "expected an object");
        Ctrl::Layer layer;
        layer.name = l.value("name", index == 0 ? std::string("Base Layer") : "Layer " + std::to_string(index));
        if (!Number(l, "weight", layer.defaultWeight, where)) return false;
        // The weight of layer 0 is still read, so a malformed value is reported, but its number is
        // then replaced by 1. On other layers a weight of 1.7 ends up as 1.
        if (index == 0) layer.defaultWeight = 1.0f;
        layer.defaultWeight = Mathf::Clamp01(layer.defaultWeight);
        std::string blending = l.value("blending", std::string("Override"));
        if (blending == "Override") layer.blending = Ctrl::LayerBlending::Override;
        else if (blending == "Additive") layer.blending = Ctrl::LayerBlending::Additive;
        else return Fail(where + ".blending", "expected Override or Additive, got \"" + blending + "\"");
        if (auto m = l.find("mask"); m != l.end() && !Mask(*m, layer, where + ".mask")) return false;
        auto states = l.find("states");
        if (states == l.end() || !states->is_array() || states->empty())
            return Fail(where + ".states", "expected a non-empty list of states");
        // Names first, so transitions can point forward.
        std::vector<std::string> names;
        for (size_t s = 0; s < states->size(); ++s) {
            const json& st = (*states)[s];
            if (!st.is_object() || !st.contains("name") || !st["name"].is_string())
                return Fail(where + ".states[" + std::to_string(s) + "]", "expected an object with a name");
            std::string n = st["name"].get<std::string>();
            for (auto& other : names)
                if (other == n) return Fail(where + ".states[" + std::to_string(s) + "]", "state '" + n + "' is declared twice");
            names.push_back(n);
        }
        // Pushes exactly one state per name in the same order, so layer.states[s] and names[s]
        // stay paired. The transition pass and the default state lookup both rely on that.
        for (size_t s = 0; s < states->size(); ++s) {
            const json& js = (*states)[s];
            std::string at = where + ".states[" + std::to_string(s) + "]";
            Ctrl::State st;
            st.name = names[s];
            st.nameHash = AnimatorStringToHash(st.name);
            st.tag = js.value("tag", std::string());
            if (!Number(js, "speed", st.speed, at) || !Number(js, "cycleOffset", st.cycleOffset, at)) return false;
            // An empty string counts as no speed parameter and keeps the index at -1; any other
            // value must name a Float parameter.
            if (auto sp = js.find("speedParameter"); sp != js.end() && !(sp->is_string() && sp->get<std::string>().empty()))
                if ((st.speedParameter = Param(js, "speedParameter", at, true)) < 0) return false;
            // A null clip is the same as none, so the state keeps clip index -1. A null blendTree
            // still counts as present and is refused by BlendTree for not being an object.
            bool hasClip = js.contains("clip") && !js["clip"].is_null();
            bool hasTree = js.contains("blendTree");
            if (hasClip && hasTree) return Fail(at, "a state has a clip or a blend tree, not both");
            if (hasClip && (st.clip = Clip(js["clip"], at + ".clip")) < 0) return false;
            if (hasTree && !BlendTree(js["blendTree"], st, at + ".blendTree")) return false;
            layer.states.push_back(std::move(st));
        }
        // A state without a transitions key is skipped and keeps an empty list. File order is kept
        // within each list.
        for (size_t s = 0; s < states->size(); ++s) {
            const json& js = (*states)[s];
            auto tl = js.find("transitions");
            if (tl == js.end()) continue;
            std::string at = where + ".states[" + std::to_string(s) + "].transitions";
            if (!tl->is_array()) return Fail(at, "expected a list");
            for (size_t t = 0; t < tl->size(); ++t) {
                Ctrl::Transition tr;
                if (!Transition((*tl)[t], layer, tr, at + "[" + std::to_string(t) + "]", names)) return false;
                layer.states[s].transitions.push_back(std::move(tr));
            }
        }
        // These use the same state indices and the same checks as ordinary transitions, but are
        // held on the layer because they have no single source state.
        if (auto any = l.find("anyState"); any != l.end()) {
            if (!any->is_array()) return Fail(where + ".anyState", "expected a list");
            for (size_t t = 0; t < any->size(); ++t) {
                Ctrl::Transition tr;
                if (!Transition((*any)[t], layer, tr, where + ".anyState[" + std::to_string(t) + "]", names)) return false;
                layer.anyStateTransitions.push_back(std::move(tr));
            }
        }
        // Without a defaultState key the first state is used; index 0 is valid because an empty
        // state list was refused above. When the key is given, the index is reset to -1 so that a
        // name without a match can be told apart from a match at 0.
        layer.defaultState = 0;
        if (auto d = l.find("defaultState"); d != l.end()) {
            if (!d->is_string()) return Fail(where + ".defaultState", "expected a state name");
            layer.defaultState = -1;
            for (size_t s = 0; s < names.size(); ++s)
                if (names[s] == d->get<std::string>()) layer.defaultState = static_cast<int>(s);
            if (layer.defaultState < 0) return Fail(where + ".defaultState", "no state named '" + d->get<std::string>() + "'");
        }
        out.layers.push_back(std::move(layer));
        return true;
    }
};

// The initializer exists for its side effect of registering the loader, and the bool merely gives
// it something to initialize. The loader passes no resolver, so clips inside such a controller are
// loaded through Assets too. The path doubles as the prefix of fault messages and as the fallback
// name.
const bool g_loaderRegistered = [] {
    Assets::RegisterLoader<AnimatorController>(
        [](const std::string& path, std::string& error) -> std::shared_ptr<AnimatorController> {
            auto text = Content::ReadText(path, &error);
            if (!text) return nullptr;
            return AnimatorController::Parse(*text, path, error);
        });
    return true;
}();

}  // namespace

// Exact, case-sensitive linear search that returns -1 when nothing matches. Parsing also uses it
// on the partly filled list to detect duplicates.
int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

// Compares hashes only, so if two names share a hash the lower index is returned.
int AnimatorController::FindParameter(int nameHash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].nameHash == nameHash) return static_cast<int>(i);
    return -1;
}

// An out-of-range layer gives -1, the same answer as an unknown state name, so callers need not
// check the layer first.
int AnimatorController::FindState(int layer, std::string_view stateName) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// Returns the finished controller, or null with error set to the first fault. On success error is
// not written, so callers should test the pointer and not the string.
std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& jsonText, const std::string& file,
                                                              std::string& error, const ClipResolver& resolver) {
    // The last argument turns exceptions off for syntax errors; malformed text then comes back as
    // a discarded value, tested on the next line.
    json j = json::parse(jsonText, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = file + ": not a JSON object";
        return nullptr;
    }
    auto ctrl = std::make_shared<AnimatorController>();
    Parser p{file, resolver, *ctrl, {}, {}};
    ctrl->name = j.value("name", file);
    // The parameter list is optional, but without it any condition, blend tree or speed parameter
    // fails its name lookup. The result is ignored here because a fault shows up in p.error.
    if (auto params = j.find("parameters"); params != j.end()) p.Parameters(*params);
    auto layers = j.find("layers");
    if (p.error.empty() && (layers == j.end() || !layers->is_array() || layers->empty()))
        p.Fail("layers", "expected a non-empty list of layers");
    // The error test must stay first in the condition: after a parameter fault the layers check
    // above is skipped, so layers may be the end iterator and must not be dereferenced. It also
    // stops the loop after the first bad layer.
    for (size_t i = 0; p.error.empty() && i < layers->size(); ++i) p.Layer((*layers)[i], static_cast<int>(i));
    if (!p.error.empty()) {
        error = p.error;
        return nullptr;
    }
    return ctrl;
}

}  // namespace engine
