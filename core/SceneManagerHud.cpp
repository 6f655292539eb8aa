// The HUD of a base scene: name, gang, the five resource counters and the
// connection indicator. The counters only show what the scenes' listeners
// hand them; nothing here reads the economy.

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "core/ScoreLabel.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"

namespace {

// Lays out the base scene's head-up display and refreshes it as values change. buildHud runs once,
// hangs the groups on the info layer and keeps their labels, bars, icons and icon rest scales in
// members. The update methods then write into those members and pulse the matching icon back to
// its recorded scale. They test the pointers first, so an update before the build draws nothing
// here, though updateLevel still adds to the experience total. The connection icon sits on the
// popup layer instead and is switched by two bus events.
constexpr const char* kTag = "SceneManager";

// Every counter starts as "$" until the home record's first update arrives.
ScoreLabel* makeCounter() {
    ScoreLabel* label =
        ScoreLabel::create("$", SceneManager::kHudCounterFont, 0, eng::TextHAlign::Center, eng::Vec2());
    // Null is handed back rather than replaced, because placeCounter and the update methods test
    // the label; a missing font costs the number but not the icon or bar beside it.
    if (!label) eng::Log::warn(kTag, "HUD counter font missing: the counter is not shown");
    return label;
}

// A missing frame must not leave a HUD member null that the updates use.
eng::Sprite* frameSprite(const std::string& frame) {
    if (eng::Sprite* sprite = eng::Sprite::createWithFrameName(frame)) return sprite;
    eng::Log::warn(kTag, "HUD frame missing: " + frame);
    return eng::Sprite::create();
}

// Scale that makes a node `target` wide; 1 when it has no width to measure.
float fitWidth(const eng::Node* node, float target) {
    // A picture 300 wide with a target of 150 gives 0.5. A null node counts as width 0, which also
    // avoids dividing by zero.
    const float width = node ? node->contentSize().width : 0;
    return width > 0 ? target / width : 1;
}

// Returns the sprite so that the caller can give the fill bar the same scale. A missing picture is
// replaced by an empty sprite, so callers may use the result without a null test.
eng::Sprite* addBarBackground(eng::Node* group, eng::Vec2 position, int z) {
    eng::Sprite* back = eng::Sprite::create(SceneManager::kHudBarEmpty);
    if (!back) back = eng::Sprite::create();
    back->setAnchor(eng::Vec2(0, 0));
    back->setPosition(position);
    back->setScale(fitWidth(back, 150));
    group->addChild(back, z);
    return back;
}

// Takes the scale of the background instead of measuring itself, so fill and background keep the
// same proportions. The midpoint at x 0 and a change rate of 1 in x and 0 in y make the fill grow
// from the left edge along its width. The result can be null, and the update methods check for
// that.
eng::ProgressTimer* addBarFill(eng::Node* group, eng::Vec2 position, float scale, int z) {
    eng::Sprite* full = eng::Sprite::create(SceneManager::kHudBarFull);
    if (!full) full = eng::Sprite::create();
    eng::ProgressTimer* bar = eng::ProgressTimer::create(full);
    if (!bar) return nullptr;
    bar->setKind(eng::ProgressTimer::Kind::Bar);
    bar->setMidpoint(eng::Vec2(0, 0));
    bar->setBarChangeRate(eng::Vec2(1, 0));
    bar->setPercentage(0);
    bar->setAnchor(eng::Vec2(0, 0));
    bar->setPosition(position);
    bar->setScale(scale);
    group->addChild(bar, z);
    return bar;
}

void placeCounter(eng::Node* group, ScoreLabel* label, eng::Vec2 anchor, eng::Vec2 position, int z) {
    if (!label) return;
    label->setAnchor(anchor);
    label->setPosition(position);
    label->setScale(0.8f);
    group->addChild(label, z);
}

// The icon grows a little and settles back, so the eye finds what changed.
void pulse(eng::Node* icon, float restScale) {
    if (!icon) return;
    // Both steps scale to absolute values based on restScale, not on the icon's current scale, so
    // pulses that follow each other closely do not add up and the icon ends at its rest size.
    icon->runAction(eng::Sequence::create({
        eng::ScaleTo::create(SceneManager::kHudPulseSeconds, restScale + SceneManager::kHudPulseGrowth),
        eng::ScaleTo::create(SceneManager::kHudPulseSeconds, restScale),
    }));
}

// Integer percentage, truncated, within 0..100; no capacity shows empty.
float fillPercent(int amount, int capacity) {
    if (capacity <= 0) return 0;
    // The product is widened first because amount * 100 leaves the int range above about 21
    // million. An amount of 50 with a capacity of 300 gives 16, 1200 of 1000 is cut to 100, and a
    // negative amount becomes 0.
    const long long percent = static_cast<long long>(amount) * 100 / capacity;
    return static_cast<float>(std::clamp<long long>(percent, 0, 100));
}

// An unset total function shows 0. The notice goes through the error message channel although
// nothing has failed.
void showStorageToast(const std::function<int()>& total) {
    const int storage = total ? total() : 0;
    EventManager::showError(Lang::getString("total_storage") + " " + std::to_string(storage));
}

}  // namespace

