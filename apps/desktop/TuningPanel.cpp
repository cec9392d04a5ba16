// Every editor turns its widget's value into the field registry's text form and hands it to
// host::Tuning, which writes it into the running scene; nothing here knows a component.
#include "TuningPanel.h"

#include "Window.h"
#include "content/FieldRegistry.h"

#include <imgui.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>

#include <charconv>
#include <cstdio>
#include <vector>

namespace ledge::play {
namespace {

constexpr float kPanelWidth = 380.0f;

// from_chars ignores the locale and leaves the value alone when it finds no number, so empty or
// unreadable text gives 0. It stops at the first character that does not fit.
float parseFloat(std::string_view text) {
    float value = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// As parseFloat: "12.5" gives 12, and text without a leading number gives 0.
int parseInt(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// "x,y" as the registry writes a vector.
std::pair<float, float> parseVec2(const std::string& text) {
    // "12,-3.5" gives 12 and -3.5. Text without a comma gives the zero vector.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return {0.0f, 0.0f};
    return {parseFloat(std::string_view(text).substr(0, comma)), parseFloat(std::string_view(text).substr(comma + 1))};
}

// "#AARRGGBB" or "#RRGGBB" as RGBA floats.
void parseColor(const std::string& text, float rgba[4]) {
    // Text of another length than the two known forms leaves the colour opaque white.
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
    if (text.size() != 9 && text.size() != 7) return;
    unsigned value = 0;
    std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
    const bool alpha = text.size() == 9;
    // The lengths include the '#', so 9 means that alpha leads. "#80FF0000" gives alpha 128 / 255,
    // about 0.5, with full red; the six-digit form has no alpha and counts as opaque.
    rgba[3] = alpha ? static_cast<float>((value >> 24) & 0xff) / 255.0f : 1.0f;
    rgba[0] = static_cast<float>((value >> 16) & 0xff) / 255.0f;
    rgba[1] = static_cast<float>((value >> 8) & 0xff) / 255.0f;
    rgba[2] = static_cast<float>(value & 0xff) / 255.0f;
}

std::string colorText(const float rgba[4]) {
    // Adding 0.5 rounds to the nearest byte instead of cutting off: 0.5 becomes 128, written 80. A
    // byte that parseColor turned into a float therefore comes back unchanged.
    auto byte = [](float f) { return static_cast<unsigned>(f * 255.0f + 0.5f) & 0xff; };
    char out[16];
    std::snprintf(out, sizeof out, "#%02x%02x%02x%02x", byte(rgba[3]), byte(rgba[0]), byte(rgba[1]), byte(rgba[2]));
    return out;
}

void heading(const char* text) {
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::TextUnformatted(text);
}

// Gives a label such as "Door 'exit' #16". ImGui derives a list entry's identity from its label,
// so the map id also keeps objects of the same class and name apart there.
std::string objectLabel(const content::PlacedObject& o) {
    std::string label = o.className;
    if (o.root && !o.root->name.empty()) label += " '" + o.root->name + "'";
    return label + " #" + std::to_string(o.mapId);
}

} // namespace

// The context must exist before GetIO() and the back ends are used. The back ends keep the
// window's SDL handles, so the window has to outlive the panel.
TuningPanel::TuningPanel(Window& window) : window_(window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr; // no imgui.ini beside the user's files
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForSDLRenderer(window_.sdlWindow());
    ImGui_ImplSDLRenderer_Init(window_.sdlRenderer());
}

TuningPanel::~TuningPanel() {
    // Reverse order of the constructor: the back ends release their resources while the context
    // they are registered in still exists.
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool TuningPanel::handle(const SDL_Event& event) {
    if (!open_) return false;
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_MOUSEMOTION) pointer_ = {event.motion.x, event.motion.y};
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) pointer_ = {event.button.x, event.button.y};
    // ImGui works these flags out in NewFrame, so they reflect the panel as last drawn. Keys are
    // withheld from the game just while a text field wants them; otherwise the game stays playable
    // with the panel open. Mouse motion is passed on in either case.
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: return io.WantCaptureMouse;
    case SDL_TEXTINPUT: return io.WantTextInput;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return io.WantTextInput;
    default: return false;
    }
}

// The right and bottom edges are exclusive: a panel at x 900 with width 380 covers 900 to 1279.
// The area is left over from the last draw, so open_ is tested first.
bool TuningPanel::covers(int x, int y) const {
    return open_ && x >= area_.x && x < area_.x + area_.w && y >= area_.y && y < area_.y + area_.h;
}

// Knows the widgets submitted in the last draw with the panel open. The rectangle is not clipped,
// so a row scrolled out of its list can lie outside the visible part.
std::optional<SDL_Rect> TuningPanel::widget(const std::string& id) const {
    const auto found = widgets_.find(id);
    if (found == widgets_.end()) return std::nullopt;
    return found->second;
}

// ImGui's rectangle queries refer to the item submitted last, so this has to follow the widget
// directly, before another one is added.
void TuningPanel::remember(const std::string& id) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    widgets_[id] = SDL_Rect{static_cast<int>(min.x), static_cast<int>(min.y), static_cast<int>(max.x - min.x),
                            static_cast<int>(max.y - min.y)};
}

