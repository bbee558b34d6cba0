#pragma once
// What the level's loop and its objects ask of the in-level menu (the HUD over a running level). The menu
// implements it and registers itself with Level::hud; until it does, a level plays without one: no buttons
// held, no hearts or bars to refresh, no pop-up delay.

class LevelHud {
  public:
    virtual ~LevelHud() = default;
    // Whether the on-screen left mover, right mover and jumper are held this frame.
    virtual bool leftHeld() const = 0;
    virtual bool rightHeld() const = 0;
    virtual bool jumpHeld() const = 0;
    virtual void updateHearts(bool animate) = 0;
    virtual void updateBar(float delay, bool animate) = 0;
    // Seconds the queued banners still want on screen; a won or lost level waits at least this long.
    virtual float popUpDelay() const = 0;
    virtual void setPopUpDelay(float seconds) = 0;
    // The pause menu's buttons (paused) or the play buttons.
    virtual void setButtonStates(bool paused) = 0;
};
