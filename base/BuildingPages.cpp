// The info and upgrade pages of a building: a framed window with the
// building's picture, its info rows (with icons for health, range and damage
// per second), and on the upgrade page the next level's time, cost and
// experience with the upgrade button.

#include <string>
#include <string_view>
#include <vector>

#include "base/Building.h"
#include "base/Job.h"
#include "base/StructureManager.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "engine/TextMetrics.h"
#include "engine/ui/ImageView.h"

namespace {

constexpr const char* kValueFont = "fonts/BerlinBFixed.ttf";
constexpr float kRowFontSize = 18;
// Labels end at this x, while icons and values start 10 to its right, so the rows of both pages
// line up in two columns.
constexpr float kLabelX = 560;
constexpr float kIconWidth = 28;
const eng::Color4B kBlack(0, 0, 0, 255);
const eng::Color4B kGrey(60, 60, 60, 255);

std::string pageTitle(const Building& building) {
    return building.title + " - " + Lang::getString("level") + " " + std::to_string(building.level);
}

// Gives null for a row without an icon, such as capacity. The caller then passes a null sprite to
// the other overload and the value moves up to the label.
const char* rowIcon(const std::string& name) {
    if (name == "health") return "icons3/Icon_Health.png";
    if (name == "range") return "icons3/Icon_Range.png";
    if (name == "dps") return "icons3/Icon_Damage_second.png";
    return nullptr;
}

// A row's title label at (kLabelX, y), right-aligned to that point.
eng::Label* rowLabel(eng::Node* parent, const std::string& text, float y) {
    // The added space keeps a small gap between the right-aligned text and its anchor point.
    eng::Label* label = eng::Label::createWithSystemFont(text + " ", Lang::TEXT_FONT, kRowFontSize);
    label->setAnchor(eng::Vec2(1, 0.5f));
    label->setTextColor(kBlack);
    label->setPosition(kLabelX, y);
    parent->addChild(label);
    return label;
}

// An icon right of the label; answers the x where the value starts.
float rowIcon(eng::Node* parent, eng::Sprite* icon, float y) {
    // Without an icon the value starts here, at 570.
    const float x = kLabelX + 10;
    if (!icon) return x;
    icon->setAnchor(eng::Vec2(0, 0.5f));
    const float width = icon->contentSize().width;
    if (width > 0) icon->setScale(kIconWidth / width);
    icon->setPosition(x, y);
    parent->addChild(icon);
    // Measured after scaling: an icon brought to 28 wide puts the value at 570 + 28 + 10 = 608.
    return x + icon->boundingBox().size.width + 10;
}

eng::Label* rowValue(eng::Node* parent, const std::string& text, float x, float y, eng::Color4B colour) {
    eng::Label* value = eng::Label::createWithTTF(text, kValueFont, kRowFontSize);
    value->setAnchor(eng::Vec2(0, 0.5f));
    value->setTextColor(colour);
    value->setPosition(x, y);
    parent->addChild(value);
    return value;
}

// The picture of a level and the page background, as both pages show them.
void addPictureAndBackground(ModalLayer* window, const std::string& frame, const char* name) {
    // A missing picture is skipped and the rest of the page still appears. Only the upgrade page
    // passes a name for the picture.
    eng::ui::ImageView* picture = eng::ui::ImageView::create(frame, eng::ui::PictureSource::Frame);
    if (picture) {
        if (name) picture->setName(name);
        const float width = picture->contentSize().width;
        if (width > 0) picture->setScale(200 / width);
        picture->setPosition(170, 180);
        window->addItem(picture);
    }
    if (eng::Sprite* background = eng::Sprite::create("menu/info-bg.png")) {
        const float width = background->contentSize().width;
        // Brings the background to 380 wide and flattens it to nine tenths of its proportional
        // height: a picture 760 wide gets 0.5 across and 0.45 down.
        const float s = width > 0 ? 380 / width : 1;
        background->setScale(s, s * 0.9f);
        background->setPosition(550, 180);
        background->setOpacity(100);
        window->addItem(background);
    }
}

}  // namespace

// Answers null when there is no scene manager or no window could be made, so callers must check
// the result.
eng::Node* Building::showInfo() {
    ModalLayer* window = sceneManager ? sceneManager->createModalLayer(false) : nullptr;
    if (!window) return nullptr;
    window->setSize(800, 400);
    window->setTitle(pageTitle(*this));
    addPictureAndBackground(window, type + "-" + std::to_string(level) + ".png", nullptr);

    const rapidjson::Value& entry = StructureManager::getStructureInfo(type);
    // The title serves as the description when the type has no table entry or the entry has no
    // text in the current language.
    std::string description = pageTitle(*this);
    if (entry.IsObject()) {
        // The temporary key lives until the end of this statement, which is as long as the lookup
        // needs it. The text is later taken with its stored length and made valid UTF-8 before a
        // label gets it.
        const auto it = entry.FindMember(("desc_" + Lang::GetLangKey()).c_str());
        // The table may be the home record's; the text is shown.
        if (it != entry.MemberEnd() && it->value.IsString())
            description =
                eng::toValidUtf8(std::string_view(it->value.GetString(), it->value.GetStringLength()));
    }
    eng::Label* desc =
        eng::Label::createWithSystemFont(description, Lang::TEXT_FONT, kRowFontSize, eng::Size(700, 50),
                                         eng::TextHAlign::Center, eng::TextVAlign::Top);
    desc->setTextColor(kBlack);
    desc->setPosition(400, 40);
    window->addChild(desc, 1, "lblDesc");

    float y = 250;
    // Shows the current values only; the next level's values in the same rows are used by the
    // upgrade page.
    for (const InfoItem& row : getInfoItems()) {
        const auto& [name, rowTitle, current, next] = row;
        rowLabel(window, rowTitle, y);
        const char* iconFile = rowIcon(name);
        const float x = rowIcon(window, iconFile ? eng::Sprite::create(iconFile) : nullptr, y);
        rowValue(window, std::to_string(current), x, y, kGrey);
        // Rows go down from 250 in steps of 33, so the third one stands at 184.
        y -= 33;
    }
    return window;
}