// Expects the game's picture to be in the back buffer already and leaves presenting to the caller.
// Undo, redo and field edits act at once through `tuning`; pause, step and save merely raise
// flags, which the caller collects with the take methods afterwards.
void TuningPanel::draw(host::Tuning& tuning, std::int64_t frame, bool paused) {
    if (!open_) return;
    widgets_.clear();
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The back end reads the pointer from SDL's state, which some video drivers leave without a
    // window; the events still say where it is.
    ImGuiIO& pointerIo = ImGui::GetIO();
    // This must stand between the back end's NewFrame, which may set the position, and
    // ImGui::NewFrame, which uses it to find the hovered widget.
    if (!ImGui::IsMousePosValid(&pointerIo.MousePos) && pointer_)
        pointerIo.MousePos = ImVec2(static_cast<float>(pointer_->first), static_cast<float>(pointer_->second));
    ImGui::NewFrame();

    const ImGuiIO& io = ImGui::GetIO();
    // Set again each frame so that the panel follows a resized window: at a width of 1280 it
    // starts at x 900 and fills the full height.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - kPanelWidth, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, io.DisplaySize.y), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.88f);
    ImGui::Begin("Tuning", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    const ImVec2 at = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    area_ = SDL_Rect{static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(size.x), static_cast<int>(size.y)};

    ImGui::Text("frame %lld%s", static_cast<long long>(frame), paused ? "  (paused)" : "");
    if (ImGui::Button(paused ? "Resume (P)" : "Pause (P)")) pauseToggle_ = true;
    ImGui::SameLine();
    if (ImGui::Button("Step (F10)")) step_ = true;
    ImGui::SameLine();
    // The Begin and End calls must pair up whether or not the button is disabled, so the condition
    // is an argument and not an if around them.
    ImGui::BeginDisabled(!tuning.canUndo());
    if (ImGui::Button("Undo")) tuning.undo(frame);
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!tuning.canRedo());
    if (ImGui::Button("Redo")) tuning.redo(frame);
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button(tuning.unsaved() ? "Save*" : "Save")) save_ = true;
    // The label switches between "Save" and "Save*", so the widget is remembered under a fixed id.
    remember("save");
    ImGui::Checkbox("save to template", &saveToTemplate_);
    // The text goes through "%s" so that a percent sign in it, from a file name for instance, is
    // not read as a format.
    if (!status_.empty()) ImGui::TextWrapped("%s", status_.c_str());

    // Drawn before the fields, so an object chosen in the list shows its fields in the same frame.
    drawObjects(tuning);
    drawFields(tuning, frame);
    ImGui::End();

    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

