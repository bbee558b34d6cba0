/*
 * Turns touches into presses of child items and runs an item's callback when the finger lifts over
 * it. The menu registers a touch listener in onEnter and drops it in onExit; in between,
 * onTouchBegan records finger and item in pressed_, and the later handlers look that entry up by
 * touch id. Item subclasses change their look in selected, unselected and setEnabled, on top of
 * the flags kept by MenuItem. pressed_ holds raw pointers, so an entry has to go before its item
 * does.
 */
#include "engine/menu.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/stage.h"

namespace engine {

// --- MenuItem ---

MenuItem::MenuItem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

MenuItem::~MenuItem() = default;

Ptr<MenuItem> MenuItem::create(Callback cb) {
    auto item = make<MenuItem>();
    item->setCallback(std::move(cb));
    return item;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove the menu (a scene change); keep ourselves and the callback alive.
    Ptr<MenuItem> keep(this);
    Callback cb = callback_;
    cb(this);
}

void MenuItem::selected() {
    selected_ = true;
}
void MenuItem::unselected() {
    selected_ = false;
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
}

// A hidden ancestor hides the item too, so the whole parent chain is checked first. The point is
// then tested in the item's own space, which takes its scale and rotation into account.
bool MenuItem::hitTest(const Vec2& worldPoint) const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return containsWorldPoint(worldPoint);
}

// Node::visit calls this before the children with z 0 and up, which puts the plate behind the
// pictures. The frame reaches 5 units beyond the content on each side and fades with the parent's
// opacity.
void MenuItem::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!inFocus_) return;
    float o = getParent() ? getParent()->getOpacity() / 255.0f : 1.0f;
    const Size& s = getContentSize();
    Vec2 corners[4] = {{-5, -5}, {s.width + 5, -5}, {s.width + 5, s.height + 5}, {-5, s.height + 5}};
    renderer.drawPolygon(transform, corners, 4, Color4F(o / 2, o / 2, o / 2, o / 2), 0, Color4F());
    renderer.drawPolyline(transform, corners, 4, 5, Color4F(1, 1, 1, o), true);
}

// --- MenuItemSprite ---

Ptr<MenuItemSprite> MenuItemSprite::create(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled,
                                           Callback cb) {
    auto item = make<MenuItemSprite>();
    item->setNormalImage(std::move(normal));
    item->setSelectedImage(std::move(selected));
    item->setDisabledImage(std::move(disabled));
    item->setCallback(std::move(cb));
    return item;
}

// The slot is one of the three picture members, passed by reference so the swap happens in place.
// A null image just empties the slot; the same image again changes nothing, not even its position.
void MenuItemSprite::replaceImage(Ptr<Node>& slot, Ptr<Node> image, int zOrder) {
    if (slot == image) return;
    if (slot) removeChild(slot.get(), true);
    slot = std::move(image);
    if (slot) {
        slot->setAnchorPoint(Vec2(0, 0));
        slot->setPosition(Vec2(0, 0));
        addChild(slot, zOrder);
    }
    updateImages();
}

void MenuItemSprite::setNormalImage(Ptr<Node> image) {
    replaceImage(normal_, std::move(image), 0);
    // The normal picture alone sets the item's size, and with it the touch area. Clearing it
    // leaves the last size in place.
    if (normal_) setContentSize(normal_->getContentSize());
}

void MenuItemSprite::setSelectedImage(Ptr<Node> image) {
    replaceImage(selectedImage_, std::move(image), 0);
}
void MenuItemSprite::setDisabledImage(Ptr<Node> image) {
    replaceImage(disabled_, std::move(image), 0);
}

