#pragma once
// Menus: a layer that takes touches and routes them to its items. A press selects the item under the
// finger; leaving the item unselects it and coming back re-selects it; lifting the finger over the same
// item activates it, anywhere else nothing happens. Disabled items never activate. Items also carry a
// focus flag for controller navigation; an item in focus draws a highlight plate behind its picture.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/label.h"
#include "engine/scene.h"

namespace engine {

class MenuItem : public Node {
  public:
    using Callback = std::function<void(MenuItem*)>;
    static Ptr<MenuItem> create(Callback cb = nullptr);

    MenuItem();
    ~MenuItem() override;

    // Runs the callback when enabled (touch release, or focus navigation calling it directly).
    virtual void activate();
    // Pressed look on and off.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }

    // Controller focus: drawn as a grey plate with a white frame around the item.
    virtual void focused() { inFocus_ = true; }
    virtual void unfocused() { inFocus_ = false; }
    bool isInFocus() const { return inFocus_; }

    // The item's rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }
    // Whether a world point falls on the item (visible and inside its content).
    bool hitTest(const Vec2& worldPoint) const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  protected:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
    bool inFocus_ = false;
};

// Shows one of up to three pictures: normal, selected while pressed, disabled while disabled (the
// normal one when a picture is missing).
class MenuItemSprite : public MenuItem {
  public:
    static Ptr<MenuItemSprite> create(Ptr<Node> normal, Ptr<Node> selected = nullptr,
                                      Ptr<Node> disabled = nullptr, Callback cb = nullptr);
    static Ptr<MenuItemSprite> create(Ptr<Node> normal, Ptr<Node> selected, Callback cb) {
        return create(std::move(normal), std::move(selected), nullptr, std::move(cb));
    }

    void setNormalImage(Ptr<Node> image);
    void setSelectedImage(Ptr<Node> image);
    void setDisabledImage(Ptr<Node> image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selectedImage_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

  protected:
    void replaceImage(Ptr<Node>& slot, Ptr<Node> image, int zOrder);
    void updateImages();

    Ptr<Node> normal_, selectedImage_, disabled_;
};

// The same from picture files (through the sprite's texture loading).
class MenuItemImage : public MenuItemSprite {
  public:
    static Ptr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile = "",
                                     const std::string& disabledFile = "", Callback cb = nullptr);
};

// A label (or any node) as an item. Disabled: drawn in the disabled colour. Pressed: slightly zoomed.
class MenuItemLabel : public MenuItem {
  public:
    static Ptr<MenuItemLabel> create(Ptr<Node> label, Callback cb = nullptr);

    Node* getLabel() const { return label_.get(); }
    void setLabel(Ptr<Node> label);
    // For a Label: changes its text and the item's size with it.
    void setString(const std::string& text);
    void setDisabledColor(const Color3B& c) { disabledColor_ = c; }
    const Color3B& getDisabledColor() const { return disabledColor_; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

  private:
    Ptr<Node> label_;
    Color3B disabledColor_{126, 126, 126};
    Color3B colorBackup_;
    float originalScale_ = 1;
};

// A TTF label item in one call.
class MenuItemFont : public MenuItemLabel {
  public:
    static Ptr<MenuItemFont> create(const std::string& text, const std::string& font, float size,
                                    Callback cb = nullptr);
};

// Cycles through its sub-items on each activation; shows the selected one.
class MenuItemToggle : public MenuItem {
  public:
    static Ptr<MenuItemToggle> create(std::vector<Ptr<MenuItem>> items, Callback cb = nullptr);

    void addSubItem(Ptr<MenuItem> item);
    const std::vector<Ptr<MenuItem>>& getSubItems() const { return items_; }
    int getSelectedIndex() const { return index_; }
    // Shows that item (no callback). Out-of-range indices are ignored.
    void setSelectedIndex(int index);
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

  private:
    std::vector<Ptr<MenuItem>> items_;
    int index_ = -1;
};

class Menu : public Layer {
  public:
    static Ptr<Menu> create();
    static Ptr<Menu> create(std::initializer_list<Ptr<MenuItem>> items);
    static Ptr<Menu> createWithArray(const std::vector<Ptr<MenuItem>>& items);

    Menu();
    ~Menu() override;

    // Whether it takes touches.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // A fixed listener priority (lower hears first) instead of the drawing order.
    void setTouchPriority(int priority);
    void setSwallowTouches(bool swallow);

    // Lays the items out in a column (top to bottom) or a row (left to right) centred on the origin.
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    // The front-most enabled, visible item under a world point.
    MenuItem* getItemForTouch(const Vec2& worldPoint) const;
    // The item pressed by the latest touch still down (null when none).
    MenuItem* getSelectedItem() const { return pressed_.empty() ? nullptr : pressed_.back().item; }
    // Each finger presses its own item, so the controls can be held together (move and jump).
    size_t getPressedCount() const { return pressed_.size(); }
    std::vector<MenuItem*> getItems() const;

    // Touch handling; the listener calls these. Public so a layer that handles touches for its menus
    // (paging) can drive them.
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);

    void onEnter() override;
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;

  private:
    void registerListener();
    void unregisterListener();

    bool enabled_ = true;
    bool swallow_ = true;
    bool fixedPriority_ = false;
    int priority_ = 0;
    Ptr<TouchListener> listener_;
    struct Press {
        int touchId;
        MenuItem* item;  // not owned; a child
    };
    std::vector<Press> pressed_;  // in the order the fingers came down
    Press* findPress(int touchId);
    void releaseAll();
};

}  // namespace engine
