// The developer overlay over Dear ImGui with its SDL2 and OpenGL 3 backends. Sections:
//   1. phase clock: marker systems at both ends of each frame phase, present only while shown
//   2. the windows: frame, scene tree, inspector
//   3. the overlay system: toggling, lazy ImGui start, SDL event feed, drawing after the UI
#include "engine/ui/DevOverlay.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/FieldCodecs.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// ---------------------------------------------------------------------------------------------
// 1. Phase clock

using Clock = std::chrono::steady_clock;

// Moments within one frame, in the order they occur. MarkCount sizes the arrays in PhaseClock.
enum Mark { EventsBegin, EventsEnd, PhysicsBegin, AnimateBegin, AnimateEnd, RenderBegin, RenderEnd, EndBegin, EndEnd, MarkCount };
// One name per duration, in the order FrameDone fills ms; the two lists and kPhaseCount have to
// change together.
constexpr const char* kPhaseNames[] = {"1 events + pointers", "2-4 start, update, sequences", "5 physics steps",
                                       "6 animation", "7 late update", "8 render + UI", "9 end of frame"};
constexpr int kPhaseCount = 7;

// Markers record time points through Hit during the frame, and FrameDone turns them into smoothed
// durations at its end. seen tells this frame's marks from stale ones left in at.
struct PhaseClock {
    std::array<Clock::time_point, MarkCount> at{};
    std::array<bool, MarkCount> seen{};
    std::array<double, kPhaseCount> smoothedMs{};

    void Hit(Mark m) {
        // Physics may step several times a frame. Keeping the first mark makes the phase span from
        // the first step to the start of animation.
        if (m == PhysicsBegin && seen[PhysicsBegin]) return;  // the first step of the frame
        at[m] = Clock::now();
        seen[m] = true;
    }
    static double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
    void FrameDone() {
        // The markers can be added partway through a frame, when the overlay is toggled. Such a
        // frame lacks its first mark and is dropped instead of being measured against an old time
        // point.
        if (!seen[EventsBegin] || !seen[EndEnd]) return seen.fill(false);
        // In a frame without a physics step, the update phase runs up to the start of animation
        // and physics counts as zero.
        const auto updateEnd = seen[PhysicsBegin] ? at[PhysicsBegin] : at[AnimateBegin];
        const double ms[kPhaseCount] = {Ms(at[EventsBegin], at[EventsEnd]), Ms(at[EventsEnd], updateEnd),
                                        seen[PhysicsBegin] ? Ms(at[PhysicsBegin], at[AnimateBegin]) : 0.0,
                                        Ms(at[AnimateBegin], at[AnimateEnd]), Ms(at[AnimateEnd], at[RenderBegin]),
                                        Ms(at[RenderBegin], at[RenderEnd]), Ms(at[EndBegin], at[EndEnd])};
        // Moves a tenth of the way to the new value: 2 ms followed by a 12 ms frame shows 3 ms.
        // The averages start at zero, so a steady 10 ms reads 1.0, 1.9, 2.71 and climbs from
        // there.
        for (int i = 0; i < kPhaseCount; ++i) smoothedMs[static_cast<size_t>(i)] += (ms[i] - smoothedMs[static_cast<size_t>(i)]) * 0.1;
        seen.fill(false);
    }
};

// Written by the two markers and read by the Frame window. The averages outlive hiding the overlay
// and carry on from there when it is shown again.
PhaseClock g_clock;

// The frame loop runs systems by priority inside each phase; one marker at each extreme brackets
// everything the phase does without touching the loop itself.
class PhaseMarker final : public EngineSystem {
public:
    explicit PhaseMarker(bool first) : first_(first) {}
    const char* SystemName() const override { return first_ ? "overlay.clock.begin" : "overlay.clock.end"; }
    int Priority() const override { return first_ ? INT_MIN : INT_MAX; }
    void PlatformEvents() override { g_clock.Hit(first_ ? EventsBegin : EventsEnd); }
    // No end mark is needed here, because the start of animation closes the physics phase.
    void BeforeFixedStep(float) override {
        if (first_) g_clock.Hit(PhysicsBegin);
    }
    void Animate(float) override { g_clock.Hit(first_ ? AnimateBegin : AnimateEnd); }
    void Render() override { g_clock.Hit(first_ ? RenderBegin : RenderEnd); }
    // The closing marker must record EndEnd before FrameDone, which discards a frame without it.
    void EndOfFrame() override {
        g_clock.Hit(first_ ? EndBegin : EndEnd);
        if (!first_) g_clock.FrameDone();
    }

private:
    bool first_;
};