void TuningPanel::drawObjects(host::Tuning& tuning) {
    heading("Objects");
    if (ImGui::BeginListBox("##objects", ImVec2(-1.0f, 150.0f))) {
        for (const content::PlacedObject& o : tuning.objects()) {
            if (!o.root || o.className.empty()) continue;
            const bool chosen = o.mapId == tuning.selected();
            if (ImGui::Selectable(objectLabel(o).c_str(), chosen)) {
                tuning.select(o.mapId);
                // The message belongs to an edit of the object chosen before.
                error_.clear();
            }
            remember("object#" + std::to_string(o.mapId));
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", o.place.c_str());
        }
        ImGui::EndListBox();
    }
}

void TuningPanel::drawFields(host::Tuning& tuning, std::int64_t frame) {
    const content::PlacedObject* object = tuning.selectedObject();
    if (!object) {
        ImGui::TextDisabled("Choose an object: click it in the game or in the list.");
        return;
    }
    heading(objectLabel(*object).c_str());
    if (!error_.empty()) ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", error_.c_str());
    ImGui::TextDisabled("* differs from the map   m: set in the map");
    // When BeginTable returns false, EndTable must not be called, hence the direct return.
    if (!ImGui::BeginTable("fields", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingStretchProp))
        return;
    ImGui::TableSetupColumn("field", ImGuiTableColumnFlags_WidthStretch, 0.42f);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch, 0.40f);
    ImGui::TableSetupColumn("default", ImGuiTableColumnFlags_WidthStretch, 0.18f);
    // Copied: an edit may reselect and rebuild the list while it is walked.
    const std::vector<host::TuningField> fields = tuning.fields();
    for (const host::TuningField& field : fields) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // Compares the text forms, so setting a field back to its loaded value by hand removes the
        // mark again.
        const bool changed = tuning.valueOf(field) != field.loaded;
        ImGui::Text("%s%s%s", changed ? "* " : "", field.setInMap ? "m " : "", field.prefab.property.c_str());
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s (%s)\n%s", field.prefab.component.c_str(),
                              std::string(content::fieldTypeName(field.prefab.field->type)).c_str(),
                              field.prefab.field->description.c_str());
        ImGui::TableNextColumn();
        // The editors all use the label "##v", which shows no text. The property name on the id
        // stack keeps them distinct; without it ImGui would take them for one widget.
        ImGui::PushID(field.prefab.property.c_str());
        ImGui::SetNextItemWidth(-1.0f);
        drawEditor(tuning, field, frame);
        remember("field:" + field.prefab.property);
        ImGui::PopID();
        ImGui::TableNextColumn();
        ImGui::TextDisabled("%s", field.prefab.defaultText.c_str());
    }
    ImGui::EndTable();
}