// A missing picture falls through to the next choice: an item that is selected and disabled but
// has no selected picture shows the disabled one, and without that the normal one.
void MenuItemSprite::updateImages() {
    // Selected wins: a disabled item driven by its owner's own touch handling (rating stars) still
    // shows its pressed picture when told to.
    Node* shown = normal_.get();
    if (selected_ && selectedImage_)
        shown = selectedImage_.get();
    else if (!enabled_ && disabled_)
        shown = disabled_.get();
    for (Node* n : {normal_.get(), selectedImage_.get(), disabled_.get()})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
    // The base call comes first because updateImages reads the flag it sets.
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

Ptr<MenuItemImage> MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                         const std::string& disabledFile, Callback cb) {
    auto item = make<MenuItemImage>();
    item->setNormalImage(Sprite::create(normalFile));
    // An empty name leaves the slot null, so updateImages falls back to the normal picture.
    if (!selectedFile.empty()) item->setSelectedImage(Sprite::create(selectedFile));
    if (!disabledFile.empty()) item->setDisabledImage(Sprite::create(disabledFile));
    item->setCallback(std::move(cb));
    return item;
}

// --- MenuItemLabel ---

Ptr<MenuItemLabel> MenuItemLabel::create(Ptr<Node> label, Callback cb) {
    auto item = make<MenuItemLabel>();
    item->setLabel(std::move(label));
    item->setCallback(std::move(cb));
    return item;
}

void MenuItemLabel::setLabel(Ptr<Node> label) {
    if (label_) removeChild(label_.get(), true);
    label_ = std::move(label);
    if (!label_) return;
    label_->setAnchorPoint(Vec2(0, 0));
    label_->setPosition(Vec2(0, 0));
    addChild(label_);
    // The colour must be saved before the disabled colour goes on below, or enabling the item
    // later would restore the wrong one.
    colorBackup_ = label_->getColor();
    setContentSize(label_->getContentSize());
    if (!enabled_) label_->setColor(disabledColor_);
}

void MenuItemLabel::setString(const std::string& text) {
    // Nodes of another type are left alone, as they have no text to change.
    if (auto* l = dynamic_cast<Label*>(label_.get())) {
        l->setString(text);
        setContentSize(l->getContentSize());
    }
}

void MenuItemLabel::activate() {
    // Takes the zoom off before the callback runs. Menu has already done so on a touch release;
    // this covers direct calls.
    if (selected_) unselected();
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!enabled_) return;
    // The scale is saved only on the first press. Saving it again while pressed would take the
    // zoomed value as the original: 1 would become 1.2, then 1.44.
    if (!selected_) originalScale_ = getScale();
    MenuItem::selected();
    // A pressed text grows a little, so the finger sees which one it is on.
    setScale(originalScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
    // Without a press originalScale_ may be out of date, and restoring it would undo a scale set
    // since.
    if (!selected_) return;
    MenuItem::unselected();
    setScale(originalScale_);
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Disabling twice must not get past here: the second pass would save the disabled colour as
    // the backup and the real one would be lost.
    if (enabled_ == enabled) return;
    if (label_) {
        if (enabled) {
            label_->setColor(colorBackup_);
        } else {
            colorBackup_ = label_->getColor();
            label_->setColor(disabledColor_);
        }
    }
    MenuItem::setEnabled(enabled);
}

Ptr<MenuItemFont> MenuItemFont::create(const std::string& text, const std::string& font, float size,
                                       Callback cb) {
    auto item = make<MenuItemFont>();
    item->setLabel(Label::createWithTTF(text, font, size));
    item->setCallback(std::move(cb));
    return item;
}

// --- MenuItemToggle ---

Ptr<MenuItemToggle> MenuItemToggle::create(std::vector<Ptr<MenuItem>> items, Callback cb) {
    auto t = make<MenuItemToggle>();
    for (auto& i : items)
        if (i) t->addSubItem(i);
    t->setCallback(std::move(cb));
    return t;
}

void MenuItemToggle::addSubItem(Ptr<MenuItem> item) {
    if (!item) return;
    items_.push_back(std::move(item));
    // The first item added becomes the shown one; later ones wait in items_.
    if (index_ < 0) setSelectedIndex(0);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return index_ >= 0 && index_ < static_cast<int>(items_.size()) ? items_[index_].get() : nullptr;
}