PhaseMarker g_begin(true), g_end(false);

// ---------------------------------------------------------------------------------------------
// 2. Windows

Ref<GameObject> g_selected;

// Draws one object's row and, when it is open, its children by recursion. An object flagged
// hideAndDontSave is left out together with everything below it.
void treeNode(GameObject* go) {
    if (go->hideAndDontSave) return;
    // Rows share the labels "##active" and "node", so the object's address is what keeps their
    // ImGui state apart.
    ImGui::PushID(go);
    const bool leaf = go->transform()->childCount() == 0;
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (leaf) flags |= ImGuiTreeNodeFlags_Leaf;
    if (g_selected.get() == go) flags |= ImGuiTreeNodeFlags_Selected;
    bool active = go->activeSelf();
    if (ImGui::Checkbox("##active", &active)) go->SetActive(active);
    ImGui::SameLine();
    // Read after the checkbox may have changed the state. Nothing changes it between here and the
    // matching test below, so the style push and pop stay balanced.
    if (!go->activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
    const bool open = ImGui::TreeNodeEx("node", flags, "%s  [%s, layer %d]", go->name().c_str(), go->tag().c_str(), go->layer());
    if (!go->activeInHierarchy()) ImGui::PopStyleColor();
    // A click on the arrow just opens or closes the node; a click elsewhere on the row selects the
    // object.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) g_selected = go;
    if (open) {
        for (GameObject* child : go->ChildObjects()) treeNode(child);
        ImGui::TreePop();
    }
    ImGui::PopID();
}

// Edits through the field's own codec (JSON out, JSON back in), so every check a scene file
// gets applies to an edit too and no field is written through a guessed C++ type.
void fieldRow(const FieldInfo& f, void* owner) {
    void* addr = f.address(owner);
    SaveContext save;
    // The kind of JSON the codec writes decides the widget, so a new field type needs no code here
    // if its JSON is one of the kinds handled below.
    nlohmann::json j = f.codec->Write(addr, save);
    nlohmann::json edited = j;
    bool changed = false;
    const char* label = f.name.c_str();
    if (j.is_boolean()) {
        bool v = j.get<bool>();
        // Tested before the number cases, as is the integer case before the general one: is_number
        // is true for integers too, and they would end up in the float widget.
        if ((changed = ImGui::Checkbox(label, &v))) edited = v;
    } else if (j.is_number_integer()) {
        int v = static_cast<int>(j.get<long long>());
        if ((changed = ImGui::InputInt(label, &v))) edited = v;
    } else if (j.is_number()) {
        float v = j.get<float>();
        if ((changed = ImGui::DragFloat(label, &v, 0.01f))) edited = v;
    } else if (j.is_string()) {
        char buf[256];
        std::strncpy(buf, j.get<std::string>().c_str(), sizeof buf - 1);
        // strncpy writes no terminator when the text fills the space it is given, so the last byte
        // is set by hand.
        buf[sizeof buf - 1] = 0;
        // Reports a change on Enter, so half-typed text is not handed to the codec.
        if ((changed = ImGui::InputText(label, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue))) edited = std::string(buf);
    } else if (j.is_array() && j.size() >= 2 && j.size() <= 4 &&
               std::all_of(j.begin(), j.end(), [](const nlohmann::json& e) { return e.is_number(); })) {
        // Two to four numbers are edited as one row. An array such as [1, 2, 3] takes DragFloat3
        // and is rebuilt with three elements, so its length is kept.
        float v[4] = {};
        for (size_t i = 0; i < j.size(); ++i) v[i] = j[i].get<float>();
        const int n = static_cast<int>(j.size());
        changed = n == 2 ? ImGui::DragFloat2(label, v, 0.01f) : n == 3 ? ImGui::DragFloat3(label, v, 0.01f) : ImGui::DragFloat4(label, v, 0.01f);
        if (changed) {
            edited = nlohmann::json::array();
            for (int i = 0; i < n; ++i) edited.push_back(v[i]);
        }
    } else {
        // Other JSON is shown read-only. Text over 120 characters is cut to 117 plus three dots,
        // 120 in all.
        const std::string text = j.dump();
        ImGui::TextDisabled("%s: %s", label, text.size() > 120 ? (text.substr(0, 117) + "...").c_str() : text.c_str());
    }
    if (changed) {
        LoadContext ctx;
        // Object references have nothing to resolve against here, so each lookup answers null.
        ctx.resolve = [](std::string_view) -> GameObject* { return nullptr; };
        if (!f.codec->Read(edited, addr, ctx)) Diag::Warning("overlay: field '" + f.name + "' not changed: " + ctx.error);
    }
}

// Shows the selected object's components and their reflected fields. Edits go straight to the live
// object.
void inspector() {
    GameObject* go = g_selected.get();
    if (!go) {
        ImGui::TextDisabled("Select an object in the scene tree.");
        return;
    }
    ImGui::Text("%s", go->transform()->Path().c_str());
    ImGui::Text("tag %s, layer %d, %s", go->tag().c_str(), go->layer(), go->activeInHierarchy() ? "active" : "inactive");
    for (auto& c : go->components()) {
        if (c->life().destroyed) continue;
        const TypeInfo* type = c->type();
        // Two components of the same type have the same header text and field labels; the address
        // keeps them apart.
        ImGui::PushID(c.get());
        if (ImGui::CollapsingHeader(type ? type->name.c_str() : "(unregistered component)", ImGuiTreeNodeFlags_DefaultOpen)) {
            bool enabled = c->enabled();
            if (ImGui::Checkbox("enabled", &enabled)) c->SetEnabled(enabled);
            // Each field belongs to the type that declares it; that type finds its own address.
            for (const TypeInfo* t = type; t; t = t->base) {
                // A type without toSelf, or one that yields null for this component, is passed
                // over, and the walk goes on with its base.
                void* self = t->toSelf ? t->toSelf(c.get()) : nullptr;
                if (!self) continue;
                for (const FieldInfo& f : t->fields) fieldRow(f, self);
            }
        }
        ImGui::PopID();
    }
}

// Begin and End are paired even when Begin returns false for a collapsed window, as ImGui
// requires. Positions and sizes are starting values; with no ini file they apply anew in each run.
void drawWindows() {
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(330, 230), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Frame")) {
        const FrameStats& s = FrameLoop::stats();
        ImGui::Text("frame %llu  %.2f ms  (%d physics steps)", static_cast<unsigned long long>(Time::frameCount()),
                    s.lastFrameMicros / 1000.0, s.physicsSteps);
        ImGui::Text("time scale %.2f  dt %.4f s", Time::timeScale(), Time::deltaTime());
        ImGui::Separator();
        // This runs inside the render phase, before FrameDone, so the figures reach up to the
        // previous frame.
        for (int i = 0; i < kPhaseCount; ++i) ImGui::Text("%-30s %7.3f ms", kPhaseNames[i], g_clock.smoothedMs[static_cast<size_t>(i)]);
        ImGui::Separator();
        ImGui::Text("timed sequences pending:     %zu", Scheduler::activeCoroutineCount());
        ImGui::Text("scheduled operations pending: %zu", Scheduler::scheduledInvokeCount());
    }
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(10, 250), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(330, 400), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Scene")) {
        if (Scene* scene = SceneManager::GetActiveScene()) {
            ImGui::Text("%s (%zu objects)", scene->name().c_str(), scene->objectCount());
            for (Transform* root : scene->roots()) treeNode(root->gameObject());
        } else {
            ImGui::TextDisabled("no scene loaded");
        }
    }
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(350, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(380, 640), ImGuiCond_FirstUseEver);
    // Comes after the tree, so an object clicked there is already shown here in the same frame.
    if (ImGui::Begin("Inspector")) inspector();
    ImGui::End();
}