// Reads the field's text, lets the widget for its type work on a local copy, and fills `next` when
// the widget reports a change. An untouched widget leaves `next` empty, so merely showing a field
// does not rewrite its text in another rounding.
void TuningPanel::drawEditor(host::Tuning& tuning, const host::TuningField& field, std::int64_t frame) {
    const std::string current = tuning.valueOf(field);
    std::optional<std::string> next;
    const content::FieldDef& def = *field.prefab.field;
    using content::FieldType;
    switch (def.type) {
    case FieldType::Bool: {
        bool value = current == "true";
        if (ImGui::Checkbox("##v", &value)) next = value ? "true" : "false";
        break;
    }
    case FieldType::Int: {
        int value = parseInt(current);
        // The speed is the change per pixel: at 0.2 a drag of five pixels moves the value by one.
        if (ImGui::DragInt("##v", &value, 0.2f)) next = std::to_string(value);
        break;
    }
    case FieldType::Float: {
        // Drag to change; Ctrl+click (or double-click) to type the exact value.
        float value = parseFloat(current);
        // Ten pixels of drag change the value by 5. Equal minimum and maximum mean no limits to
        // ImGui.
        if (ImGui::DragFloat("##v", &value, 0.5f, 0.0f, 0.0f, "%g")) next = content::formatFloat(value);
        break;
    }
    case FieldType::Vec2: {
        const auto [x, y] = parseVec2(current);
        float value[2] = {x, y};
        if (ImGui::DragFloat2("##v", value, 0.5f, 0.0f, 0.0f, "%g"))
            next = content::formatFloat(value[0]) + "," + content::formatFloat(value[1]);
        break;
    }
    case FieldType::Color: {
        float rgba[4];
        parseColor(current, rgba);
        if (ImGui::ColorEdit4("##v", rgba, ImGuiColorEditFlags_NoInputs)) next = colorText(rgba);
        break;
    }
    case FieldType::Enum: {
        const content::EnumDef* names = content::findEnum(def.detail);
        // An enum that is not registered gets no combo box, and `next` stays empty.
        if (names && ImGui::BeginCombo("##v", current.c_str())) {
            for (const auto& [name, value] : names->values)
                if (ImGui::Selectable(name.c_str(), name == current)) next = name;
            ImGui::EndCombo();
        }
        break;
    }
    case FieldType::Layer:
    case FieldType::LayerSet: {
        const content::LayerNames layers = tuning.layerNames();
        if (ImGui::BeginCombo("##v", current.empty() ? "(none)" : current.c_str())) {
            std::string why;
            // A set is a mask with one bit per layer. Text that does not parse counts as the empty
            // set, so its boxes are shown clear.
            const LayerMask mask = def.type == FieldType::LayerSet
                                       ? content::parseLayerSet(current, layers, why).value_or(0)
                                       : 0;
            for (const auto& [name, layer] : layers.all()) {
                if (def.type == FieldType::Layer) {
                    if (ImGui::Selectable(name.c_str(), name == current)) next = name;
                    continue;
                }
                bool on = (mask >> layer) & 1u;
                if (ImGui::Checkbox(name.c_str(), &on))
                    next = content::formatLayerSet(on ? (mask | (LayerMask{1} << layer)) : (mask & ~(LayerMask{1} << layer)),
                                                   layers);
            }
            ImGui::EndCombo();
        }
        break;
    }
    case FieldType::Object:
    case FieldType::Component: {
        // Empty text and "none" are different values: the first is shown as the reference the
        // level was loaded with, the second is an explicit choice.
        if (ImGui::BeginCombo("##v", current.empty() ? "(as loaded)" : current.c_str())) {
            if (ImGui::Selectable("none")) next = "none";
            // The value stored is the object's name, so unnamed objects cannot be offered.
            for (const content::PlacedObject& o : tuning.objects())
                if (o.root && !o.root->name.empty() && ImGui::Selectable(o.root->name.c_str(), o.root->name == current))
                    next = o.root->name;
            ImGui::EndCombo();
        }
        break;
    }
    case FieldType::String:
    case FieldType::Events: {
        char text[512];
        std::snprintf(text, sizeof text, "%s", current.c_str());
        // The edit is applied on Enter and not with each key typed. The local buffer is refilled
        // from the field every frame; ImGui keeps its own copy of the text while it is being typed
        // and hands it over on Enter.
        if (ImGui::InputText("##v", text, sizeof text, ImGuiInputTextFlags_EnterReturnsTrue)) next = text;
        break;
    }
    }
    if (!next) return;
    // A drag that goes on is one step of undo, however many frames it lasts.
    const bool continuing = ImGui::IsItemActive() && !ImGui::IsItemActivated();
    // The result replaces the previous message, so an edit that returns empty text clears it.
    // drawFields prints the message above the table, before the editors run, so a new one appears
    // in the next frame.
    error_ = tuning.edit(field, *next, frame, continuing);
}

} // namespace ledge::play
