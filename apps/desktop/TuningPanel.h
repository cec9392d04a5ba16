#pragma once
// The tuning panel of the desktop window (Dear ImGui through its SDL renderer back end): the level's
// objects, the fields of the chosen one with their editors, prefab defaults and marks, undo, redo
// and saving into the map. What it shows and changes is host::Tuning; this file only draws it.
//
//   Tab / F2 show or hide · click an object in the game view or in the list to choose it
//   Ctrl+Z undo · Ctrl+Shift+Z redo · Ctrl+S save into the map (or the template, when chosen)
#include "host/Tuning.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace ledge::play {

class Window;

class TuningPanel {
  public:
    explicit TuningPanel(Window& window);
    ~TuningPanel();
    TuningPanel(const TuningPanel&) = delete;
    TuningPanel& operator=(const TuningPanel&) = delete;

    bool isOpen() const { return open_; }
    void toggle() { open_ = !open_; }

    // Passes an event to the panel; true when the panel took it (the game must not see it).
    bool handle(const SDL_Event& event);
    // Draws the panel into the window's back buffer, over the game; `frame` is the next frame to
    // step, where edits apply from. `status` is a line to show (what the last save did).
    void draw(host::Tuning& tuning, std::int64_t frame, bool paused);

    // Requests the panel's buttons made during draw(), taken once.
    bool takePauseToggle() { return std::exchange(pauseToggle_, false); }
    bool takeStep() { return std::exchange(step_, false); }
    bool takeSave() { return std::exchange(save_, false); }
    bool saveToTemplate() const { return saveToTemplate_; }
    void setStatus(std::string status) { status_ = std::move(status); }

    // Where a widget was drawn in the last frame, in window pixels ("object#16", "field:JumpSpeed"),
    // so a test can click it.
    std::optional<SDL_Rect> widget(const std::string& id) const;
    // Whether the point (window pixels) lies on the panel.
    bool covers(int x, int y) const;

  private:
    void drawObjects(host::Tuning& tuning);
    void drawFields(host::Tuning& tuning, std::int64_t frame);
    void drawEditor(host::Tuning& tuning, const host::TuningField& field, std::int64_t frame);
    void remember(const std::string& id);

    Window& window_;
    bool open_ = false;
    bool pauseToggle_ = false;
    bool step_ = false;
    bool save_ = false;
    bool saveToTemplate_ = false;
    std::string status_;
    std::string error_;
    std::map<std::string, SDL_Rect> widgets_;
    SDL_Rect area_{0, 0, 0, 0};
    std::optional<std::pair<int, int>> pointer_; // the last position a mouse event gave
};

} // namespace ledge::play