// Cumulative experience totals: level L runs from entry L-1 up to just below entry L. Level 1
// covers 0 to 19 and level 2 covers 20 to 49. The 41 entries make 40 levels, the last entry
// serving as the end of level 40. Values must keep rising, since the level search stops at the
// first larger entry and updateLevel divides by the difference of two neighbours.
const std::array<int, 41>& SceneManager::experienceThresholds() {
    static const std::array<int, 41> table = {
        0,     20,    50,    120,   250,   400,   650,   950,   1300,  1800,  2400,  3100,  3900,  4800,
        5800,  6900,  8100,  9400,  10800, 12300, 13900, 15600, 17400, 19300, 21300, 23400, 25600, 27900,
        30300, 32800, 35400, 38100, 40900, 43800, 46800, 49900, 53100, 56400, 59800, 63300, 66900,
    };
    return table;
}

// The index of the first threshold above the points is the level. With 130 points the first larger
// entry is 250 at index 4, so the level is 4. Negative points stop at index 0 and are lifted to 1.
// The result stays within 1 to 40, so updateLevel can read both table[level - 1] and table[level].
int SceneManager::levelForExperience(int points) {
    const auto& table = experienceThresholds();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (points < table[i]) return std::max(1, static_cast<int>(i));
    // Past the last threshold the bar stays full at the top level.
    return static_cast<int>(table.size()) - 1;
}

