/*
 * Reads the JSON text of an input map into named buttons and axes, then answers lookups by name or
 * by hashed id with a position in those lists. Parse fills a fresh map through a MapReader, which
 * reports and counts faults as it goes; only with a count of zero is the map indexed and moved to
 * the caller. The indexes hold positions, so they match the lists only as long as nobody reorders,
 * renames or removes entries after Parse.
 */
#include "engine/input/InputMap.h"

#include "engine/input/InputHash.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/DiagText.h"

namespace engine {
namespace {

using nlohmann::json;

// The key is empty for fields at the top level, so a message names "mouseAsTouch" and not
// ".mouseAsTouch".
std::string join(const std::string& key, const char* field) { return key.empty() ? field : key + "." + field; }

// Collects every fault of one file so a designer sees them all at once.
class MapReader {
public:
    explicit MapReader(const std::string& file) : file_(file) {}

    void Fail(const std::string& key, const std::string& why) {
        Diag::Error(file_ + ": " + key + ": " + why);
        ++errors_;
    }
    int errors() const { return errors_; }

    // A bad entry is reported under its own path, such as "buttons.Jump[1]", and the rest are
    // still checked. The list returned may then be short, which does no harm because one counted
    // fault refuses the whole map. An empty list is accepted.
    std::vector<InputControl> Controls(const json& j, const std::string& key) {
        std::vector<InputControl> out;
        if (!j.is_array()) {
            Fail(key, "expected a list of control names, got " + DiagText::Preview(j));
            return out;
        }
        for (size_t i = 0; i < j.size(); ++i) {
            std::string k = key + "[" + std::to_string(i) + "]";
            if (!j[i].is_string()) {
                Fail(k, "expected a control name, got " + DiagText::Preview(j[i]));
                continue;
            }
            auto c = InputControl::Parse(j[i].get<std::string>());
            if (!c) Fail(k, "unknown control '" + j[i].get<std::string>() + "'");
            else out.push_back(*c);
        }
        return out;
    }

    // A finite number within [lo, hi] (hi exclusive when open).
    bool Number(const json& obj, const char* field, const std::string& key, float lo, float hi, bool openHigh,
                float& out) {
        auto it = obj.find(field);
        // An absent field is no fault: out keeps the default the caller put there.
        if (it == obj.end()) return true;
        std::string k = join(key, field);
        if (!it->is_number()) {
            Fail(k, "expected a number, got " + DiagText::Preview(*it));
            return false;
        }
        double v = it->get<double>();
        // The test runs on the double, before narrowing, so 1e300 is refused as out of range
        // instead of being turned into a float that cannot hold it.
        if (!std::isfinite(v) || v < lo || (openHigh ? v >= hi : v > hi)) {
            Fail(k, "out of range: " + DiagText::Preview(*it));
            return false;
        }
        out = static_cast<float>(v);
        return true;
    }

    bool Flag(const json& obj, const char* field, const std::string& key, bool& out) {
        auto it = obj.find(field);
        if (it == obj.end()) return true;
        // Only a JSON boolean will do; 1 and "true" are reported as faults.
        if (!it->is_boolean()) {
            Fail(join(key, field), "expected true or false, got " + DiagText::Preview(*it));
            return false;
        }
        out = it->get<bool>();
        return true;
    }