// Lays out the same rows as showInfo with their gain, then time, cost and experience of the next
// level, and last the button. Answers null under the same conditions.
eng::Node* Building::showUpgrade() {
    ModalLayer* window = sceneManager ? sceneManager->createModalLayer(false) : nullptr;
    if (!window) return nullptr;
    window->setSize(800, 400);
    window->setTitle(pageTitle(*this));
    // The picture is that of the level to come, so a level 2 cafe shows cafe-3.png.
    addPictureAndBackground(window, type + "-" + std::to_string(level + 1) + ".png", "imgIcon");

    const InfoItems rows = getInfoItems();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [name, rowTitle, current, next] = rows[i];
        const float y = 260 - 31 * static_cast<float>(i);
        rowLabel(window, rowTitle, y);
        const char* iconFile = rowIcon(name);
        const float x = rowIcon(window, iconFile ? eng::Sprite::create(iconFile) : nullptr, y);
        // A value that stays the same is a grey number. One that changes is black and split into
        // its present part and the gain: 100 going to 120 reads "100 + 20".
        if (next == current)
            rowValue(window, std::to_string(current), x, y, kGrey);
        else
            rowValue(window, std::to_string(current) + " + " + std::to_string(next - current), x, y, kBlack);
    }

    // The three fixed rows follow the info rows at the same distance of 31. With two info rows,
    // time stands at 198, cost at 167 and experience at 136.
    const float n = static_cast<float>(rows.size());
    const int next = level + 1;
    const float timeY = 260 - 31 * n;
    rowLabel(window, Lang::getString("time"), timeY);
    // The icon sits 5 higher than the label and value of its row, and the same holds for the cost
    // icon below.
    float x = rowIcon(window, eng::Sprite::createWithFrameName("clock_icon.png"), 265 - 31 * n);
    rowValue(window, Job::createLabel(StructureManager::getLevelValue(type, next, "time")), x, timeY, kBlack);
    const float costY = 229 - 31 * n;
    rowLabel(window, Lang::getString("cost"), costY);
    x = rowIcon(window, eng::Sprite::createWithFrameName("oil_icon.png"), 234 - 31 * n);
    rowValue(window, std::to_string(StructureManager::getLevelValue(type, next, "cost")), x, costY, kBlack);
    const float experienceY = 198 - 31 * n;
    rowLabel(window, Lang::getString("experience"), experienceY);
    // Experience has no icon, so its value starts at 570 directly, the x that rowIcon gives for a
    // null sprite.
    rowValue(window, std::to_string(StructureManager::getLevelValue(type, next, "experience")), 570,
             experienceY, kBlack);

    // The button can be pressed when the building or the window no longer exists. Weak references
    // let the handler see that and skip the part that is gone.
    eng::WeakRef<Building> self(this);
    eng::WeakRef<ModalLayer> page(window);
    eng::MenuItemImage* button = eng::MenuItemImage::create(
        "buttons/btn_green.png", "buttons/btn_green_selected.png", std::string(),
        [self, page](eng::MenuItem*) {
            // The page closes whether or not the upgrade can start, and even if the building has
            // gone.
            if (ModalLayer* w = page.get()) w->close();
            Building* b = self.get();
            if (!b) return;
            // Raised before the upgrade is attempted, while the level is still the old one. The
            // condition has to match the one at the end of this method, which announces the button
            // for the same offices.
            if (b->type == "office" && b->level <= 2)
                EventManager::Raise(EventManager::StartUpgradeOffice, nullptr, true);
            // The building's own start hook runs only when the upgrade was accepted.
            if (StructureManager::upgradeStructure(b)) b->onUpgradeStart();
        });
    const float width = button->contentSize().width;
    if (width > 0) button->setScale(100 / width);
    // The caption is a child of the button and shrinks with it, hence the large font: on a button
    // 400 wide the scale is 0.25 and size 80 appears as 20.
    eng::Label* caption = eng::Label::createWithSystemFont(Lang::getString("upgrade"), Lang::TEXT_FONT, 80);
    caption->setTextColor(kBlack);
    caption->enableOutline(kBlack, 2);
    caption->setAnchor(eng::Vec2(0.5f, 0.5f));
    // Centred in the button's unscaled size, because children are placed in their parent's own
    // coordinates.
    caption->setPosition(button->contentSize().width / 2, button->contentSize().height / 2);
    button->addChild(caption);
    button->setName("upgradeButton");
    button->setPosition(490, 40);
    eng::Menu* menu = eng::Menu::create();
    // With the menu at the origin, the button's position counts from the corner of the window.
    menu->setPosition(0, 0);
    menu->addChild(button);
    window->addChild(menu);
    // Comes after the button has its place in the window, so a listener that gets the node can
    // find it there.
    if (type == "office" && level <= 2)
        EventManager::Raise(EventManager::ShowingUpgradePage, new NodeNameArg(button, ""), true);
    return window;
}