void SceneManager::buildHud() {
    // The name label doubles as the mark that the HUD exists; without this test a second call
    // would add another set of nodes and listeners. The return below for a missing info layer
    // comes before the label is made, so a later call can still build.
    if (nameLabel) return;
    if (!infoLayer) {
        eng::Log::warn(kTag, "no info layer: the HUD is not built");
        return;
    }
    const float w = static_cast<float>(SceneHelper::CAMERA_WIDTH);
    const float h = static_cast<float>(SceneHelper::CAMERA_HEIGHT);
    // The bus listeners and the gem callback may be called after the world is gone, so they
    // capture this weak reference and test it instead of capturing the raw pointer.
    eng::WeakRef<SceneManager> self(this);

    nameLabel = eng::Label::createWithSystemFont("Name", Lang::TEXT_FONT, 22);
    nameLabel->enableOutline(eng::Color4B(10, 10, 10, 200), 2);
    nameLabel->setColor(eng::Color3B(240, 240, 240));
    nameLabel->setAnchor(eng::Vec2(0, 0.5f));
    nameLabel->setPosition(10, h - 25);
    nameLabel->setName("nameLabel");
    infoLayer->addChild(nameLabel);

    eng::Sprite* nameBack = eng::Sprite::create("icons3/name_background.png");
    if (!nameBack) nameBack = eng::Sprite::create();
    const eng::Size backSize = nameBack->contentSize();
    // Stretches the picture to 200 by 50, each axis on its own; an axis without a size keeps scale
    // 1.
    nameBack->setScale(backSize.width > 0 ? 200 / backSize.width : 1,
                       backSize.height > 0 ? 50 / backSize.height : 1);
    nameBack->setAnchor(eng::Vec2(0, 1));
    nameBack->setPosition(0, h - 30);
    nameBack->setName("nameBack");
    nameBack->setVisible(false);
    infoLayer->addChild(nameBack);

    gangLabel = eng::Label::createWithSystemFont("Gang", Lang::TEXT_FONT, 15);
    gangLabel->enableShadow(eng::Color4B(10, 10, 10, 200), eng::Vec2(1, -1), 0);
    gangLabel->setColor(eng::Color3B(2, 2, 2));
    gangLabel->setAnchor(eng::Vec2(0, 0.5f));
    gangLabel->setPosition(10, h - 50);
    gangLabel->setName("gangLabel");
    infoLayer->addChild(gangLabel);

    // Money and oil are built alike: icon button, counter, fill bar.
    auto buildStorageGroup = [&](const char* nodeName, eng::Vec2 location, const char* frame,
                                 float& iconScale, eng::ui::Button*& button, ScoreLabel*& label,
                                 eng::ProgressTimer*& bar) {
        // The last four parameters are references to members, so this fills in what updateFunds,
        // updateOil and pulse use later. Depths within the group matter: background 8, fill 9,
        // number 10, icon 11, which keeps the number readable over the bar and the icon over the
        // bar's left end.
        eng::Node* group = eng::Node::create();
        group->setName(nodeName);
        group->setPosition(location);
        infoLayer->addChild(group, 0);
        button = eng::ui::Button::create(frame, frame, frame, eng::ui::PictureSource::Frame);
        iconScale = fitWidth(button, kHudIconWidth);
        button->setScale(iconScale);
        button->setPosition(-10, 15);
        group->addChild(button, 11);
        label = makeCounter();
        placeCounter(group, label, eng::Vec2(0, 0), eng::Vec2(30, 0), 10);
        eng::Sprite* back = addBarBackground(group, eng::Vec2(0, 0), 8);
        bar = addBarFill(group, eng::Vec2(0, 0), back->scale(), 9);
    };
    buildStorageGroup("fundNode", SceneHelper::FundLocation, "money_icon.png", moneyIconScale, moneyButton,
                      moneyLabel, moneyBar);
    moneyButton->setTouchCallback([](eng::ui::Widget*, eng::ui::TouchEventType type) {
        // The total function is read at the moment of the tap, so one assigned after the HUD was
        // built is still used.
        if (type == eng::ui::TouchEventType::Ended) showStorageToast(fundTotalStorage);
    });

    levelGroup = eng::Node::create();
    levelGroup->setPosition(SceneHelper::LevelLocation);
    infoLayer->addChild(levelGroup);
    levelIcon = frameSprite("level_icon.png");
    levelIconScale = fitWidth(levelIcon, kHudIconWidth);
    levelIcon->setScale(levelIconScale);
    levelIcon->setPosition(-15, 15);
    levelGroup->addChild(levelIcon, 12);
    levelLabel = makeCounter();
    // The level digit stays above the bar and the fraction text.
    placeCounter(levelGroup, levelLabel, eng::Vec2(0.5f, 0), eng::Vec2(-15, 0), 50);
    levelNumberLabel =
        eng::Label::createWithTTF("", "fonts/BerlinBFixed.ttf", 80, eng::Size(), eng::TextHAlign::Center);
    levelNumberLabel->setAnchor(eng::Vec2(0, 0));
    levelNumberLabel->setPosition(30, 3);
    // Drawn large and scaled down so the small text stays sharp.
    levelNumberLabel->setScale(0.2f);
    levelNumberLabel->enableShadow(eng::Color4B(0, 0, 0, 255), eng::Vec2(2, -2), 2);
    levelGroup->addChild(levelNumberLabel, 100);
    eng::Sprite* levelBack = addBarBackground(levelGroup, eng::Vec2(3, 0), 8);
    levelBar = addBarFill(levelGroup, eng::Vec2(3, 0), levelBack->scale(), 11);
    EventManager::Listen(EventManager::MagnifyLevel, [self](IArg*) {
        SceneManager* world = self.get();
        if (!world || !world->levelGroup) return;
        // The cast drops the fraction, so an event that arrives in mid-swing, say at scale 1.07,
        // still takes 1 as its rest size and the group does not creep larger. This relies on the
        // group resting at a whole number of at least 1.
        const float s = static_cast<float>(static_cast<int>(world->levelGroup->scale()));
        const float big = s * 1.1f;
        // Three beats of 0.6 seconds, 1.8 in all, ending on the rest scale.
        world->levelGroup->runAction(eng::Sequence::create({
            eng::ScaleTo::create(0.3, big),
            eng::ScaleTo::create(0.3, s),
            eng::ScaleTo::create(0.3, big),
            eng::ScaleTo::create(0.3, s),
            eng::ScaleTo::create(0.3, big),
            eng::ScaleTo::create(0.3, s),
        }));
    });

    buildStorageGroup("oilNode", SceneHelper::OilLocation, "oil_icon.png", oilIconScale, oilButton, oilLabel,
                      oilBar);
    oilButton->setTouchCallback([](eng::ui::Widget*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TouchEventType::Ended) showStorageToast(oilTotalStorage);
    });

    gemGroup = eng::Node::create();
    gemGroup->setPosition(SceneHelper::GemLocation);
    infoLayer->addChild(gemGroup);
    gemButton = eng::ui::ImageView::create("gem_icon.png", eng::ui::PictureSource::Frame);
    gemButton->setTouchEnabled(true);
    gemIconScale = fitWidth(gemButton, kHudIconWidth);
    gemButton->setScale(gemIconScale);
    gemButton->setPosition(-10, 15);
    gemButton->setTouchCallback([self](eng::ui::Widget*, eng::ui::TouchEventType type) {
        if (type != eng::ui::TouchEventType::Ended) return;
        SceneManager* world = self.get();
        // The hook is tested at tap time because it may be unset; the tap then does nothing.
        if (world && onGemTapped) onGemTapped(world);
    });
    gemGroup->addChild(gemButton, 11);
    gemLabel = makeCounter();
    placeCounter(gemGroup, gemLabel, eng::Vec2(0, 0), eng::Vec2(30, 0), 10);
    // Gems have no capacity, as updateGems shows, so there is a background but no fill, and the
    // returned sprite is not needed.
    addBarBackground(gemGroup, eng::Vec2(0, 0), 8);

    respectGroup = eng::Node::create();
    respectGroup->setPosition(SceneHelper::RespectLocation);
    respectGroup->setAnchor(eng::Vec2(1, respectGroup->anchor().y));
    infoLayer->addChild(respectGroup);
    respectIcon = frameSprite("respect_icon.png");
    respectIconScale = fitWidth(respectIcon, kHudIconWidth);
    respectIcon->setScale(respectIconScale);
    respectIcon->setPosition(5, 15);
    respectGroup->addChild(respectIcon, 11);
    respectLabel = makeCounter();
    placeCounter(respectGroup, respectLabel, eng::Vec2(0, 0), eng::Vec2(45, 0), 10);
    eng::Sprite* respectBack = addBarBackground(respectGroup, eng::Vec2(22, 0), 8);
    // Replaces the uniform scale set by the helper: the bar is narrowed to 126 while its height
    // keeps the factor for 150, matching the other bars. For a picture 300 wide that is 0.42
    // across and 0.5 up.
    respectBack->setScale(fitWidth(respectBack, 126), fitWidth(respectBack, 150));

    eng::TextureCache::add("misc/net.png");
    // The frame list has to be loaded before the net frames are looked up by name, both just below
    // and in the animation.
    eng::SpriteFrameCache::addFrameList("misc/net.plist");
    netIcon = frameSprite("net-1.png");
    std::vector<eng::Action*> frames;
    for (const char* frame : {"net-1.png", "net-2.png", "net-3.png", "net-4.png"}) {
        const std::string name = frame;
        frames.push_back(eng::CallWithNode::create([name](eng::Node* node) {
            auto* sprite = static_cast<eng::Sprite*>(node);
            // The frame is looked up again at each step, and one that is not found leaves the
            // previous picture in place. The cast above holds because this action is run on
            // netIcon, which is a sprite. Four frames at 0.4 seconds make a cycle of 1.6.
            if (eng::SpriteFrame* f = eng::SpriteFrameCache::find(name)) sprite->setFrame(f);
        }));
        frames.push_back(eng::Delay::create(0.4));
    }
    netIcon->runAction(eng::RepeatForever::create(eng::Sequence::create(frames)));
    netIcon->setPosition(w / 2, h / 2);
    netIcon->setScale(fitWidth(netIcon, 100));
    netIcon->setVisible(false);
    // This depth counts when stackOnTop looks for the highest child, so a window raised afterwards
    // gets its mask at 1001 or above and covers the icon.
    if (popupLayer) popupLayer->addChild(netIcon, 1000);
    EventManager::Listen(EventManager::WeakConnection, [self](IArg*) {
        if (SceneManager* world = self.get(); world && world->netIcon) world->netIcon->setVisible(true);
    });
    EventManager::Listen(EventManager::FineConnection, [self](IArg*) {
        if (SceneManager* world = self.get(); world && world->netIcon) world->netIcon->setVisible(false);
    });
}