    // Reads one source of an axis. The type comes first because it decides which other fields are
    // legal and what their defaults are; without a known type the function returns early, as the
    // remaining fields could not be judged.
    void Source(const json& j, const std::string& key, InputMap::AxisSource& s) {
        if (!j.is_object()) {
            Fail(key, "expected an object, got " + DiagText::Preview(j));
            return;
        }
        auto type = j.find("type");
        if (type == j.end() || !type->is_string()) {
            Fail(key + ".type", "expected \"keys\", \"mouse\" or \"gamepad\"");
            return;
        }
        const std::string t = type->get<std::string>();
        static const char* common[] = {"type", "sensitivity", "invert"};
        // Starts with the fields every type shares and grows in the branch taken, so "snap" is
        // legal for keys but reported as unknown for a mouse source.
        std::vector<std::string> allowed(std::begin(common), std::end(common));
        using Type = InputMap::AxisSource::Type;
        if (t == "keys") {
            s.type = Type::Keys;
            // Has to be set before the shared sensitivity read below, which overwrites it only
            // when the file has the field. At 3 units per second a key takes a third of a second
            // from 0 to 1.
            s.sensitivity = 3;
            allowed.insert(allowed.end(), {"positive", "negative", "gravity", "dead", "snap"});
            if (auto p = j.find("positive"); p != j.end()) s.positive = Controls(*p, key + ".positive");
            if (auto n = j.find("negative"); n != j.end()) s.negative = Controls(*n, key + ".negative");
            Number(j, "gravity", key, 0, 1e6f, false, s.gravity);
            Number(j, "dead", key, 0, 1, true, s.dead);
            Flag(j, "snap", key, s.snap);
        } else if (t == "mouse") {
            s.type = Type::Mouse;
            allowed.push_back("axis");
            auto a = j.find("axis");
            // A missing axis and one that is not a string both become an empty name, so they end
            // in the same message as a misspelt one.
            std::string name = a != j.end() && a->is_string() ? a->get<std::string>() : "";
            if (name == "x") s.mouseAxis = InputMap::AxisSource::MouseAxis::X;
            else if (name == "y") s.mouseAxis = InputMap::AxisSource::MouseAxis::Y;
            else if (name == "wheel") s.mouseAxis = InputMap::AxisSource::MouseAxis::Wheel;
            else Fail(key + ".axis", "expected \"x\", \"y\" or \"wheel\"");
        } else if (t == "gamepad") {
            s.type = Type::Gamepad;
            allowed.insert(allowed.end(), {"axis", "dead"});
            auto a = j.find("axis");
            std::optional<GamepadAxis> axis;
            if (a != j.end() && a->is_string()) axis = GamepadAxisFromName(a->get<std::string>());
            if (axis) s.padAxis = *axis;
            else Fail(key + ".axis", "expected a pad axis (leftx, lefty, rightx, righty, lefttrigger, righttrigger)");
            // The upper end is open: 0.99 passes and 1 is refused, since a dead zone of 1 would
            // cover the whole travel.
            Number(j, "dead", key, 0, 1, true, s.dead);
        } else {
            Fail(key + ".type", "unknown source type '" + t + "'");
            return;
        }
        Number(j, "sensitivity", key, 0, 1e6f, false, s.sensitivity);
        Flag(j, "invert", key, s.invert);
        // Catches misspelt fields, which would otherwise be ignored in silence and leave the
        // default in force.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
                Fail(key + "." + it.key(), "unknown field for a " + t + " source");
    }

private:
    const std::string& file_;
    int errors_ = 0;
};

}  // namespace

bool InputMap::Parse(std::string_view jsonText, const std::string& file, InputMap& out) {
    // With exceptions turned off, a syntax error gives a discarded value to test for instead of a
    // throw.
    json root = json::parse(jsonText, nullptr, false);
    if (root.is_discarded()) {
        Diag::Error(file + ": not valid JSON");
        return false;
    }
    if (!root.is_object()) {
        Diag::Error(file + ": expected an object with \"buttons\" and \"axes\"");
        return false;
    }
    MapReader reader(file);
    // Built apart from out, so a refused file leaves the caller's map alone. It also starts from
    // the defaults: a setting the new file omits goes back to its default and is not carried over
    // from the map before.
    InputMap map;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& key = it.key();
        if (key == "buttons") {
            if (!it->is_object()) {
                reader.Fail(key, "expected an object of button names");
                continue;
            }
            // nlohmann's json keeps object members sorted by name, so positions in the list follow
            // the names and not the order in the file.
            for (auto b = it->begin(); b != it->end(); ++b) {
                Button button{b.key(), reader.Controls(*b, "buttons." + b.key())};
                map.buttons.push_back(std::move(button));
            }
        } else if (key == "axes") {
            if (!it->is_object()) {
                reader.Fail(key, "expected an object of axis names");
                continue;
            }
            for (auto a = it->begin(); a != it->end(); ++a) {
                Axis axis{a.key(), {}};
                std::string akey = "axes." + a.key();
                if (!a->is_array()) {
                    reader.Fail(akey, "expected a list of sources");
                    // Dropping the axis here is fine because the fault just counted refuses the
                    // map anyway; going on lets the other axes be checked.
                    continue;
                }
                for (size_t i = 0; i < a->size(); ++i) {
                    AxisSource s;
                    reader.Source((*a)[i], akey + "[" + std::to_string(i) + "]", s);
                    axis.sources.push_back(std::move(s));
                }
                map.axes.push_back(std::move(axis));
            }
        } else if (key == "mouseAsTouch") {
            reader.Flag(root, "mouseAsTouch", "", map.mouseAsTouch);
        } else if (key == "padButtonThreshold") {
            // The lower limit stays above 0, which is where a trigger rests. As a float it is
            // about 0.0099999998, so 0.01 written in the file still passes.
            reader.Number(root, "padButtonThreshold", "", 0.01f, 1, false, map.padButtonThreshold);
        } else {
            reader.Fail(key, "unknown field");
        }
    }
    if (reader.errors() > 0) {
        Diag::Error(file + ": input map refused (" + std::to_string(reader.errors()) + " fault(s)); the previous map stays");
        return false;
    }
    // The indexes store positions and not pointers, so they stay right when the whole map is moved
    // on the next line.
    map.Index();
    out = std::move(map);
    return true;
}

