/*
 * Converts a recorded run to JSON lines and back. ToText writes the header and then a line per
 * frame; Parse gives the first line that is not blank to ReadHeader and later ones to ReadFrame,
 * which passes events on to EventFromJson. The readers share the text why: whoever fails fills it,
 * and Parse then gives up the whole recording. Writer and readers have to agree on keys and
 * defaults, since event fields at zero, false or empty are left out of the file and keep a fresh
 * InputEvent's value when read.
 */
#include "app/RunRecording.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/scene/Content.h"

using engine::InputEvent;
using nlohmann::json;

namespace {

// Indexed by the value of InputEvent::Type, so the order has to follow that enum. The names
// themselves are what files hold: changing one makes recordings that use the old name unreadable.
constexpr std::array<const char*, 19> kTypeNames = {
    "KeyDown",       "KeyUp",           "MouseMove",      "MouseButtonDown",  "MouseButtonUp",
    "MouseWheel",    "FingerDown",      "FingerMove",     "FingerUp",         "FingerCancel",
    "PadConnected",  "PadDisconnected", "PadButtonDown",  "PadButtonUp",      "PadAxis",
    "VirtualButtonDown", "VirtualButtonUp", "VirtualAxis", "FocusLost"};
// Ties only the length to the enum, so a type added before FocusLost without a name stops the
// build; the order has to be kept by hand.
static_assert(kTypeNames.size() == static_cast<size_t>(InputEvent::Type::FocusLost) + 1);

json EventToJson(const InputEvent& e) {
    json j;
    j["t"] = kTypeNames[static_cast<size_t>(e.type)];
    if (e.code) j["code"] = e.code;
    if (e.device) j["device"] = e.device;
    // Both parts are written when either is non-zero, because Pair accepts only a list of two.
    if (e.position.x != 0 || e.position.y != 0) j["pos"] = {e.position.x, e.position.y};
    if (e.delta.x != 0 || e.delta.y != 0) j["delta"] = {e.delta.x, e.delta.y};
    if (e.hasDelta) j["has_delta"] = true;
    if (e.value != 0) j["value"] = e.value;
    if (!e.name.empty()) j["name"] = e.name;
    return j;
}

bool FiniteFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // The limit lies a little under the largest float, about 3.4e38, so the cast below cannot
    // overflow: 1e39 is finite as a double but is refused here. On failure out is untouched.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
    out = static_cast<float>(d);
    return true;
}

// A missing key counts as success and leaves out as it was; only a key that is there but malformed
// sets why.
bool Pair(const json& j, const char* key, engine::Vector2& out, std::string& why) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    // The size is tested before the elements are read, since indexing past the end of a const
    // array is undefined.
    if (!it->is_array() || it->size() != 2 || !FiniteFloat((*it)[0], out.x) || !FiniteFloat((*it)[1], out.y)) {
        why = std::string("\"") + key + "\" must be two finite numbers";
        return false;
    }
    return true;
}

std::optional<InputEvent> EventFromJson(const json& j, std::string& why) {
    if (!j.is_object()) {
        why = "an event must be an object";
        return std::nullopt;
    }
    InputEvent e;
    auto t = j.find("t");
    if (t == j.end() || !t->is_string()) {
        why = "an event needs its type \"t\"";
        return std::nullopt;
    }
    // The position found is the enum value: "KeyUp" stops at 1. Reaching the end of the table
    // means the name is unknown.
    size_t type = 0;
    while (type < kTypeNames.size() && *t != kTypeNames[type]) ++type;
    if (type == kTypeNames.size()) {
        why = "unknown event type " + t->dump();
        return std::nullopt;
    }
    e.type = static_cast<InputEvent::Type>(type);
    if (auto c = j.find("code"); c != j.end()) {
        if (!c->is_number_integer() || c->get<int64_t>() < -1000000 || c->get<int64_t>() > 1000000) {
            why = "\"code\" must be a whole number";
            return std::nullopt;
        }
        e.code = c->get<int>();
    }
    if (auto d = j.find("device"); d != j.end()) {
        if (!d->is_number_integer()) {
            why = "\"device\" must be a whole number";
            return std::nullopt;
        }
        e.device = d->get<int64_t>();
    }
    if (!Pair(j, "pos", e.position, why) || !Pair(j, "delta", e.delta, why)) return std::nullopt;
    if (auto h = j.find("has_delta"); h != j.end()) {
        if (!h->is_boolean()) {
            why = "\"has_delta\" must be true or false";
            return std::nullopt;
        }
        e.hasDelta = h->get<bool>();
    }
    if (auto v = j.find("value"); v != j.end() && !FiniteFloat(*v, e.value)) {
        why = "\"value\" must be a finite number";
        return std::nullopt;
    }
    if (auto n = j.find("name"); n != j.end()) {
        if (!n->is_string()) {
            why = "\"name\" must be text";
            return std::nullopt;
        }
        e.name = n->get<std::string>();
    }
    return e;
}