// Takes absolute values, not changes. The number shows the full amount even when it exceeds the
// capacity, while the bar stops at 100.
void SceneManager::updateFunds(int money, int capacity) {
    if (moneyBar) moneyBar->setPercentage(fillPercent(money, capacity));
    if (moneyLabel) moneyLabel->setScore(money);
    pulse(moneyButton, moneyIconScale);
    for (IGameObj* obj : buildings.objects())
        if (obj && obj->getBuildingType() == "bank") obj->updateSprite(false);
}

void SceneManager::updateOil(IArg* arg) {
    auto* values = dynamic_cast<Int2Arg*>(arg);
    // A null argument or one of another type ends here, before anything on the HUD changes. In the
    // accepted type value1 is the amount and value2 the capacity.
    if (!values) return;
    if (oilBar) oilBar->setPercentage(fillPercent(values->value1, values->value2));
    if (oilLabel) oilLabel->setScore(values->value1);
    pulse(oilButton, oilIconScale);
    for (IGameObj* obj : buildings.objects())
        if (obj && obj->getBuildingType() == "oil_storage") obj->updateSprite(false);
}

void SceneManager::updateGems(int gems) {
    if (gemLabel) gemLabel->setScore(gems);
    pulse(gemButton, gemIconScale);
}

// Unlike the other updates this takes a gain, not a total: passing the total again would count it
// twice, and 0 just redraws. With 100 experience and a gain of 30 the total is 130, which is level
// 4 from 120 to 250, so the text reads "10 / 130" and the bar stands at about 7.7 percent.
void SceneManager::updateLevel(int points) {
    experience += points;
    const auto& table = experienceThresholds();
    const int level = levelForExperience(experience);
    // Called on every update with the current level, not just when the level rises; a receiver
    // that wants level-ups has to compare for itself.
    if (onHudLevelComputed) onHudLevelComputed(level);
    const int span = table[level] - table[level - 1];
    // Past the table's last threshold the top level shows as full.
    const int into = std::min(experience - table[level - 1], span);
    // The cap on into already limits the top: 70000 experience gives 3600 of 3600. The lower bound
    // matters if the experience total falls below 0.
    if (levelBar) levelBar->setPercentage(std::clamp(static_cast<float>(into) * 100 / span, 0.0f, 100.0f));
    if (levelLabel) levelLabel->setScore(level);
    if (levelNumberLabel) levelNumberLabel->setString(std::to_string(into) + " / " + std::to_string(span));
    pulse(levelIcon, levelIconScale);
}

void SceneManager::updateRespect(int respect) {
    if (onHudRespectComputed) onHudRespectComputed(respect);
    if (respectLabel) respectLabel->setScore(respect);
    // Raised on each call without comparing with the earlier value, so listeners may be told of
    // the same respect twice. The hook and the label have been served by then.
    EventManager::Raise(EventManager::RespectChanged, new Int1Arg(respect));
    pulse(respectIcon, respectIconScale);
}