// Rebuilds the name and id lookups from the lists. It clears them first, so it can run again on a
// map that was indexed before.
void InputMap::Index() {
    buttonIndex_.clear();
    axisIndex_.clear();
    for (size_t i = 0; i < buttons.size(); ++i) buttonIndex_.emplace(buttons[i].name, static_cast<int>(i));
    for (size_t i = 0; i < axes.size(); ++i) axisIndex_.emplace(axes[i].name, static_cast<int>(i));
    // Two names with one id would make the id ambiguous: the first keeps it, the other is
    // reached by name only.
    auto byId = [](auto& list, std::unordered_map<int, int>& out, const char* what) {
        out.clear();
        for (size_t i = 0; i < list.size(); ++i) {
            // emplace does not replace an entry: when the id is taken, fresh is false and
            // it->second is the position of the name that holds it.
            auto [it, fresh] = out.emplace(InputStringToHash(list[i].name), static_cast<int>(i));
            // The names are compared as well, so the same name listed twice is not reported as a
            // clash of ids.
            if (!fresh && list[static_cast<size_t>(it->second)].name != list[i].name)
                Diag::Error(std::string("input map: ") + what + "s '" + list[static_cast<size_t>(it->second)].name +
                            "' and '" + list[i].name + "' hash to the same id; '" + list[i].name +
                            "' is found by name only");
        }
    };
    byId(buttons, buttonById_, "button");
    byId(axes, axisById_, "axis");
}

// Expects an id made by InputStringToHash. For a pair of names that share an id, this finds the
// one that came first in the list.
int InputMap::FindButtonById(int id) const {
    auto it = buttonById_.find(id);
    return it == buttonById_.end() ? -1 : it->second;
}

int InputMap::FindAxisById(int id) const {
    auto it = axisById_.find(id);
    return it == axisById_.end() ? -1 : it->second;
}

int InputMap::FindButton(std::string_view name) const {
    // The map's std::less<> comparator accepts a string_view directly, so no std::string is built
    // for a lookup.
    auto it = buttonIndex_.find(name);
    return it == buttonIndex_.end() ? -1 : it->second;
}

int InputMap::FindAxis(std::string_view name) const {
    auto it = axisIndex_.find(name);
    return it == axisIndex_.end() ? -1 : it->second;
}

}  // namespace engine