// ---------------------------------------------------------------------------------------------
// 3. The overlay system

class OverlaySystem final : public EngineSystem {
public:
    const char* SystemName() const override { return "ui.overlay"; }
    int Priority() const override { return 200; }  // drawn over the user interface (100)

    void PlatformEvents() override {
        if (!Application::hasWindow()) return;
        bool toggle = Input::GetKeyDown(KeyCode::F1);
        // Four fingers down together: toggles once, re-armed when every finger has lifted.
        int held = 0;
        for (const Touch& t : Input::touches())
            if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) ++held;
        // Sets the flag instead of toggling at once, so F1 and a fourth finger in the same frame
        // flip the overlay once, not twice.
        if (held >= 4 && armed_) toggle = true, armed_ = false;
        if (held == 0) armed_ = true;
        if (toggle) SetShown(!shown_);
    }

    // The order is ImGui's: both backends begin the frame before ImGui::NewFrame, and the draw
    // data exists once ImGui::Render has run.
    void Render() override {
        if (!shown_ || !started_) return;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        drawWindows();
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }

    // Start comes first, so if ImGui cannot start, the overlay stays hidden and no marker is
    // added. The comparison with shown_ keeps the markers from being added or removed twice.
    void SetShown(bool on) {
        if (on && !Start()) return;
        if (on == shown_) return;
        shown_ = on;
        if (on) {
            FrameLoop::AddSystem(&g_begin);
            FrameLoop::AddSystem(&g_end);
        } else {
            FrameLoop::RemoveSystem(&g_begin);
            FrameLoop::RemoveSystem(&g_end);
        }
    }
    bool shown() const { return shown_; }

    // Undoes Start in reverse. The event watch goes first, since it calls into the SDL backend,
    // and the context goes last, since both backends keep their state in it. Calling this when
    // ImGui was not started does no harm beyond hiding the overlay.
    void Shutdown() {
        SetShown(false);
        if (!started_) return;
        SDL_DelEventWatch(&OverlaySystem::OnEvent, this);
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        started_ = false;
    }