bool ReadHeader(const json& h, RunRecording& out, std::string& why) {
    // The key has to be known to exist before h["recording"] is read below, because on a const
    // object that access is undefined for a missing key.
    if (!h.is_object() || !h.contains("recording")) {
        why = "not a recording (the first line must be its header)";
        return false;
    }
    // Tested ahead of the other fields, so a file of another format is refused for that reason and
    // not for a field it happens to lack.
    if (h["recording"] != RunRecording::kFormat) {
        why = "recording format " + h["recording"].dump() + " is not one this build reads (it reads " +
              std::to_string(RunRecording::kFormat) + ")";
        return false;
    }
    // A missing key yields null, which fails the type test, so absent and wrongly typed values
    // share one message. The same pattern serves the other required fields.
    const json& seed = h.value("seed", json());
    if (!seed.is_number_unsigned() || seed.get<uint64_t>() > UINT32_MAX) {
        why = "\"seed\" must be a whole number from 0 to 4294967295";
        return false;
    }
    out.seed = seed.get<uint32_t>();
    if (!h.value("scene", json()).is_string()) {
        why = "\"scene\" must be text";
        return false;
    }
    out.scene = h["scene"].get<std::string>();
    for (auto [key, field] : {std::pair{"width", &out.width}, std::pair{"height", &out.height}}) {
        const json& v = h.value(key, json());
        if (!v.is_number_integer() || v.get<int64_t>() < 16 || v.get<int64_t>() > 8192) {
            why = std::string("\"") + key + "\" must be 16 to 8192 pixels";
            return false;
        }
        *field = v.get<int>();
    }
    const json& step = h.value("frame_seconds", json());
    if (!step.is_number() || !(step.get<double>() > 0) || step.get<double>() > 1) {
        why = "\"frame_seconds\" must be above 0 and at most 1";
        return false;
    }
    out.frameSeconds = step.get<double>();
    if (auto ads = h.find("ads"); ads != h.end()) {
        if (!ads->is_string() || (*ads != "fill" && *ads != "nofill" && *ads != "offline")) {
            why = "\"ads\" must be fill, nofill or offline";
            return false;
        }
        out.ads = ads->get<std::string>();
    }
    return true;
}

bool ReadFrame(const json& j, RunRecording::Frame& out, std::string& why) {
    if (!j.is_object()) {
        why = "a frame must be an object";
        return false;
    }
    const json& dt = j.value("dt", json());
    // Zero is allowed for a single frame, unlike for the header's frame_seconds.
    if (!dt.is_number() || !std::isfinite(dt.get<double>()) || dt.get<double>() < 0 || dt.get<double>() > 10) {
        why = "\"dt\" must be 0 to 10 seconds";
        return false;
    }
    out.seconds = dt.get<double>();
    const json& hash = j.value("hash", json());
    // An empty text passes, and has to: main records one for a frame that had no active scene.
    if (!hash.is_string()) {
        why = "\"hash\" must be text";
        return false;
    }
    out.hash = hash.get<std::string>();
    if (auto ev = j.find("events"); ev != j.end()) {
        if (!ev->is_array()) {
            why = "\"events\" must be a list";
            return false;
        }
        for (const json& e : *ev) {
            auto event = EventFromJson(e, why);
            if (!event) return false;
            out.events.push_back(std::move(*event));
        }
    }
    return true;
}

}  // namespace

std::string RunRecording::ToText() const {
    json header = {{"recording", kFormat}, {"seed", seed},          {"scene", scene},
                   {"width", width},       {"height", height},      {"frame_seconds", frameSeconds}};
    // Left out when empty, because ReadHeader accepts a missing "ads" but not an empty one.
    if (!ads.empty()) header["ads"] = ads;
    // Without an indent, dump keeps an object on one line and escapes line breaks inside strings,
    // so Parse can split at every '\n'.
    std::string text = header.dump() + "\n";
    for (const Frame& f : frames) {
        json line = {{"dt", f.seconds}, {"hash", f.hash}};
        if (!f.events.empty()) {
            json events = json::array();
            for (const InputEvent& e : f.events) events.push_back(EventToJson(e));
            line["events"] = std::move(events);
        }
        // Names of virtual controls come from scripts and may hold any bytes.
        text += line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    }
    return text;
}

std::optional<RunRecording> RunRecording::Parse(std::string_view text, const std::string& source, std::string* error) {
    RunRecording out;
    bool haveHeader = false;
    size_t lineNo = 0;
    while (!text.empty()) {
        // Blank lines are counted too, so the number in a message matches what an editor shows.
        ++lineNo;
        const size_t end = text.find('\n');
        // For a last line without a line break end is npos, and substr then takes all that is
        // left.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        std::string why;
        // The false turns exceptions off: bad JSON comes back as a discarded value.
        json j = json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            why = "not a JSON object";
        } else if (!haveHeader) {
            haveHeader = ReadHeader(j, out, why);
        } else {
            Frame f;
            if (ReadFrame(j, f, why)) out.frames.push_back(std::move(f));
        }
        // A filled why is the only sign of failure looked at here. A reader that returned false
        // without setting it would have its line dropped silently and the parse would go on.
        if (!why.empty()) {
            if (error) *error = source + ":" + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        }
    }
    // Reached only when the text was empty or all blank; a bad first line has already returned
    // above.
    if (!haveHeader) {
        if (error) *error = source + ": empty, not a recording";
        return std::nullopt;
    }
    return out;
}

std::optional<RunRecording> RunRecording::LoadFile(const std::string& path, std::string* error) {
    auto text = engine::Content::ReadFile(path, error, kMaxFileBytes);
    if (!text) return std::nullopt;
    // Parse merely views the text, while the recording owns its strings, so the buffer may go when
    // this returns. The path becomes the source named in messages.
    return Parse(*text, path, error);
}