void MenuItemToggle::setSelectedIndex(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    // items_ still holds a reference, so the old item survives its removal. No cleanup is asked
    // for, which keeps its actions and schedules for when it is shown again.
    if (MenuItem* old = getSelectedItem(); old && old->getParent() == this) removeChild(old, false);
    index_ = index;
    MenuItem* item = items_[index_].get();
    addChild(item);
    // The shown item fills the toggle: its content's origin on the toggle's.
    item->setPosition(item->getAnchorPointInPoints());
    setContentSize(item->getContentSize());
}

void MenuItemToggle::activate() {
    if (!enabled_ || items_.empty()) return;
    // The index moves before the callback runs, so the callback reads the new choice. With three
    // items, 2 is followed by 0.
    setSelectedIndex((index_ + 1) % static_cast<int>(items_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    // The sub-item shows the pressed look, so the state is passed on. Menu unselects before it
    // activates, which releases the outgoing sub-item before the index moves.
    if (MenuItem* i = getSelectedItem()) i->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* i = getSelectedItem()) i->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are updated as well, so that the right look is there when their turn comes.
    for (auto& i : items_)
        i->setEnabled(enabled);
}

// --- Menu ---

Menu::Menu() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    setPosition(Vec2(0, 0));
}

Menu::~Menu() {
    // The listener's callbacks capture this as a raw pointer, so it must not stay registered once
    // the menu is gone.
    if (listener_ && listener_->isRegistered())
        Stage::instance().getEventDispatcher().removeListener(listener_.get());
}

Ptr<Menu> Menu::create() {
    return make<Menu>();
}

Ptr<Menu> Menu::create(std::initializer_list<Ptr<MenuItem>> items) {
    return createWithArray(std::vector<Ptr<MenuItem>>(items));
}

Ptr<Menu> Menu::createWithArray(const std::vector<Ptr<MenuItem>>& items) {
    auto m = make<Menu>();
    int z = 0;
    for (const auto& i : items)
        if (i) m->addChild(i, z);
    return m;
}

// The order is the drawing order, back to front, and the align methods lay items out in it.
// Children that are not items are skipped.
std::vector<MenuItem*> Menu::getItems() const {
    std::vector<MenuItem*> out;
    for (const auto& c : getChildren())
        if (auto* i = dynamic_cast<MenuItem*>(c.get())) out.push_back(i);
    return out;
}

void Menu::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Fingers still down lose their items here, so none stays in its pressed look while the menu
    // is off.
    if (!enabled) releaseAll();
    if (listener_) listener_->setEnabled(enabled);
}

void Menu::setTouchPriority(int priority) {
    fixedPriority_ = true;
    priority_ = priority;
    // The priority is handed over at registration, so a running menu has to register again.
    // Unregistering comes first because registerListener returns early while a listener is
    // registered. A menu that is not running picks the value up in onEnter.
    if (isRunning()) {
        unregisterListener();
        registerListener();
    }
}

void Menu::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

void Menu::registerListener() {
    if (listener_ && listener_->isRegistered()) return;
    listener_ = TouchListener::create();
    listener_->setSwallowTouches(swallow_);
    listener_->setEnabled(enabled_);
    // The menu outlives its listener's registration: onExit removes it.
    listener_->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    auto& dispatcher = Stage::instance().getEventDispatcher();
    if (fixedPriority_)
        dispatcher.addListenerWithFixedPriority(listener_, priority_);
    else
        dispatcher.addListenerWithSceneGraphPriority(listener_, this);
}

void Menu::unregisterListener() {
    if (!listener_) return;
    if (listener_->isRegistered()) Stage::instance().getEventDispatcher().removeListener(listener_.get());
    listener_ = nullptr;
}

void Menu::onEnter() {
    Layer::onEnter();
    registerListener();
}