private:
    // ImGui starts the first time the overlay is shown, on the window's own GL context.
    bool Start() {
        if (started_) return true;
        // A failed start is remembered, so later toggles neither try again nor repeat the message.
        if (failed_) return false;
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_GLContext context = SDL_GL_GetCurrentContext();
        if (!window || !context || !Renderer::hasDevice()) {
            failed_ = true;
            Diag::Warning("overlay: no window with a GL context; the developer overlay stays off");
            return false;
        }
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the game
        ImGui::StyleColorsDark();
        // The GLSL version has to suit the context: desktop GL takes 330 core, OpenGL ES takes 300
        // es.
        const char* glsl = epoxy_is_desktop_gl() ? "#version 330 core" : "#version 300 es";
        if (!ImGui_ImplSDL2_InitForOpenGL(window, context) || !ImGui_ImplOpenGL3_Init(glsl)) {
            Diag::Error("overlay: Dear ImGui could not start on this GL context; the developer overlay stays off");
            ImGui::DestroyContext();
            failed_ = true;
            return false;
        }
        // Added once both backends are up. Removal has to name the same function and pointer, as
        // Shutdown does.
        SDL_AddEventWatch(&OverlaySystem::OnEvent, this);
        started_ = true;
        return true;
    }

    // Sees every SDL event as the platform pumps them; ImGui takes them only while shown.
    static int OnEvent(void* self, SDL_Event* e) {
        auto* o = static_cast<OverlaySystem*>(self);
        if (o->shown_ && o->started_) ImGui_ImplSDL2_ProcessEvent(e);
        // SDL ignores the return value of an event watch, so the game still receives the event.
        return 0;
    }

    // started_ means ImGui and its backends are running, which outlasts hiding; shown_ is the
    // toggle; armed_ belongs to the four-finger gesture.
    bool shown_ = false, started_ = false, failed_ = false, armed_ = true;
};

// Shared by the module, which puts it in the frame loop, and by DevOverlay, which shows and hides
// it.
OverlaySystem g_overlay;

class OverlayModule final : public EngineModule {
public:
    const char* ModuleName() const override { return "ui.overlay"; }
    int InstallOrder() const override { return 86; }
    bool Install(const EngineConfig& config) override {
        // Reports success without adding the system. installed_ stays false, so Shutdown then does
        // nothing.
        if (config.headless) return true;  // absent in headless runs
        FrameLoop::AddSystem(&g_overlay);
        installed_ = true;
        return true;
    }
    void Shutdown() override {
        if (!installed_) return;
        // Closes ImGui and takes the markers out of the frame loop before the overlay itself
        // leaves it.
        g_overlay.Shutdown();
        FrameLoop::RemoveSystem(&g_overlay);
        installed_ = false;
    }

private:
    bool installed_ = false;
};

OverlayModule g_module;
// The initialiser registers the module during static initialisation. g_module has to be defined
// above it, because objects in one source file are constructed in order of definition.
[[maybe_unused]] const bool g_registered = ModuleRegistry::Register(&g_module);

}  // namespace

bool DevOverlay::available() { return Application::hasWindow() && !Application::isHeadless(); }
bool DevOverlay::visible() { return g_overlay.shown(); }
// Ignored without a window or in a headless run. Even with a window the overlay may stay hidden if
// ImGui fails to start, so visible() tells the outcome.
void DevOverlay::SetVisible(bool on) {
    if (!available()) return;
    g_overlay.SetShown(on);
}

}  // namespace engine