void Menu::onExit() {
    // Without this, an item held while the menu leaves would still look pressed when it comes
    // back.
    releaseAll();
    unregisterListener();
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Drops the presses on this child, since their raw pointers could outlive it. Removal by tag
    // or through removeFromParent also arrives here, as both call this virtual method.
    std::erase_if(pressed_, [child](const Press& p) { return p.item == child; });
    Layer::removeChild(child, cleanup);
}

MenuItem* Menu::getItemForTouch(const Vec2& worldPoint) const {
    const auto& kids = getChildren();
    // Children are sorted back to front, so walking backwards finds the front-most item first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isEnabled() && item->hitTest(worldPoint)) return item;
    }
    return nullptr;
}

// The result points into pressed_ and is invalid once an entry is added or erased; callers copy
// the item out before erasing.
Menu::Press* Menu::findPress(int touchId) {
    for (Press& p : pressed_)
        if (p.touchId == touchId) return &p;
    return nullptr;
}

void Menu::releaseAll() {
    std::vector<Press> was;
    // The list is emptied before any item is told, so code run by unselected finds no presses
    // left.
    was.swap(pressed_);
    for (const Press& p : was)
        p.item->unselected();
}

// True claims the touch for this menu. A press is recorded only when an item was hit, so the later
// handlers ignore touches they do not find.
bool Menu::onTouchBegan(Touch* touch) {
    if (!enabled_ || findPress(touch->getId())) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    MenuItem* item = getItemForTouch(touch->getLocation());
    if (!item) return false;
    for (const Press& p : pressed_)
        if (p.item == item) return false;  // already held by another finger
    pressed_.push_back({touch->getId(), item});
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    Press* p = findPress(touch->getId());
    if (!p) return;
    // Only the pressed item takes part: off it, it lets go; back on it, it is pressed again.
    MenuItem* item = p->item;
    // The entry stays in pressed_ while the finger is away, which is why coming back can press the
    // item again and sliding onto a neighbour does not.
    bool inside = item->isEnabled() && item->hitTest(touch->getLocation());
    if (inside && !item->isSelected())
        item->selected();
    else if (!inside && item->isSelected())
        item->unselected();
}

void Menu::onTouchEnded(Touch* touch) {
    Press* p = findPress(touch->getId());
    if (!p) return;
    Ptr<MenuItem> item(p->item);
    std::erase_if(pressed_, [&](const Press& q) { return q.touchId == touch->getId(); });
    // Tested before unselected, because letting go can shrink the item. A centred label 100 wide
    // is 120 wide while pressed: a finger 55 from its middle is inside now but would be outside at
    // normal size.
    bool inside = item->isEnabled() && item->hitTest(touch->getLocation());
    item->unselected();
    if (inside) {
        // The callback may release the menu; this reference keeps it until activate returns.
        Ptr<Menu> keep(this);
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch) {
    Press* p = findPress(touch->getId());
    if (!p) return;
    MenuItem* item = p->item;
    std::erase_if(pressed_, [&](const Press& q) { return q.touchId == touch->getId(); });
    item->unselected();
}

void Menu::alignItemsVertically(float padding) {
    auto items = getItems();
    // Starting at minus one padding leaves gaps only between items. For heights 40 and 20 with
    // padding 5 the total is 65: y starts at 32.5, the first centre is at 12.5 and the second at
    // -22.5. Placing by centres relies on the items' middle anchor.
    float height = -padding;
    for (MenuItem* i : items)
        height += i->getContentSize().height * i->getScaleY() + padding;
    float y = height / 2;
    for (MenuItem* i : items) {
        float h = i->getContentSize().height * i->getScaleY();
        i->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    auto items = getItems();
    // Same scheme from the left: widths 40 and 20 with padding 5 start at -32.5 and give centres
    // at -12.5 and 22.5.
    float width = -padding;
    for (MenuItem* i : items)
        width += i->getContentSize().width * i->getScaleX() + padding;
    float x = -width / 2;
    for (MenuItem* i : items) {
        float w = i->getContentSize().width * i->getScaleX();
        i->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

}  // namespace engine
